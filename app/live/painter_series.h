#pragma once

#include "kit/live/line_chart_plot.h"

#include <QColor>
#include <QPen>

#include <vector>

class QPainter;

namespace veltoria {

/// A pen `width` points wide with butt caps, `join`, mitre limit 10 and the dash pattern `dash`
/// (in points; empty: solid) from phase 0.
QPen chartPen(const QColor& color, const std::vector<double>& dash, qreal width,
              Qt::PenJoinStyle join);

/// Strokes one series over a plot `w` × `h` points straight from the history with the painter's
/// own stroker, as the charts drew at every repaint before they kept a scrolling picture. Kept
/// to measure the picture against; the charts use it only when asked to.
void paintSeriesWithPainter(QPainter& painter, const TelemetryModel::Points& points,
                            const ChartSeries& series, double end, double window, double breakAfter,
                            const ValueRange& range, double w, double h);

} // namespace veltoria
