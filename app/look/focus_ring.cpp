#include "app/look/focus_ring.h"

#include "app/look/color.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace veltoria::FocusRing {

bool shown(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw(QPainter& painter, const QPainterPath& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(outline, QPen(Color::Veltoria::warmWhite(), width));
    painter.restore();
}

void draw(QPainter& painter, const QRectF& rect, double radius) {
    const double inset = width / 2;
    QPainterPath outline;
    outline.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    draw(painter, outline);
}

void paintOver(QWidget* widget, double radius) {
    if (shown(widget)) {
        QPainter painter(widget);
        draw(painter, QRectF(widget->rect()), radius);
    }
}

} // namespace veltoria::FocusRing
