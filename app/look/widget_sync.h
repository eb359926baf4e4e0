#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

namespace veltoria {

// Setters for views that redraw from the model on every change: each touches the widget only
// when the value differs, so a refresh at the tick's rate costs no relayout or repaint, and
// none of them emits a user signal, so a refresh never writes back into the model.

inline void syncText(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

/// Shows or hides a widget relative to its parent (whether the page itself is on screen does
/// not matter).
inline void syncShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown) {
        widget->setVisible(shown);
    }
}

/// Enables or disables the widget itself; a disabled ancestor still disables it.
inline void syncEnabled(QWidget* widget, bool enabled) {
    // The widget's own setting, whatever its ancestors say.
    if (widget->testAttribute(Qt::WA_ForceDisabled) == enabled) {
        widget->setEnabled(enabled);
    }
}

/// Sets a toggle's state without emitting `toggled` or `clicked`.
inline void syncChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() != checked) {
        const QSignalBlocker blocker(button);
        button->setChecked(checked);
    }
}

} // namespace veltoria
