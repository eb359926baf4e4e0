#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_frame.h"
#include "kit/live/symbol_text.h"

#include <array>
#include <optional>
#include <string>

namespace veltoria {

/// How fast the board turns and how hard it is shaken in one frame, and what the "Movement"
/// card says of it. Pure; any thread.
struct Movement {
    /// Below both limits the board counts as still.
    static constexpr double stillShake = 0.05;  ///< g
    static constexpr double stillTurning = 4.0; ///< °/s

    double turning = 0; ///< the gyroscope vector's length, °/s
    double shake = 0;   ///< how far the acceleration's length differs from 1 g
    bool calibrated = false;

    static Movement of(const TelemetryFrame& frame);

    bool still() const { return shake < stillShake && turning < stillTurning; }
    /// "Still" or "Moving" with its symbol.
    SymbolText stillness() const;
    /// "Gyro calibrated" or "Calibrating: hold still" with its symbol.
    SymbolText calibration() const;

    bool operator==(const Movement&) const = default;
};

/// One meter's content: a value against the full scale the sound sets.
struct MeterReading {
    std::string title;
    double value = 0;
    double full = 0;            ///< the value that counts as full scale
    std::string text;           ///< the value as shown
    std::optional<double> mark; ///< a threshold, as a fraction of `full`

    bool operator==(const MeterReading&) const = default;
};

/// "Turning" against the sound's rotation setting, and "Shake / impact" against its tap
/// threshold with the threshold marked.
std::array<MeterReading, 2> movementMeters(const Movement& movement, const DeviceConfig& config);

/// Where a meter's bar draws over `width` points: full scale at two thirds of the bar.
struct MeterLayout {
    double fillWidth = 0;        ///< from the leading edge, at least 4 points, at most the bar
    bool full = false;           ///< the value reached full scale: signal colour, else amber
    std::optional<double> markX; ///< the threshold mark's leading edge

    /// A full scale of 0 or less has no scale: the fill stays at its least.
    static MeterLayout make(const MeterReading& reading, double width);

    bool operator==(const MeterLayout&) const = default;
};

} // namespace veltoria
