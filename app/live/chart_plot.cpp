#include "app/live/chart_plot.h"

#include "app/live/line_chart.h"
#include "app/live/painter_series.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "kit/live/line_chart_plot.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace veltoria {

namespace {

constexpr int plotMinimumHeight = 110;
constexpr int plotIdealHeight = 140;
constexpr qreal cornerRadius = 10;
// The side of the square each rounded corner lies in, in points.
constexpr int cornerSide = static_cast<int>(cornerRadius);
constexpr double zeroLineWidth = 0.5;
constexpr qreal labelPadding = 2;

// The device pixels per point of what the painter paints into: the window's backing store, or
// the image a widget is rendered into, which may be at another scale than the widget's screen
// (the painter's own device is then the widget).
qreal targetRatio(QPainter& painter) {
    return painter.paintEngine()->paintDevice()->devicePixelRatioF();
}

QColor zeroLineColor() {
    QColor color = Color::secondary();
    color.setAlphaF(color.alphaF() * 0.4f);
    return color;
}

} // namespace

ChartPlot::ChartPlot(const LineChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(plotMinimumHeight);
    // It paints every pixel itself, the corners in the ground's colour, so what lies behind
    // need not be painted first at every tick.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChartPlot::sizeHint() const {
    return {200, plotIdealHeight};
}

QSize ChartPlot::minimumSizeHint() const {
    return {0, plotMinimumHeight};
}

void ChartPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (chart_.painterDrawing_) {
        paintWithPainter(painter);
    } else {
        paintPicture(painter);
    }
    paintCorners(painter);
    paintLabels(painter);
}

void ChartPlot::paintPicture(QPainter& painter) {
    // In the target's pixels, which need not be the screen's (a grab at another scale).
    const qreal ratio = targetRatio(painter);
    const ScrollingPlot::View view{.end = chart_.end_,
                                   .window = chart_.history_.window(),
                                   .breakAfter = chart_.breakAfter_,
                                   .range = chart_.range_,
                                   .width = width() * ratio,
                                   .height = height() * ratio,
                                   .scale = ratio};
    const PlotPicture::Backdrop backdrop{
        .plate = Color::Veltoria::graphite(),
        .zeroLine = zeroLineColor(),
        .zeroWidth = zeroLineWidth * ratio,
    };
    picture_.update(chart_.history_.points(), chart_.definition_.series, view, backdrop);
    picture_.draw(painter, QPointF(0, 0));
    // No line runs through the labels: they stand on chips of bare plate.
    const auto [upper, lower] = labelChips();
    painter.fillRect(upper, backdrop.plate);
    painter.fillRect(lower, backdrop.plate);
}

void ChartPlot::paintWithPainter(QPainter& painter) {
    painter.fillRect(rect(), Color::Veltoria::graphite());
    painter.setRenderHint(QPainter::Antialiasing);
    paintZeroLine(painter);
    for (const ChartSeries& series : chart_.definition_.series) {
        paintSeriesWithPainter(painter, chart_.history_.points(), series, chart_.end_,
                               chart_.history_.window(), chart_.breakAfter_, chart_.range_, width(),
                               height());
    }
}

void ChartPlot::paintZeroLine(QPainter& painter) {
    const std::optional<double> zero = LineChartPlot::zeroLineY(chart_.range_, height());
    if (!zero) {
        return;
    }
    // A hairline across the plot: filled as whole rows, which is what an anti-aliased stroke
    // of it covers, at a fraction of a stroke's cost.
    QColor color = zeroLineColor();
    const float alpha = color.alphaF();
    const qreal ratio = targetRatio(painter); // rows of device pixels
    for (const LineChartPlot::RowCover& row :
         LineChartPlot::bandRows(*zero * ratio, zeroLineWidth * ratio, qRound(height() * ratio))) {
        color.setAlphaF(alpha * static_cast<float>(row.cover));
        painter.fillRect(QRectF(0, row.row / ratio, width(), 1 / ratio), color);
    }
}

void ChartPlot::paintCorners(QPainter& painter) {
    const QColor ground = palette().color(QPalette::Window);
    QPainterPath outside;
    if (width() < 2 * cornerSide || height() < 2 * cornerSide) {
        outside.addRect(QRectF(rect()));
        outside.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outside, ground);
        return;
    }
    const qreal ratio = targetRatio(painter);
    const QSize corners = QSize(2 * cornerSide, 2 * cornerSide);
    if (corners_.size() != corners * ratio || corners_.devicePixelRatio() != ratio ||
        cornerGround_ != ground) {
        corners_ = QPixmap(corners * ratio);
        corners_.setDevicePixelRatio(ratio);
        corners_.fill(Qt::transparent);
        QPainter picture(&corners_);
        picture.setRenderHint(QPainter::Antialiasing);
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(corners)));
        outside.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(corners)), cornerRadius, cornerRadius);
        picture.fillPath(outside, ground);
        cornerGround_ = ground;
    }
    const int right = width() - cornerSide;
    const int bottom = height() - cornerSide;
    const QPoint from[] = {{0, 0}, {cornerSide, 0}, {0, cornerSide}, {cornerSide, cornerSide}};
    const QPoint to[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    for (std::size_t i = 0; i < std::size(from); ++i) {
        painter.drawPixmap(
            QRect(to[i], QSize(cornerSide, cornerSide)), corners_,
            QRectF(QPointF(from[i]) * ratio, QSizeF(cornerSide, cornerSide) * ratio));
    }
}

void ChartPlot::paintLabels(QPainter& painter) {
    painter.setFont(Typography::font(TextStyle::caption2));
    painter.setPen(Color::secondary());
    const QRectF labels =
        QRectF(rect()).adjusted(labelPadding, labelPadding, -labelPadding, -labelPadding);
    painter.drawStaticText(labels.topLeft(), chart_.upperText_);
    painter.drawStaticText(QPointF(labels.left(), labels.bottom() - painter.fontMetrics().height()),
                           chart_.lowerText_);
}

std::pair<QRect, QRect> ChartPlot::labelChips() {
    const QFont font = Typography::font(TextStyle::caption2);
    Chips key{chart_.upper_, chart_.lower_, font, size()};
    if (key != chipsFor_) {
        const QFontMetricsF metrics(font, this);
        // As high as the lower label's place counts it, in whole points.
        const qreal height = QFontMetrics(font, this).height() + 2 * labelPadding;
        const QRectF upper(0, 0, metrics.horizontalAdvance(key.upper) + 2 * labelPadding, height);
        const QRectF lower(0, this->height() - height,
                           metrics.horizontalAdvance(key.lower) + 2 * labelPadding, height);
        chips_ = {upper.toAlignedRect(), lower.toAlignedRect()};
        chipsFor_ = std::move(key);
    }
    return chips_;
}

} // namespace veltoria
