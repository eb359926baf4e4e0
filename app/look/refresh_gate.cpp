/*
 * Coalesces a view's refreshes: request marks the gate stale and, while the view or its parent is
 * visible, queues one run for the next event-loop turn. Requests made before that turn only mark
 * it again. While the view is hidden nothing is queued, and the Show filter runs the refresh
 * instead. Under Judge::parent the filter follows each new parent.
 */
#include "app/look/refresh_gate.h"

#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace veltoria {

RefreshGate::RefreshGate(QWidget* view, std::function<void()> refresh, Judge judge)
    : QObject(view), view_(view), judge_(judge), refresh_(std::move(refresh)) {
    view_->installEventFilter(this);
    if (judge_ == Judge::parent) {
        watchParent();
    }
}

void RefreshGate::request() {
    stale_ = true;
    if (queued_ || !seen()) {
        return; // drawn on the queued turn, or when it comes on screen
    }
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            if (stale_ && seen()) {
                run();
            }
        },
        Qt::QueuedConnection);
}

bool RefreshGate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::ParentChange && judge_ == Judge::parent) {
        watchParent();
    } else if (event->type() == QEvent::Show && stale_ && seen()) {
        // Before the first paint, so what was missed never shows.
        run();
    }
    return QObject::eventFilter(watched, event);
}

bool RefreshGate::seen() const {
    const QWidget* parent = view_->parentWidget();
    if (judge_ == Judge::parent && parent != nullptr) {
        return parent->isVisible();
    }
    return view_->isVisible();
}

void RefreshGate::watchParent() {
    if (watchedParent_) {
        watchedParent_->removeEventFilter(this);
    }
    watchedParent_ = view_->parentWidget();
    if (watchedParent_) {
        watchedParent_->installEventFilter(this);
    }
}

void RefreshGate::run() {
    // Cleared before the callback, so a request made from inside refresh_ marks the gate stale
    // again and is drawn too.
    stale_ = false;
    refresh_();
}

} // namespace veltoria
