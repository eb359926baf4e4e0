#pragma once

#include "kit/live/line_chart_plot.h"

#include <deque>
#include <optional>
#include <span>

namespace veltoria {

/// A line chart's value range (`LineChartPlot::range`) kept up to date as the history grows
/// and its window slides: it remembers the few values that may yet become the smallest or the
/// largest, so that a tick looks only at the points that arrived. A history that no longer
/// holds the point it saw last, a window that moves back or other series start it afresh. Not
/// thread-safe.
class WindowRange {
public:
    /// The range `LineChartPlot::range` gives for the same arguments.
    ValueRange update(const LineChartPlot::Points& points, std::span<const ChartSeries> series,
                      double end, double window, double minSpan,
                      const std::optional<ValueRange>& fixed);

private:
    struct Entry {
        double hostTime = 0;
        double value = 0;
    };

    void restart(const LineChartPlot::Points& points, std::span<const ChartSeries> series);
    void add(const TelemetryPoint& point, std::span<const ChartSeries> series);
    /// Where the last point seen stands in `points`, if it is still there.
    std::optional<std::size_t> findLast(const LineChartPlot::Points& points) const;

    // The values that may become the smallest (rising from the front) and the largest
    // (falling from the front), oldest first.
    std::deque<Entry> lowest_;
    std::deque<Entry> highest_;
    std::optional<TelemetryPoint> last_; // the newest point looked at
    double start_ = 0;
    std::size_t seriesCount_ = 0;
    const ChartSeries* series_ = nullptr;
};

} // namespace veltoria
