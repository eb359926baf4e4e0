#include "app/live/tick_label.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
    const int width = lineWidth(text_);
    const bool grew = width > width_;
    width_ = std::max(width_, width);
    if (wrap_ ? heightForWidth(this->width()) != height() : grew) {
        updateGeometry();
    }
    update();
}

void TickLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TickLabel::setWordWrap(bool wrap) {
    wrap_ = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

QSize TickLabel::sizeHint() const {
    return {width_, wrap_ ? heightForWidth(width_) : fontMetrics().height()};
}

QSize TickLabel::minimumSizeHint() const {
    // Wrapped, any width serves: the text takes more lines.
    return wrap_ ? QSize(0, fontMetrics().height()) : sizeHint();
}

int TickLabel::heightForWidth(int width) const {
    // A text of one line no wider than the widget takes one line, without being laid out.
    if (!wrap_ || (!text_.contains(QLatin1Char('\n')) && lineWidth(text_) <= width)) {
        return fontMetrics().height();
    }
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), QWIDGETSIZE_MAX),
                                                   flags(), text_);
    return std::max(lines.height(), fontMetrics().height());
}

qreal lineAdvance(const QFontMetricsF& metrics, const QString& text) {
    qreal width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x0300) {
            return metrics.horizontalAdvance(text);
        }
        width += metrics.horizontalAdvance(c);
    }
    return width;
}

int TickLabel::lineWidth(const QString& text) const {
    return static_cast<int>(std::ceil(lineAdvance(QFontMetricsF(font(), this), text)));
}

int TickLabel::flags() const {
    return static_cast<int>(alignment_ | Qt::AlignTop) | (wrap_ ? Qt::TextWordWrap : 0);
}

void TickLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (wrap_) {
        painter.drawText(rect(), flags() & ~Qt::AlignTop, text_);
        return;
    }
    // One line, centred vertically: drawn from its baseline, which spares laying it out into
    // the rectangle at every new text.
    const QFontMetricsF metrics(font(), this);
    const qreal x = alignment_ & Qt::AlignRight ? width() - lineAdvance(metrics, text_) : 0;
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), text_);
}

void TickLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A layout may have kept the height of an earlier text for this width.
    if (wrap_ && heightForWidth(width()) != height()) {
        updateGeometry();
    }
}

void TickLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        width_ = lineWidth(text_);
        updateGeometry();
    }
}

} // namespace veltoria
