#pragma once

#include "app/platform/held_keys.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>
#include <QWindow>

namespace veltoria::test {

/// A keyboard as the X server has it once the program asked it to repeat a held key as
/// presses alone: a key going down and each of its repeats come as a press, none marked as a
/// repeat, then one release. It knows which keys it holds down, as the server answers.
struct XKeyboard {
    QSet<int> down;

    /// What the server answers on the keys it holds down.
    HeldKeys::StillDown stillDown() {
        return [this](const HeldKeys::Key& key) { return down.contains(key.key); };
    }

    /// `key` pressed, or held for `times - 1` repeats, in `window`.
    void press(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               int times = 1) {
        down.insert(key);
        for (int i = 0; i < times; ++i) {
            qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
        }
        QCoreApplication::processEvents();
    }

    void release(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        down.remove(key);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
        QCoreApplication::processEvents();
    }

    /// `key` let go while another program has the keyboard: its release goes there.
    void releaseElsewhere(Qt::Key key) { down.remove(key); }
};

} // namespace veltoria::test
