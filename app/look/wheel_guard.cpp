#include "app/look/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace veltoria {

namespace {

bool hasFocusWithin(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

QAbstractScrollArea* enclosingScrollArea(const QWidget* control) {
    for (QWidget* above = control->parentWidget(); above != nullptr;
         above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            return area;
        }
    }
    return nullptr;
}

// Hands `wheel`, which arrived over `control`, to the viewport of `area`, which scrolls the
// area; true when the area used it.
bool scroll(QAbstractScrollArea* area, const QWidget* control, const QWheelEvent& wheel) {
    QWidget* viewport = area->viewport();
    // A control in the area's frame beside the viewport (a corner or header widget) is not
    // inside it, and only the screen relates the two.
    const QPointF at = viewport->isAncestorOf(control)
                           ? control->mapTo(viewport, wheel.position())
                           : viewport->mapFromGlobal(control->mapToGlobal(wheel.position()));
    QWheelEvent passed(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                       wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                       wheel.source());
    passed.setTimestamp(wheel.timestamp());
    QCoreApplication::sendEvent(viewport, &passed);
    return passed.isAccepted();
}

} // namespace

void WheelGuard::guard(QWidget* control) {
    if (guards(control)) {
        return;
    }
    // Wheel focus would let the first notch that passes over the control take the focus.
    if (control->focusPolicy() == Qt::WheelFocus) {
        control->setFocusPolicy(Qt::StrongFocus);
    }
    control->installEventFilter(new WheelGuard(control));
}

bool WheelGuard::guards(const QWidget* control) {
    return control->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

WheelGuard::WheelGuard(QWidget* control) : QObject(control), control_(control) {
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_ || event->type() != QEvent::Wheel || hasFocusWithin(control_)) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    QAbstractScrollArea* area = enclosingScrollArea(control_);
    // Without a scroll area around it, the wheel goes on to whatever else takes it.
    wheel->setAccepted(area != nullptr && scroll(area, control_, *wheel));
    return true;
}

} // namespace veltoria
