#pragma once

#include "kit/link/telemetry_frame.h"

#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The colours a chart line can take: three of the palette and the primary text colour.
enum class ChartColor { warmWhite, amber, ashLight, primary };

/// A closed range of values, lower ≤ upper.
struct ValueRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const ValueRange&) const = default;
};

/// One line of a chart: its name, stroke and how it reads its value from a sensor frame. A
/// plain value; copying it never reaches outside it.
struct ChartSeries {
    /// The value of a frame, or nothing when the frame has none for this series.
    using Value = std::optional<double> (*)(const TelemetryFrame&);

    std::string id; ///< the name in the legend, unique within one chart
    ChartColor color = ChartColor::warmWhite;
    std::vector<double> dash; ///< drawn and skipped lengths in points; empty: a solid line
    Value value = nullptr;

    /// The three axis styles: solid warm white, amber 6-3, ash light 2-3.
    static ChartSeries x(std::string id, Value value);
    static ChartSeries y(std::string id, Value value);
    static ChartSeries z(std::string id, Value value);
};

/// What one chart plots and how its value range is chosen.
struct ChartDefinition {
    std::string title;
    std::string unit;
    double minSpan = 1;              ///< the smallest span of an automatic range
    std::optional<ValueRange> fixed; ///< when set, the range is exactly this
    std::vector<ChartSeries> series; ///< drawn and listed in this order
};

/// The three charts of the Sensors tab. Every value exists only while the frame's motion data
/// is valid, so the lines break where it is not. Pure; any thread.
namespace SensorCharts {

/// "Acceleration" in g: X, Y, Z and the magnitude "|a|".
ChartDefinition acceleration();
/// "Rotation rate (gyro)" in °/s: X, Y, Z.
ChartDefinition rotationRate();
/// "Orientation" in ° on a fixed −180 … 180 range: Pitch and Roll.
ChartDefinition orientation();

/// The note under the orientation chart on how pitch and roll are measured.
inline constexpr const char* orientationNote =
    "Pitch = atan2(\u2212ax, \u221A(ay\u00B2+az\u00B2)), range \u00B190\u00B0; roll = atan2(ay, "
    "az), range \u00B1180\u00B0; in the IMU's own axes, gyro-smoothed (complementary filter). No "
    "yaw/heading: the board has no magnetometer. Axis directions relative to the case are not "
    "yet verified.";

} // namespace SensorCharts

} // namespace veltoria
