#pragma once

#include "kit/link/telemetry_model.h"
#include "kit/live/chart_series.h"

#include <QColor>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPainter;

namespace veltoria {

class TickLabel;

/// A series' line style for the legend: one horizontal stroke 22 × 8 points, 2 points wide.
class DashSwatch : public QWidget {
    Q_OBJECT

public:
    DashSwatch(QColor color, std::vector<double> dash, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {22, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    std::vector<double> dash_;
};

/// A titled time chart of the sensor history: its series over a sliding window with a value
/// range of their own (or a fixed one), breaks where the stream had holes, the range's bounds
/// on the axis and each series' latest value in the legend.
///
/// It reads the history in place on every repaint and never copies it; the history must
/// outlive the chart. Main thread only.
class LineChart : public QWidget {
    Q_OBJECT

public:
    LineChart(ChartDefinition definition, const TelemetryModel& history, QWidget* parent = nullptr);

    /// Follows the history: the right edge at host time `end`, lines broken after pauses longer
    /// than `breakAfter` seconds. Works out the range and the texts and schedules a repaint.
    void refresh(double end, double breakAfter);

    /// The value range of the last refresh.
    ValueRange range() const { return range_; }
    /// The axis labels of the last refresh: the range's upper and lower bound.
    const QString& upperLabel() const { return upper_; }
    const QString& lowerLabel() const { return lower_; }
    /// The legend's latest value of the series at `index`.
    QString legendValue(std::size_t index) const;
    /// The plot, the part the lines are drawn in.
    QWidget* plot() const { return plot_; }

private:
    friend class ChartPlot;

    QWidget* buildHeader();
    QWidget* buildLegend();
    /// Draws the zero line, the series and the range's labels over the plot's ground.
    void paintPlot(QPainter& painter, QSize size) const;
    /// Strokes one series over a plot `w` × `h`.
    void paintSeries(QPainter& painter, const ChartSeries& series, double w, double h) const;

    ChartDefinition definition_;
    const TelemetryModel& history_;
    QWidget* plot_ = nullptr;
    QLabel* windowLabel_ = nullptr;
    std::vector<TickLabel*> legendValues_;
    double end_ = 0;
    double breakAfter_ = 4;
    ValueRange range_;
    QString upper_;
    QString lower_;
    QStaticText upperText_;
    QStaticText lowerText_;
    // What the plot shows: its time span, range and the points' extent.
    struct Drawn {
        double end = 0;
        double breakAfter = 0;
        ValueRange range;
        std::size_t count = 0;
        double first = 0;
        double last = 0;
        bool operator==(const Drawn&) const = default;
    };
    std::optional<Drawn> drawn_;
};

} // namespace veltoria
