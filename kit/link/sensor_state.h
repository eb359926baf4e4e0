#pragma once

#include <optional>
#include <string_view>

namespace veltoria {

/// The state a sensor frame reports for the motion sensor or for the touch-strip sensor.
enum class SensorState : int {
    off = 0,
    initializing = 1,
    running = 2,
    retrying = 3,
    disabled = 4,
    absent = 5,
};

/// The state with this code, or nothing for a code outside 0 to 5.
std::optional<SensorState> sensorState(int code);

inline constexpr int rawValue(SensorState state) {
    return static_cast<int>(state);
}

/// The short text the views show for a state, such as "not detected / retrying".
std::string_view title(SensorState state);

} // namespace veltoria
