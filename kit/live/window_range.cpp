/*
 * Keeps a chart's visible value range up to date incrementally using two monotonic deques.
 * `update` either adds only the points after the last one seen or rebuilds everything through
 * `restart`. It then drops entries older than the window's start, so each deque's front gives the
 * minimum or maximum within the window.
 */
#include "kit/live/window_range.h"

#include <cmath>
#include <limits>

namespace veltoria {

ValueRange WindowRange::update(const LineChartPlot::Points& points,
                               std::span<const ChartSeries> series, double end, double window,
                               double minSpan, const std::optional<ValueRange>& fixed) {
    if (fixed) {
        return *fixed;
    }
    const double start = end - window;
    // Series are matched by the span's address and length, not by content, so a new array holding
    // the same lines still causes a restart.
    const bool sameSeries = series.data() == series_ && series.size() == seriesCount_;
    const std::optional<std::size_t> last =
        sameSeries && start >= start_ ? findLast(points) : std::nullopt;
    if (last) {
        for (std::size_t i = *last + 1; i < points.size(); ++i) {
            add(points[i], series);
        }
    } else {
        restart(points, series);
    }
    start_ = start;
    // Entries are kept oldest first, so every entry before the window sits at the front.
    for (std::deque<Entry>* kept : {&lowest_, &highest_}) {
        while (!kept->empty() && kept->front().hostTime < start) {
            kept->pop_front();
        }
    }
    const double infinity = std::numeric_limits<double>::infinity();
    return LineChartPlot::rangeOf(lowest_.empty() ? infinity : lowest_.front().value,
                                  highest_.empty() ? -infinity : highest_.front().value, minSpan);
}

void WindowRange::restart(const LineChartPlot::Points& points,
                          std::span<const ChartSeries> series) {
    lowest_.clear();
    highest_.clear();
    last_.reset();
    series_ = series.data();
    seriesCount_ = series.size();
    for (const TelemetryPoint& point : points) {
        add(point, series);
    }
}

// For values 3, 1, 2 in turn, lowest keeps 1, 2 and highest keeps 3, 2; each front is the extreme
// of what remains.
void WindowRange::add(const TelemetryPoint& point, std::span<const ChartSeries> series) {
    for (const ChartSeries& line : series) {
        const std::optional<double> value = line.value(point.frame);
        if (!value || std::isnan(*value)) {
            continue; // a missing value, as one that compares with nothing, never counts
        }
        // A value leaves behind every older one it outlasts and beats.
        while (!lowest_.empty() && lowest_.back().value >= *value) {
            lowest_.pop_back();
        }
        lowest_.push_back({point.hostTime, *value});
        while (!highest_.empty() && highest_.back().value <= *value) {
            highest_.pop_back();
        }
        highest_.push_back({point.hostTime, *value});
    }
    last_ = point;
}

// Scans from the newest point backwards and stops at the first point older than last_, treating
// points as ordered by host time, so a missing last point costs only the short tail.
std::optional<std::size_t> WindowRange::findLast(const LineChartPlot::Points& points) const {
    if (!last_) {
        return std::nullopt;
    }
    for (std::size_t i = points.size(); i-- > 0;) {
        if (points[i].hostTime < last_->hostTime) {
            break;
        }
        if (points[i] == *last_) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace veltoria
