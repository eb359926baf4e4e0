#pragma once

#include <QObject>

class QWidget;

namespace veltoria {

/// Keeps the mouse wheel from changing a value the user only scrolls past: a guarded control
/// (a combo box, slider, stepper or spin box) takes the wheel only while it, or a part of it,
/// has the keyboard focus; otherwise the wheel scrolls the scroll area that encloses it. The
/// guard lives as the control's child. Main thread only.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    /// Guards `control`: a wheel over it no longer gives it the focus, and no longer reaches it
    /// while it has none. Guarding a control twice changes nothing.
    static void guard(QWidget* control);
    /// Whether `control` is guarded.
    static bool guards(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QWidget* control);

    QWidget* control_;
};

} // namespace veltoria
