#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace veltoria {

/// Paces a view's refresh from what it shows: however often the view hears of changes, it
/// refreshes at most once per turn of the event loop, only while it is on screen, and at once
/// when it comes on screen after changes it missed.
///
/// Main thread only; owned by the view.
class RefreshGate : public QObject {
    Q_OBJECT

public:
    /// What decides whether the view is on screen.
    enum class Judge {
        view,   ///< the view's own visibility
        parent, ///< its parent's, for a view that hides itself while it has nothing to show
    };

    /// Paces `refresh` for `view`, which becomes the gate's parent. The gate does not refresh
    /// at creation: the view draws its first state itself.
    RefreshGate(QWidget* view, std::function<void()> refresh, Judge judge = Judge::view);

    /// Something the view shows changed.
    void request();
    /// Requests a refresh on every emission of `signal` by `sender`.
    template <class Sender, class Signal> void follow(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &RefreshGate::request);
    }

    /// Whether a change is waiting to be drawn.
    bool stale() const { return stale_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen() const;
    void watchParent();
    void run();

    QWidget* view_;
    Judge judge_;
    QPointer<QWidget> watchedParent_;
    std::function<void()> refresh_;
    bool stale_ = false;
    bool queued_ = false;
};

} // namespace veltoria
