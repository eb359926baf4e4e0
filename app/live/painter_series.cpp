#include "app/live/painter_series.h"

#include "app/live/live_colors.h"
#include "kit/live/chart_dasher.h"
#include "kit/live/straight_run_sink.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace veltoria {

namespace {

constexpr qreal lineWidth = 1.5;

// A dash pattern in points for a pen `width` wide; Qt counts dashes in pen widths.
QList<qreal> dashPattern(const std::vector<double>& dash, qreal width) {
    QList<qreal> pattern;
    for (double length : dash) {
        pattern.append(length / width);
    }
    return pattern;
}

/// Starts a subpath at (x, y) with a small dot there, a circle 1.5 points across.
void addDot(QPainterPath& path, double x, double y) {
    path.moveTo(x, y);
    path.addEllipse(QRectF(x - 0.75, y - 0.75, 1.5, 1.5));
    path.moveTo(x, y);
}

/// Builds a painter path from a traced series: every segment starts with a small dot.
class PathBuilder final : public ChartPathSink {
public:
    explicit PathBuilder(std::size_t points) { path.reserve(static_cast<int>(points) + 16); }

    void startSegment(double x, double y) override { addDot(path, x, y); }
    void lineTo(double x, double y) override { path.lineTo(x, y); }

    QPainterPath path;
};

/// Collects the drawn pieces of a dashed line: the straight ones as lines, which need no
/// stroker, and those that bend as a path. The first piece of a segment joins the segment's
/// dot instead, in the path that is stroked with the dash pattern, so that the two overlap
/// as one shape, as they did when the whole line was stroked in one go.
class DashPieces final : public ChartPathSink {
public:
    /// The next piece continues `dots` from its current point.
    void leadFrom(QPainterPath& dots) { lead_ = &dots; }

    void startSegment(double x, double y) override {
        finish();
        piece_.append(QPointF(x, y));
    }
    void lineTo(double x, double y) override { piece_.append(QPointF(x, y)); }
    void finish() {
        if (lead_ != nullptr && !piece_.isEmpty() && lead_->currentPosition() == piece_[0]) {
            for (qsizetype i = 1; i < piece_.size(); ++i) {
                lead_->lineTo(piece_[i]);
            }
        } else if (piece_.size() == 2) {
            lines.append(QLineF(piece_[0], piece_[1]));
        } else if (piece_.size() > 2) {
            bends.addPolygon(piece_);
        }
        if (!piece_.isEmpty()) {
            lead_ = nullptr;
        }
        piece_.clear();
    }

    QList<QLineF> lines;
    QPainterPath bends;

private:
    QPolygonF piece_;
    QPainterPath* lead_ = nullptr;
};

/// Builds a dashed series: the dots at its segment starts with each segment's first dash,
/// still stroked with the pattern, and the rest of its pieces cut by the pattern, stroked
/// solid. Cutting the pattern here spares the stroker most of its work: a dash on a straight
/// stretch is drawn as a plain line.
class DashedBuilder final : public ChartPathSink {
public:
    explicit DashedBuilder(const std::vector<double>& dash) : dasher_(dash, pieces) {}

    void startSegment(double x, double y) override {
        pieces.finish();
        addDot(dots, x, y);
        pieces.leadFrom(dots);
        dasher_.startSegment(x, y);
    }
    void lineTo(double x, double y) override { dasher_.lineTo(x, y); }

    QPainterPath dots;
    DashPieces pieces;

private:
    ChartDasher dasher_;
};

} // namespace

QPen chartPen(const QColor& color, const std::vector<double>& dash, qreal width,
              Qt::PenJoinStyle join) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, join);
    pen.setMiterLimit(10);
    if (!dash.empty()) {
        pen.setDashPattern(dashPattern(dash, width));
        pen.setDashOffset(0);
    }
    return pen;
}

void paintSeriesWithPainter(QPainter& painter, const TelemetryModel::Points& points,
                            const ChartSeries& series, double end, double window, double breakAfter,
                            const ValueRange& range, double w, double h) {
    const auto trace = [&](ChartPathSink& sink) {
        StraightRunSink runs(sink);
        LineChartPlot::trace(points, series, end, window, breakAfter, range, w, h, runs);
        runs.finish();
    };
    const QColor color = chartColor(series.color);
    const QPen pen = chartPen(color, series.dash, lineWidth, Qt::RoundJoin);
    if (series.dash.empty()) {
        PathBuilder builder(points.size());
        trace(builder);
        painter.strokePath(builder.path, pen);
        return;
    }
    DashedBuilder builder(series.dash);
    trace(builder);
    builder.pieces.finish();
    painter.strokePath(builder.dots, pen);
    const QPen solid = chartPen(color, {}, lineWidth, Qt::RoundJoin);
    painter.setPen(solid);
    painter.drawLines(builder.pieces.lines);
    painter.strokePath(builder.pieces.bends, solid);
}

} // namespace veltoria
