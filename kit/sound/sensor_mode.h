#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltoria {

/// The instrument's play mode, the value of the `mode` parameter.
enum class SensorMode : std::uint8_t {
    touch = 0,
    tiltNotes = 1,
    theremin = 2,
    tiltStrike = 3,
};

constexpr int rawValue(SensorMode m) {
    return static_cast<int>(m);
}

/// The short name, such as "Tilt + strike".
std::string_view name(SensorMode m);

/// The longer title, such as "Tilt chooses, strike plays".
std::string_view title(SensorMode m);

/// The symbol the views draw for it, such as "music.note".
std::string_view symbol(SensorMode m);

/// One sentence on how to play the instrument in this mode.
std::string_view howItPlays(SensorMode m);

/// Whether only firmware with strikes offers the mode: tilt plus strike.
constexpr bool needsStrikes(SensorMode m) {
    return m == SensorMode::tiltStrike;
}

/// Listings over the play modes.
namespace SensorModes {

/// The four modes in raw-value order.
inline constexpr std::array<SensorMode, 4> allCases = {
    SensorMode::touch, SensorMode::tiltNotes, SensorMode::theremin, SensorMode::tiltStrike};

/// The mode with this raw value, or nothing outside 0 to 3.
constexpr std::optional<SensorMode> fromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return allCases[static_cast<std::size_t>(raw)];
}

/// The mode a stored `mode` value selects, as the views read it: a value that names no mode
/// plays as the touch strip.
constexpr SensorMode ofValue(int raw) {
    return fromRaw(raw).value_or(SensorMode::touch);
}

} // namespace SensorModes

} // namespace veltoria
