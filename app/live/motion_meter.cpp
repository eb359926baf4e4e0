/*
 * Shows one measured value as a title, a right-aligned monospaced value text and a MeterBar under
 * them, and setReading hands the same reading to all three. MeterBar keeps the reading and derives
 * a layout from it and its current width. It schedules a repaint only when that layout differs
 * from the one last painted. paintEvent records the layout it paints, then draws the track, the
 * fill and, when there is one, the mark.
 */
#include "app/live/motion_meter.h"

#include "app/live/live_colors.h"
#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// Width in points of the threshold mark, drawn from markX to the right over the bar's full height.
constexpr double markWidth = 2;

} // namespace

MeterBar::MeterBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Safe to declare opaque because paintEvent first fills the whole rect with the card colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MeterBar::setReading(const MeterReading& reading) {
    reading_ = reading;
    // A new reading that yields the same layout at this width schedules no repaint.
    if (layout() != drawn_) {
        update();
    }
}

void MeterBar::paintEvent(QPaintEvent*) {
    // Recorded before drawing, so setReading compares later readings with what this paint puts on
    // screen.
    drawn_ = layout();
    QPainter painter(this);
    painter.fillRect(rect(), Color::Veltoria::graphite());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the bar's height gives fully round ends: with barHeight 10 the radius is 5.
    const double radius = barHeight / 2.0;
    painter.setBrush(quaternaryColor());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(drawn_.full ? Color::Veltoria::signal() : Color::Veltoria::amber());
    // The fill shares the track's left edge and radius and ends at fillWidth.
    painter.drawRoundedRect(QRectF(0, 0, drawn_.fillWidth, barHeight), radius, radius);
    if (drawn_.markX) {
        painter.fillRect(QRectF(*drawn_.markX, 0, markWidth, barHeight),
                         Color::Veltoria::warmWhite());
    }
}

MotionMeter::MotionMeter(QWidget* parent)
    : QWidget(parent), title_(Typography::label({}, TextStyle::callout)), text_(new TickLabel),
      bar_(new MeterBar) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_->setWordWrap(false);
    row->addWidget(title_);
    row->addStretch(1);
    Typography::apply(text_, TextStyle::callout, {.monospaced = true});
    setForeground(text_, Color::secondary());
    text_->setAlignment(Qt::AlignRight);
    row->addWidget(text_);
    column->addLayout(row);
    column->addWidget(bar_);
}

void MotionMeter::setReading(const MeterReading& reading) {
    // Only the title goes through syncText; the bar decides for itself whether to repaint.
    syncText(title_, QString::fromStdString(reading.title));
    text_->setText(QString::fromStdString(reading.text));
    bar_->setReading(reading);
}

QString MotionMeter::title() const {
    return title_->text();
}

QString MotionMeter::text() const {
    return text_->text();
}

} // namespace veltoria
