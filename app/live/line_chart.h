#pragma once

#include "kit/link/telemetry_model.h"
#include "kit/live/chart_series.h"
#include "kit/live/window_range.h"

#include <QColor>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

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
/// The plot (`ChartPlot`) keeps its lines as a picture that scrolls with time, so a repaint
/// strokes only what is new; the range's labels stand on bare plate, which no line crosses.
/// It reads the history in place and never copies it; the history must outlive the chart. Main
/// thread only.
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

    /// For measurements: strokes every series afresh with the painter at every repaint, as the
    /// chart drew before it kept a scrolling picture (and with the labels over the lines).
    void setPainterDrawing(bool on);

private:
    friend class ChartPlot;

    QWidget* buildHeader();
    QWidget* buildLegend();

    ChartDefinition definition_;
    const TelemetryModel& history_;
    QWidget* plot_ = nullptr;
    QLabel* windowLabel_ = nullptr;
    std::vector<TickLabel*> legendValues_;
    double end_ = 0;
    double breakAfter_ = 4;
    WindowRange windowRange_; // keeps the range up to date from the points that arrive
    ValueRange range_;
    QString upper_;
    QString lower_;
    QStaticText upperText_;
    QStaticText lowerText_;
    bool painterDrawing_ = false;
    // What the plot shows: its right edge's pixel, break interval, range and the points' extent.
    struct Drawn {
        double edge = 0;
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
