#pragma once

#include "kit/link/telemetry_model.h"
#include "kit/live/chart_series.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// Receives the path of one series as `LineChartPlot::trace` walks the points: a segment
/// starts at a point (drawn with a dot) and continues with straight lines.
class ChartPathSink {
public:
    virtual ~ChartPathSink() = default;
    virtual void startSegment(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
};

/// The arithmetic of a line chart over the sensor history: its value range, the numbers on its
/// axis and in its legend, where its lines run and break, and the time parameters the Sensors
/// tab gives it. Everything reads the history in place, never copying it. Pure; any thread.
namespace LineChartPlot {

using Points = TelemetryModel::Points;

/// Points this much older than the left edge still take part, so a line enters from beyond it.
inline constexpr double leadIn = 0.5;

/// The range for the points at or after `end − window`: the fixed one when given; otherwise
/// their values' span widened by 15 % and to at least `minSpan`, centred on the data; with no
/// value, −minSpan … +minSpan.
ValueRange range(const Points& points, std::span<const ChartSeries> series, double end,
                 double window, double minSpan, const std::optional<ValueRange>& fixed);

/// The range around values from `lowest` to `highest`: their span widened by 15 % and to at
/// least `minSpan`, centred on them; −minSpan … +minSpan when either is not finite (no value).
ValueRange rangeOf(double lowest, double highest, double minSpan);

/// An axis or legend number: "%.0f" from 100 up in magnitude, "%.1f" from 10, else "%.2f".
std::string number(double value);

/// The series' value on the newest point as `number` writes it; "–" without one.
std::string latestValue(const Points& points, const ChartSeries& series);

/// "Acceleration chart, g".
std::string accessibilityLabel(const std::string& title, const std::string& unit);
/// Each series' id and latest value ("no value" without one), joined by ", ".
std::string accessibilityValue(const Points& points, std::span<const ChartSeries> series);

/// "last 10 s": the window in whole seconds.
std::string windowText(double window);

/// The height of the zero line in a plot `height` high, when the range holds zero.
std::optional<double> zeroLineY(const ValueRange& range, double height);

/// What a horizontal band covers of each pixel row it touches.
struct RowCover {
    int row = 0;
    double cover = 0; ///< the share of the row's height inside the band, 0 … 1
    bool operator==(const RowCover&) const = default;
};

/// The rows, top to bottom and within 0 … `height`, that a band `thickness` high centred on
/// `y` covers, each with its share: a horizontal line drawn as whole rows of pixels.
std::vector<RowCover> bandRows(double y, double thickness, int height);

/// Walks the points of one series into `sink` for a plot `width` × `height`: points older than
/// `leadIn` before the left edge are skipped; a value outside the range is drawn on its edge; a
/// segment starts at the first point, after a gap in the stream, after a point without a value
/// and after a pause longer than `breakAfter`. Nothing is drawn for an empty plot or range.
void trace(const Points& points, const ChartSeries& series, double end, double window,
           double breakAfter, const ValueRange& range, double width, double height,
           ChartPathSink& sink);

/// The pause (seconds) that breaks a line at a stream rate of `rate` Hz: 4 s below 2 Hz, else
/// four frame periods but at least 0.25 s.
double breakInterval(double rate);

/// The right edge's host time: the last frame's while the display is paused (and one arrived),
/// else the views' clock.
double end(bool paused, std::optional<double> lastHostTime, double clock);

/// The stream rate the views reckon with: the one the instrument granted, else the one chosen.
int streamRate(std::optional<int> granted, int chosen);

} // namespace LineChartPlot

} // namespace veltoria
