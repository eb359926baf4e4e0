#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;
class QWindow;

namespace veltoria {

/// Follows the keys held down in the whole application, for a window system that repeats a
/// held key as further presses with no mark on them (X, once asked to): a press of a key that
/// is already down is exactly a repeat. Every widget, shortcut and dialog then sees a held key
/// as it does where repeats come marked: one press, repeats marked as such, one release. And a
/// key acts only where it went down: its repeats and its release reach nothing in another
/// window or popup, such as the window that gets the focus back when the press closed a
/// dialog, or the card a menu closed over.
class HeldKeys : public QObject {
public:
    /// A key as its events name it.
    struct Key {
        std::uint32_t nativeScanCode; // 0 where the window system gives none
        int key;
    };
    /// Whether the keyboard holds `key` down now.
    using StillDown = std::function<bool(const Key& key)>;

    /// Watches every key of the application from now on, until destroyed. Whenever the focus
    /// comes to a window of the application, keys that `stillDown` says are up are forgotten:
    /// they were let go while another program had the keyboard. Main thread, once the
    /// application object exists.
    explicit HeldKeys(StillDown stillDown, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    /// What becomes of one key event as the window system delivers it.
    enum class Verdict {
        asItCame, // a key going down, or a repeat already marked
        markAsRepeat,
        drop, // a repeat or a release away from where the key went down
    };
    /// A key down, and where it went down: a window, or the popup open in it.
    struct Down {
        Key key;
        QPointer<QObject> place;
    };
    /// The last press seen: its shortcut check and its delivery share its time and its verdict.
    struct Press {
        std::uint64_t key;
        std::uint64_t timestamp;
        Verdict verdict;
        bool delivered;
    };

    bool onKey(QWindow* window, QKeyEvent* key);
    Verdict pressVerdict(QWindow* window, const QKeyEvent& key);
    Verdict releaseVerdict(QWindow* window, const QKeyEvent& key);
    static bool deliverMarked(QWindow* window, QKeyEvent* key);
    void forgetKeysLetGo();

    StillDown stillDown_;
    QHash<std::uint64_t, Down> down_;
    std::optional<Press> lastPress_;
};

} // namespace veltoria
