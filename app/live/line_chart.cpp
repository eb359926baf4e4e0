/*
 * Builds a line chart from a definition and a telemetry history: a header with title, unit and
 * window length, a ChartPlot that reads this chart's fields when it paints, and a legend with a
 * swatch, an id and a live value per series. refresh recomputes the range, labels, legend values
 * and accessible description at each tick. It asks the plot to repaint only when what it would
 * draw has changed. setPainterDrawing switches the plot between its cached picture and direct
 * painting.
 */
#include "app/live/line_chart.h"

#include "app/live/chart_plot.h"
#include "app/live/live_colors.h"
#include "app/live/painter_series.h"
#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "kit/live/line_chart_plot.h"
#include "kit/live/scrolling_plot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace veltoria {

DashSwatch::DashSwatch(QColor color, std::vector<double> dash, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), dash_(std::move(dash)) {
    // Fixed to its own size hint, so the legend's layout never stretches the swatch.
    setFixedSize(sizeHint());
}

void DashSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(chartPen(color_, dash_, 2, Qt::MiterJoin));
    // A single horizontal stroke across the full width at half height, in the series's colour and
    // dash.
    const qreal middle = height() / 2.0;
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
}

LineChart::LineChart(ChartDefinition definition, const TelemetryModel& history, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), history_(history) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(buildHeader());
    // ChartPlot keeps a reference to this chart and reads its fields while painting, so those
    // fields must be set before any paint.
    plot_ = new ChartPlot(*this);
    plot_->setObjectName(QStringLiteral("plot"));
    column->addWidget(plot_);
    column->addWidget(buildLegend());
    setAccessibleName(QString::fromStdString(
        LineChartPlot::accessibilityLabel(definition_.title, definition_.unit)));
    // An initial refresh at time 0 fills the range, labels and legend before the first paint.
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
    // Baseline alignment keeps the title, the unit and the window text on one line of type despite
    // their different sizes.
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
        // It changes at every tick: filled with the ground it stands on, it repaints alone,
        // without the chart and the page behind it.
        value->setAutoFillBackground(true);
        item->addWidget(value, 0, Qt::AlignVCenter);
        // legendValues_ follows the order of definition_.series; refresh indexes both with the
        // same i.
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
    // range_ feeds the label texts below and the plot's zero line and scaling, so it is updated
    // first.
    range_ = windowRange_.update(points, definition_.series, end, history_.window(),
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
    // Compared first so the label is only re-set when the window's text changes.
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
    // Set only on change, so an unchanged value raises no accessibility update at each tick.
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
    // A paused display with a frozen history draws the same picture again: leave it. So does a
    // clock that moved less than a device pixel while no point arrived.
    const double pixels = plot_->width() * plot_->devicePixelRatioF();
    // Direct painting keeps the exact end, so any clock change repaints; the picture path uses
    // ScrollingPlot::edge, given the window and the pixel count. The point count and the first and
    // last host times stand in for the history's contents, so the points themselves are not
    // compared.
    Drawn drawn{painterDrawing_ ? end : ScrollingPlot::edge(end, history_.window(), pixels),
                breakAfter,
                range_,
                points.size(),
                points.empty() ? 0 : points.front().hostTime,
                points.empty() ? 0 : points.back().hostTime};
    // A state equal to the last one drawn would give the same picture, so no update is scheduled.
    if (drawn != drawn_) {
        drawn_ = drawn;
        plot_->update();
    }
}

QString LineChart::legendValue(std::size_t index) const {
    // An index past the legend gives an empty string.
    return index < legendValues_.size() ? legendValues_[index]->text() : QString();
}

void LineChart::setPainterDrawing(bool on) {
    painterDrawing_ = on;
    // drawn_ is left as it was, so the next refresh may see no change; the update here makes the
    // switch show at once.
    plot_->update();
}

} // namespace veltoria
