/*
 * Converts raw state codes from sensor frames into `SensorState` values and gives each state the
 * short text the views show.
 */
#include "kit/link/sensor_state.h"

namespace veltoria {

std::optional<SensorState> sensorState(int code) {
    // The check relies on the enumerators running contiguously from off to absent, so a code such
    // as 6 or −1 gives nothing rather than an unnamed enum value.
    if (code < rawValue(SensorState::off) || code > rawValue(SensorState::absent)) {
        return std::nullopt;
    }
    return static_cast<SensorState>(code);
}

std::string_view title(SensorState state) {
    switch (state) {
    case SensorState::off:
        return "off";
    case SensorState::initializing:
        return "starting";
    case SensorState::running:
        return "running";
    case SensorState::retrying:
        return "not detected / retrying";
    case SensorState::disabled:
        return "disabled (safe mode)";
    case SensorState::absent:
        return "not fitted on this board";
    }
    // Reached only for a value cast from outside the enumerators; it reads as off.
    return "off";
}

} // namespace veltoria
