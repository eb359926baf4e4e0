/*
 * Defines the three standard series styles and the sensor chart definitions built from them.
 * ChartSeries::x, y and z each fix a colour and dash pattern for one axis: solid, 6 on 3 off, and
 * 2 on 3 off. Each SensorCharts function pairs those styles with readers that take one value from
 * a TelemetryFrame. A reader gives nothing when the frame's motion data is invalid.
 */
#include "kit/live/chart_series.h"

#include <cmath>
#include <utility>

namespace veltoria {

ChartSeries ChartSeries::x(std::string id, Value value) {
    return {std::move(id), ChartColor::warmWhite, {}, value};
}

ChartSeries ChartSeries::y(std::string id, Value value) {
    return {std::move(id), ChartColor::amber, {6, 3}, value};
}

ChartSeries ChartSeries::z(std::string id, Value value) {
    return {std::move(id), ChartColor::ashLight, {2, 3}, value};
}

namespace SensorCharts {
namespace {

// Each reader gives a value only for a frame whose motion data is valid.
template <std::size_t Axis> std::optional<double> accel(const TelemetryFrame& frame) {
    return frame.imuValid() ? std::optional(frame.accel()[Axis]) : std::nullopt;
}

template <std::size_t Axis> std::optional<double> gyro(const TelemetryFrame& frame) {
    return frame.imuValid() ? std::optional(frame.gyro()[Axis]) : std::nullopt;
}

// The length of the acceleration vector: a reading of (0, 0, 1) gives 1.
std::optional<double> magnitude(const TelemetryFrame& frame) {
    if (!frame.imuValid()) {
        return std::nullopt;
    }
    const auto a = frame.accel();
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

std::optional<double> pitch(const TelemetryFrame& frame) {
    return frame.imuValid() ? std::optional(frame.pitch()) : std::nullopt;
}

std::optional<double> roll(const TelemetryFrame& frame) {
    return frame.imuValid() ? std::optional(frame.roll()) : std::nullopt;
}

} // namespace

// The magnitude series uses its own dash-dot pattern {8, 3, 2, 3}, unlike the three axis styles.
ChartDefinition acceleration() {
    return {"Acceleration",
            "g",
            0.5,
            std::nullopt,
            {ChartSeries::x("X", accel<0>), ChartSeries::y("Y", accel<1>),
             ChartSeries::z("Z", accel<2>),
             ChartSeries{"|a|", ChartColor::primary, {8, 3, 2, 3}, magnitude}}};
}

ChartDefinition rotationRate() {
    return {
        "Rotation rate (gyro)",
        "\u00B0/s",
        20,
        std::nullopt,
        {ChartSeries::x("X", gyro<0>), ChartSeries::y("Y", gyro<1>), ChartSeries::z("Z", gyro<2>)}};
}

// Pitch and roll reuse the x and y styles. This is the only chart here with a fixed range, -180 to
// 180; the others pass none.
ChartDefinition orientation() {
    return {"Orientation",
            "\u00B0",
            0.2,
            ValueRange{-180, 180},
            {ChartSeries{"Pitch", ChartColor::warmWhite, {}, pitch},
             ChartSeries{"Roll", ChartColor::amber, {6, 3}, roll}}};
}

} // namespace SensorCharts

} // namespace veltoria
