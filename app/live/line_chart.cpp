#include "app/live/line_chart.h"

#include "app/live/live_colors.h"
#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "kit/live/chart_dasher.h"
#include "kit/live/line_chart_plot.h"
#include "kit/live/straight_run_sink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QVBoxLayout>

#include <utility>

namespace veltoria {

namespace {

// A dash pattern in points for a pen `width` wide; Qt counts dashes in pen widths.
QList<qreal> dashPattern(const std::vector<double>& dash, qreal width) {
    QList<qreal> pattern;
    for (double length : dash) {
        pattern.append(length / width);
    }
    return pattern;
}

QPen strokePen(const QColor& color, const std::vector<double>& dash, qreal width,
               Qt::PenJoinStyle join) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, join);
    pen.setMiterLimit(10);
    if (!dash.empty()) {
        pen.setDashPattern(dashPattern(dash, width));
        pen.setDashOffset(0);
    }
    return pen;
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

constexpr int plotMinimumHeight = 110;
constexpr int plotIdealHeight = 140;
constexpr qreal plotCornerRadius = 10;
constexpr qreal lineWidth = 1.5;
constexpr double zeroLineWidth = 0.5;
constexpr qreal labelPadding = 2;

} // namespace

DashSwatch::DashSwatch(QColor color, std::vector<double> dash, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), dash_(std::move(dash)) {
    setFixedSize(sizeHint());
}

void DashSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(color_, dash_, 2, Qt::MiterJoin));
    const qreal middle = height() / 2.0;
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
}

/// The chart's drawing area: as wide as it is given, ideally 140 points high. It lies on a
/// rounded graphite plate whose corners it keeps drawn, once per size and colours.
class ChartPlot final : public QWidget {
public:
    explicit ChartPlot(const LineChart& chart) : chart_(chart) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumHeight(plotMinimumHeight);
        // It paints every pixel itself, the corners in the ground's colour, so what lies
        // behind need not be painted first at every tick.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize sizeHint() const override { return {200, plotIdealHeight}; }
    QSize minimumSizeHint() const override { return {0, plotMinimumHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPlate(painter);
        chart_.paintPlot(painter, size());
    }

private:
    // The plate: one plain fill, then the four rounded corners from the kept picture.
    void paintPlate(QPainter& painter) {
        const QColor ground = palette().color(QPalette::Window);
        const QColor plate = Color::Veltoria::graphite();
        if (width() < 2 * cornerSide || height() < 2 * cornerSide) {
            painter.fillRect(rect(), ground);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(plate);
            painter.drawRoundedRect(QRectF(rect()), plotCornerRadius, plotCornerRadius);
            painter.setBrush(Qt::NoBrush);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        const QSize corners = QSize(2 * cornerSide, 2 * cornerSide);
        if (corners_.size() != corners * ratio || corners_.devicePixelRatio() != ratio ||
            cornerColors_ != std::pair(ground, plate)) {
            corners_ = QPixmap(corners * ratio);
            corners_.setDevicePixelRatio(ratio);
            corners_.fill(ground);
            QPainter picture(&corners_);
            picture.setRenderHint(QPainter::Antialiasing);
            picture.setPen(Qt::NoPen);
            picture.setBrush(plate);
            picture.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(corners)), plotCornerRadius,
                                    plotCornerRadius);
            cornerColors_ = {ground, plate};
        }
        painter.fillRect(rect(), plate);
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

    // The side of the square each rounded corner lies in, in points.
    static constexpr int cornerSide = static_cast<int>(plotCornerRadius);

    const LineChart& chart_;
    QPixmap corners_;
    std::pair<QColor, QColor> cornerColors_;
};

LineChart::LineChart(ChartDefinition definition, const TelemetryModel& history, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), history_(history) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(buildHeader());
    plot_ = new ChartPlot(*this);
    plot_->setObjectName(QStringLiteral("plot"));
    column->addWidget(plot_);
    column->addWidget(buildLegend());
    setAccessibleName(QString::fromStdString(
        LineChartPlot::accessibilityLabel(definition_.title, definition_.unit)));
    refresh(0, LineChartPlot::breakInterval(0));
}

QWidget* LineChart::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* title =
        Typography::label(QString::fromStdString(definition_.title), TextStyle::headline);
    title->setWordWrap(false);
    row->addWidget(title, 0, Qt::AlignBaseline);
    QLabel* unit =
        Typography::label(QStringLiteral("(%1)").arg(QString::fromStdString(definition_.unit)),
                          TextStyle::caption, Color::secondary());
    unit->setWordWrap(false);
    row->addWidget(unit, 0, Qt::AlignBaseline);
    row->addStretch(1);
    windowLabel_ = Typography::label({}, TextStyle::caption2, Color::secondary());
    windowLabel_->setWordWrap(false);
    windowLabel_->setObjectName(QStringLiteral("window"));
    row->addWidget(windowLabel_, 0, Qt::AlignBaseline);
    return header;
}

