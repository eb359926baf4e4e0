/*
 * Reduces one frame to how fast the board turns and how far its acceleration strays from 1 g. That
 * result becomes labels and meter readings against the sound's settings, which MeterLayout::make
 * places on a bar.
 */
#include "kit/live/motion_movement.h"

#include "kit/base/format.h"

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

// The narrowest fill, so that an idle meter still shows its colour.
constexpr double leastFill = 4;
// The full value stands at two thirds of the bar.
constexpr double barPerFull = 1.5;

double length(const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

Movement Movement::of(const TelemetryFrame& frame) {
    // At rest the board reads about 1 g, so 1.2 g and 0.8 g both give a shake of 0.2.
    return {length(frame.gyro()), std::abs(length(frame.accel()) - 1), frame.calibrated()};
}

SymbolText Movement::stillness() const {
    return still() ? SymbolText{"pause.circle", "Still"} : SymbolText{"figure.wave", "Moving"};
}

SymbolText Movement::calibration() const {
    return calibrated ? SymbolText{"checkmark.seal", "Gyro calibrated"}
                      : SymbolText{"hourglass", "Calibrating: hold still"};
}

std::array<MeterReading, 2> movementMeters(const Movement& movement, const DeviceConfig& config) {
    // The tap threshold is stored in hundredths of g, so 150 becomes 1.5 g. Its mark at 1.0 of
    // full stands on the threshold itself.
    return {{
        {"Turning", movement.turning, static_cast<double>(config[VeltoParam::rotationFullDps]),
         cformat("%.0f \u00B0/s", movement.turning), std::nullopt},
        {"Shake / impact", movement.shake, config[VeltoParam::tapThresholdCg] / 100.0,
         cformat("%.2f g", movement.shake), 1.0},
    }};
}

MeterLayout MeterLayout::make(const MeterReading& reading, double width) {
    // With width 300 and full 2, the scale is 100 points per unit, so a value of 2 fills 200, two
    // thirds of the bar.
    const double scale = reading.full > 0 ? width / (barPerFull * reading.full) : 0;
    MeterLayout layout;
    layout.fillWidth = std::min(std::max(reading.value * scale, leastFill), width);
    layout.full = reading.value >= reading.full;
    if (reading.mark) {
        layout.markX = *reading.mark * reading.full * scale;
    }
    return layout;
}

} // namespace veltoria
