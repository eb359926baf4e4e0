#include "app/look/zone_strip.h"

#include "app/look/color.h"
#include "app/look/typography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace veltoria {

namespace {

constexpr qreal barRadius = 4;

QFont labelFont(bool bold) {
    QFont font = Typography::font(TextStyle::caption2);
    font.setPointSizeF(10);
    font.setBold(bold);
    return font;
}

// The label in `font`, shrunk to no less than half its size when it does not fit `width`.
QFont fitted(const QString& text, QFont font, qreal width) {
    const qreal full = font.pointSizeF();
    while (font.pointSizeF() > full / 2 && QFontMetricsF(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(std::max(full / 2, font.pointSizeF() - 0.5));
    }
    return font;
}

} // namespace

ZoneStrip::ZoneStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleName();
}

void ZoneStrip::setSound(const DeviceConfig& config, std::optional<double> roll, int octave) {
    if (config == config_ && roll == roll_ && octave == octave_) {
        return;
    }
    config_ = config;
    roll_ = roll;
    octave_ = octave;
    updateAccessibleName();
    update();
}

ZoneStripLayout ZoneStrip::layout() const {
    return ZoneStripLayout::make(config_, roll_, octave_, width());
}

QSize ZoneStrip::sizeHint() const {
    const int caption = QFontMetrics(Typography::font(TextStyle::caption2)).height();
    return {250,
            overhang * 2 + static_cast<int>(ZoneStripLayout::stripHeight) + captionGap + caption};
}

QSize ZoneStrip::minimumSizeHint() const {
    return {100, sizeHint().height()};
}

void ZoneStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateAccessibleName();
}

void ZoneStrip::updateAccessibleName() {
    setAccessibleName(QString::fromStdString(layout().accessibilityLabel));
}

void ZoneStrip::paintEvent(QPaintEvent*) {
    const ZoneStripLayout zones = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = overhang;
    const qreal height = ZoneStripLayout::stripHeight;
    const QColor quiet = Color::Veltoria::warmWhite();
    for (const ZoneStripLayout::Bar& bar : zones.bars) {
        const QRectF rect(bar.x, top, bar.width, height);
        QColor fill = bar.selected ? Color::Veltoria::signal() : quiet;
        fill.setAlphaF(bar.selected ? 0.75f : (bar.zone % 2 == 1 ? 0.1f : 0.18f));
        QPainterPath shape;
        shape.addRoundedRect(rect, barRadius, barRadius);
        painter.fillPath(shape, fill);

        const QString label = QString::fromStdString(bar.label);
        painter.setFont(fitted(label, labelFont(bar.selected), bar.width));
        painter.setPen(Color::Veltoria::warmWhite());
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
    if (zones.needleX) {
        painter.fillRect(
            QRectF(*zones.needleX, 0, ZoneStripLayout::needleWidth, ZoneStripLayout::needleHeight),
            Color::Veltoria::warmWhite());
    }

    painter.setFont(Typography::font(TextStyle::caption2));
    painter.setPen(Color::secondary());
    const QRectF captions(0, top + height + overhang + captionGap, width(),
                          QFontMetrics(painter.font()).height());
    painter.drawText(captions, Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(zones.leftCaption));
    painter.drawText(captions, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("level"));
    painter.drawText(captions, Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(zones.rightCaption));
}

} // namespace veltoria