QWidget* LineChart::buildLegend() {
    auto* legend = new QWidget;
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QFont bold = Typography::font(TextStyle::caption, {.weight = QFont::Bold});
    for (const ChartSeries& series : definition_.series) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        item->addWidget(new DashSwatch(chartColor(series.color), series.dash), 0, Qt::AlignVCenter);
        QLabel* id = Typography::label(QString::fromStdString(series.id), TextStyle::caption);
        id->setWordWrap(false);
        id->setFont(bold);
        item->addWidget(id, 0, Qt::AlignVCenter);
        auto* value = new TickLabel;
        Typography::apply(value, TextStyle::caption);
        value->setObjectName(QStringLiteral("legendValue"));
        item->addWidget(value, 0, Qt::AlignVCenter);
        legendValues_.push_back(value);
        row->addLayout(item);
    }
    row->addStretch(1);
    return legend;
}

void LineChart::refresh(double end, double breakAfter) {
    end_ = end;
    breakAfter_ = breakAfter;
    const auto& points = history_.points();
    range_ = LineChartPlot::range(points, definition_.series, end, history_.window(),
                                  definition_.minSpan, definition_.fixed);
    upper_ = QString::fromStdString(LineChartPlot::number(range_.upper));
    lower_ = QString::fromStdString(LineChartPlot::number(range_.lower));
    // Laid out once per text, not at every repaint.
    if (upperText_.text() != upper_) {
        upperText_.setText(upper_);
    }
    if (lowerText_.text() != lower_) {
        lowerText_.setText(lower_);
    }
    const QString window = QString::fromStdString(LineChartPlot::windowText(history_.window()));
    if (windowLabel_->text() != window) {
        windowLabel_->setText(window);
    }
    for (std::size_t i = 0; i < definition_.series.size(); ++i) {
        const QString value =
            QString::fromStdString(LineChartPlot::latestValue(points, definition_.series[i]));
        legendValues_[i]->setText(value);
    }
    const QString description =
        QString::fromStdString(LineChartPlot::accessibilityValue(points, definition_.series));
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
    // A paused display with a frozen history draws the same picture again: leave it.
    Drawn drawn{end,
                breakAfter,
                range_,
                points.size(),
                points.empty() ? 0 : points.front().hostTime,
                points.empty() ? 0 : points.back().hostTime};
    if (drawn != drawn_) {
        drawn_ = drawn;
        plot_->update();
    }
}

QString LineChart::legendValue(std::size_t index) const {
    return index < legendValues_.size() ? legendValues_[index]->text() : QString();
}

void LineChart::paintSeries(QPainter& painter, const ChartSeries& series, double w,
                            double h) const {
    const auto trace = [&](ChartPathSink& sink) {
        StraightRunSink runs(sink);
        LineChartPlot::trace(history_.points(), series, end_, history_.window(), breakAfter_,
                             range_, w, h, runs);
        runs.finish();
    };
    const QColor color = chartColor(series.color);
    const QPen pen = strokePen(color, series.dash, lineWidth, Qt::RoundJoin);
    if (series.dash.empty()) {
        PathBuilder builder(history_.points().size());
        trace(builder);
        painter.strokePath(builder.path, pen);
        return;
    }
    DashedBuilder builder(series.dash);
    trace(builder);
    builder.pieces.finish();
    painter.strokePath(builder.dots, pen);
    const QPen solid = strokePen(color, {}, lineWidth, Qt::RoundJoin);
    painter.setPen(solid);
    painter.drawLines(builder.pieces.lines);
    painter.strokePath(builder.pieces.bends, solid);
}

void LineChart::paintPlot(QPainter& painter, QSize size) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    if (const std::optional<double> zero = LineChartPlot::zeroLineY(range_, h)) {
        // A hairline across the plot: filled as whole rows, which is what an anti-aliased
        // stroke of it covers, at a fraction of a stroke's cost.
        QColor color = Color::secondary();
        const float alpha = color.alphaF() * 0.4f;
        const qreal ratio = painter.device()->devicePixelRatioF(); // rows of device pixels
        for (const LineChartPlot::RowCover& row : LineChartPlot::bandRows(
                 *zero * ratio, zeroLineWidth * ratio, qRound(size.height() * ratio))) {
            color.setAlphaF(alpha * static_cast<float>(row.cover));
            painter.fillRect(QRectF(0, row.row / ratio, w, 1 / ratio), color);
        }
    }
    for (const ChartSeries& series : definition_.series) {
        paintSeries(painter, series, w, h);
    }

    painter.setFont(Typography::font(TextStyle::caption2));
    painter.setPen(Color::secondary());
    const QRectF labels = QRectF(QPointF(0, 0), QSizeF(size))
                              .adjusted(labelPadding, labelPadding, -labelPadding, -labelPadding);
    painter.drawStaticText(labels.topLeft(), upperText_);
    painter.drawStaticText(QPointF(labels.left(), labels.bottom() - painter.fontMetrics().height()),
                           lowerText_);
}

} // namespace veltoria
