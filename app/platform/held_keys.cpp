#include "app/platform/held_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace veltoria {

namespace {

// One key of the keyboard: the window system's code for it where there is one, which stays
// the same whatever the modifiers make of the key, else the key itself.
std::uint64_t keyOf(const QKeyEvent& key) {
    if (key.nativeScanCode() != 0) {
        return key.nativeScanCode();
    }
    return (std::uint64_t{1} << 32) | std::uint32_t(key.key());
}

// Where a key event acts: the open popup, which takes every key while it is open, else the
// window the event came to.
QObject* placeOf(QWindow* window) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    return window;
}

// Whether a shortcut acts on the repeats of its held key, as it says.
bool repeatsWhileHeld(const QObject* shortcut) {
    if (const auto* keys = qobject_cast<const QShortcut*>(shortcut)) {
        return keys->autoRepeat();
    }
    if (const auto* action = qobject_cast<const QAction*>(shortcut)) {
        return action->autoRepeat();
    }
    return true;
}

} // namespace

HeldKeys::HeldKeys(StillDown stillDown, QObject* parent)
    : QObject(parent), stillDown_(std::move(stillDown)) {
    QCoreApplication::instance()->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus != nullptr) {
            forgetKeysLetGo();
        }
    });
}

bool HeldKeys::eventFilter(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event reaches its window first, as the window system hands it over; the
        // window then passes it on to its widgets.
        if (!event->spontaneous() || !receiver->isWindowType()) {
            return false;
        }
        return onKey(static_cast<QWindow*>(receiver), static_cast<QKeyEvent*>(event));
    case QEvent::Shortcut:
        // The toolkit looked the shortcut up with the repeat unmarked: one that ignores
        // repeats is skipped, as it is for a marked repeat.
        return lastPress_ && lastPress_->verdict == Verdict::markAsRepeat &&
               !repeatsWhileHeld(receiver);
    default:
        return false;
    }
}

bool HeldKeys::onKey(QWindow* window, QKeyEvent* key) {
    const Verdict verdict = key->type() == QEvent::KeyRelease ? releaseVerdict(window, *key)
                                                              : pressVerdict(window, *key);
    switch (verdict) {
    case Verdict::asItCame:
        return false;
    case Verdict::markAsRepeat:
        return deliverMarked(window, key);
    case Verdict::drop:
        // Taken, so that no shortcut looks the key up either.
        key->accept();
        return true;
    }
    return false;
}

HeldKeys::Verdict HeldKeys::pressVerdict(QWindow* window, const QKeyEvent& key) {
    const std::uint64_t code = keyOf(key);
    const auto time = std::uint64_t(key.timestamp());
    // The toolkit asks whether a press is a shortcut, then delivers it: one press, one verdict.
    if (key.type() == QEvent::KeyPress && lastPress_ && !lastPress_->delivered &&
        lastPress_->key == code && lastPress_->timestamp == time) {
        lastPress_->delivered = true;
        return lastPress_->verdict;
    }
    Verdict verdict = Verdict::asItCame;
    if (const auto held = down_.constFind(code); held == down_.cend()) {
        down_.insert(code, {{key.nativeScanCode(), key.key()}, placeOf(window)});
    } else if (held->place != placeOf(window)) {
        verdict = Verdict::drop; // also where the key went down is gone
    } else if (!key.isAutoRepeat()) {
        verdict = Verdict::markAsRepeat;
    }
    lastPress_ = Press{code, time, verdict, key.type() == QEvent::KeyPress};
    return verdict;
}

HeldKeys::Verdict HeldKeys::releaseVerdict(QWindow* window, const QKeyEvent& key) {
    const auto held = down_.find(keyOf(key));
    if (held == down_.end()) {
        return Verdict::asItCame; // went down while another program had the keyboard
    }
    const bool where = held->place == placeOf(window);
    if (!key.isAutoRepeat()) {
        down_.erase(held);
        lastPress_.reset();
    }
    return where ? Verdict::asItCame : Verdict::drop;
}

bool HeldKeys::deliverMarked(QWindow* window, QKeyEvent* key) {
    // Delivered in its place, whatever the window does with it; the copy's own shortcut check,
    // which the toolkit makes for a press it did not get from the window system, comes back
    // here marked and passes as it comes.
    QKeyEvent marked(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                     key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true,
                     quint16(key->count()), key->device());
    marked.setTimestamp(key->timestamp());
    marked.setAccepted(key->isAccepted());
    QCoreApplication::sendEvent(window, &marked);
    key->setAccepted(marked.isAccepted());
    return true;
}

void HeldKeys::forgetKeysLetGo() {
    for (auto held = down_.begin(); held != down_.end();) {
        if (stillDown_(held->key)) {
            ++held;
        } else {
            held = down_.erase(held);
            lastPress_.reset();
        }
    }
}

} // namespace veltoria
