/*
 * Works out a line chart over the sensor history. range scans the points in the window, or takes
 * the fixed range, and passes the extremes to rangeOf. trace maps each point's time and value into
 * plot coordinates and feeds a ChartPathSink. The text helpers write the newest value through
 * number. end and breakInterval give the right edge and the break pause that range and trace take
 * as parameters.
 */
#include "kit/live/line_chart_plot.h"

#include "kit/base/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltoria::LineChartPlot {
namespace {

constexpr const char* noValue = "\u2013"; // en dash

// How much of the height the data fill: 1 / 1.15.
constexpr double headroom = 1.15;

} // namespace

// Finds the lowest and highest value across every series, counting only points at or after end −
// window. Unlike trace, it ignores the lead-in.
ValueRange range(const Points& points, std::span<const ChartSeries> series, double end,
                 double window, double minSpan, const std::optional<ValueRange>& fixed) {
    if (fixed) {
        return *fixed;
    }
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    const double start = end - window;
    for (const TelemetryPoint& point : points) {
        if (point.hostTime < start) {
            continue;
        }
        for (const ChartSeries& line : series) {
            // A frame without this series' value adds nothing. If no frame has one, both extremes
            // stay infinite and rangeOf falls back to −minSpan … minSpan.
            if (const std::optional<double> v = line.value(point.frame)) {
                lowest = std::min(lowest, *v);
                highest = std::max(highest, *v);
            }
        }
    }
    return rangeOf(lowest, highest, minSpan);
}

ValueRange rangeOf(double lowest, double highest, double minSpan) {
    if (!std::isfinite(lowest) || !std::isfinite(highest)) {
        return {-minSpan, minSpan};
    }
    const double mid = (highest + lowest) / 2;
    // Values from −0.2 to 1.0 with minSpan 1 give mid 0.4 and half max(0.6 × 1.15, 0.5) = 0.69, so
    // the range is −0.29 … 1.09.
    const double half = std::max((highest - lowest) / 2 * headroom, minSpan / 2);
    return {mid - half, mid + half};
}

// Fewer decimals as the magnitude grows: 123.4 reads "123", 12.34 reads "12.3" and 1.234 reads
// "1.23".
std::string number(double value) {
    const double magnitude = std::abs(value);
    if (magnitude >= 100) {
        return cformat("%.0f", value);
    }
    if (magnitude >= 10) {
        return cformat("%.1f", value);
    }
    return cformat("%.2f", value);
}

namespace {

// Only the newest point counts. If its frame lacks the value, the result is empty even when older
// points have one.
std::optional<double> latest(const Points& points, const ChartSeries& series) {
    if (points.empty()) {
        return std::nullopt;
    }
    return series.value(points.back().frame);
}

} // namespace

std::string latestValue(const Points& points, const ChartSeries& series) {
    const std::optional<double> value = latest(points, series);
    return value ? number(*value) : noValue;
}

std::string accessibilityLabel(const std::string& title, const std::string& unit) {
    return title + " chart, " + unit;
}

std::string accessibilityValue(const Points& points, std::span<const ChartSeries> series) {
    std::string text;
    for (const ChartSeries& line : series) {
        if (!text.empty()) {
            text += ", ";
        }
        const std::optional<double> value = latest(points, line);
        text += line.id + " " + (value ? number(*value) : "no value");
    }
    return text;
}

std::string windowText(double window) {
    return "last " + formatInteger(static_cast<long long>(window)) + " s";
}

std::optional<double> zeroLineY(const ValueRange& range, double height) {
    if (range.lower > 0 || range.upper < 0 || range.upper <= range.lower) {
        return std::nullopt;
    }
    // Zero sits linearly between lower at the bottom (height) and upper at the top (0). Range −1 …
    // 3 in 100 points gives 100 − 1/4 × 100 = 75.
    return height - (0 - range.lower) / (range.upper - range.lower) * height;
}

std::vector<RowCover> bandRows(double y, double thickness, int height) {
    std::vector<RowCover> rows;
    const double top = std::max(y - thickness / 2, 0.0);
    const double bottom = std::min(y + thickness / 2, static_cast<double>(height));
    if (!(bottom > top)) {
        return rows;
    }
    for (auto row = static_cast<int>(std::floor(top)); row < bottom; ++row) {
        // A band 2 thick at y 10.5 spans 9.5 … 11.5, so row 9 covers 0.5, row 10 covers 1 and row
        // 11 covers 0.5.
        const double cover = std::min(bottom, row + 1.0) - std::max(top, static_cast<double>(row));
        if (cover > 0) {
            rows.push_back({row, cover});
        }
    }
    return rows;
}

void trace(const Points& points, const ChartSeries& series, double end, double window,
           double breakAfter, const ValueRange& range, double width, double height,
           ChartPathSink& sink) {
    const double span = range.upper - range.lower;
    if (window <= 0 || !(span > 0) || width <= 0 || height <= 0) {
        return;
    }
    const double start = end - window;
    bool first = true;
    bool previousHadValue = false;
    double previousTime = 0;
    for (const TelemetryPoint& point : points) {
        // Lead-in points map to a negative x, so the line enters from beyond the left edge.
        if (point.hostTime < start - leadIn) {
            continue;
        }
        const std::optional<double> value = series.value(point.frame);
        if (value) {
            const double x = (point.hostTime - start) / window * width;
            // The value is clamped to the range. Screen y grows downwards, so upper maps to 0 and
            // lower to height.
            const double y = height - (std::clamp(*value, range.lower, range.upper) - range.lower) /
                                          span * height;
            const bool restart = first || point.gapBefore || !previousHadValue ||
                                 point.hostTime - previousTime > breakAfter;
            if (restart) {
                sink.startSegment(x, y);
            } else {
                sink.lineTo(x, y);
            }
        }
        // A valueless point draws nothing but clears previousHadValue, so the next valued point
        // starts a new segment.
        first = false;
        previousTime = point.hostTime;
        previousHadValue = value.has_value();
    }
}

// A rate of zero also takes this branch, so the division never sees zero. At 20 Hz, four periods
// are 0.2 s, raised to 0.25 s; at 5 Hz they are 0.8 s.
double breakInterval(double rate) {
    if (rate < 2) {
        return 4;
    }
    return std::max(4 / rate, 0.25);
}

double end(bool paused, std::optional<double> lastHostTime, double clock) {
    return paused && lastHostTime ? *lastHostTime : clock;
}

int streamRate(std::optional<int> granted, int chosen) {
    return granted.value_or(chosen);
}

} // namespace veltoria::LineChartPlot
