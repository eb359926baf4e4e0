/*
 * Draws a spinner whose arc advances on a basic timer that starts when the widget is shown and
 * stops when it is hidden. Each tick adds one frame's milliseconds to the elapsed time, turns that
 * into an angle and repaints. paintEvent then draws the dim ring and, over it, the accent arc
 * starting at that angle.
 */
#include "app/look/busy_indicator.h"

#include "app/look/color.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace veltoria {

namespace {

constexpr int arcDegrees = 100;

} // namespace

BusyIndicator::BusyIndicator(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
}

void BusyIndicator::advance() {
    // Counted in time rather than degrees, so that rounding never slows the turn.
    elapsed_ = (elapsed_ + frameMilliseconds) % turnMilliseconds;
    // Integer division: after 31 frames of 33 ms, elapsed is 1023 % 1000 = 23, so the angle is 23
    // * 360 / 1000 = 8 degrees.
    angle_ = elapsed_ * 360 / turnMilliseconds;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is an eighth of the side but never under 2: side 16 gives 2, side 32 gives 4.
    const qreal line = std::max(2.0, side_ / 8.0);
    // Inset by half the stroke so the pen's outer edge stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(Color::Veltoria::unavailable(), line));
    painter.drawEllipse(ring);
    QPen arc(Color::Veltoria::signal(), line);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts sixteenths of a degree anticlockwise from three o'clock.
    painter.drawArc(ring, (90 - angle_) * 16, -arcDegrees * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start(frameMilliseconds, this);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void BusyIndicator::timerEvent(QTimerEvent* event) {
    // Only this widget's own timer advances the spinner; any other timer goes to the base class.
    if (event->timerId() == timer_.timerId()) {
        advance();
        return;
    }
    QWidget::timerEvent(event);
}

} // namespace veltoria
