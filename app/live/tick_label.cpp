#include "app/live/tick_label.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace veltoria {

TickLabel::TickLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TickLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // Telling assistive technology costs more than the text itself; only when one listens.
    if (QAccessible::isActive()) {
        setAccessibleName(text_);
    }
    const int width = fontMetrics().horizontalAdvance(text_);
    if (width > width_) {
        width_ = width;
        updateGeometry();
    }
    update();
}

void TickLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize TickLabel::sizeHint() const {
    return {width_, fontMetrics().height()};
}

void TickLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), text_);
}

void TickLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        width_ = fontMetrics().horizontalAdvance(text_);
        updateGeometry();
    }
}

} // namespace veltoria
