#pragma once

#include "kit/link/device_config.h"
#include "kit/link/velto_param.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltoria {

/// A direction in which the instrument detects a strike. The raw value is the direction's place
/// in the order below, which also fixes which directions a direction count enables.
enum class StrikeDirection : std::uint8_t {
    down = 0,
    up = 1,
    left = 2,
    right = 3,
    forward = 4,
    back = 5,
};

constexpr int rawValue(StrikeDirection d) {
    return static_cast<int>(d);
}

/// What the views call the direction, such as "Forward".
std::string_view name(StrikeDirection d);

/// The symbol the views draw for it, such as "arrow.up.forward".
std::string_view symbol(StrikeDirection d);

/// The note parameter of the direction: the drum note a strike plays with percussion on.
constexpr VeltoParam param(StrikeDirection d) {
    return VeltoParams::strikeNotes[static_cast<std::size_t>(d)];
}

/// The chord tone a strike in this direction adds in tilt-plus-strike mode with voicing on, such
/// as "third".
std::string_view chordTone(StrikeDirection d);

/// Listings over the strike directions and the rules that pick them from a sound.
namespace StrikeDirections {

/// The six directions in raw-value order.
inline constexpr std::array<StrikeDirection, 6> allCases = {
    StrikeDirection::down,  StrikeDirection::up,      StrikeDirection::left,
    StrikeDirection::right, StrikeDirection::forward, StrikeDirection::back,
};

/// The direction with this raw value, or nothing outside 0 to 5.
constexpr std::optional<StrikeDirection> fromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return allCases[static_cast<std::size_t>(raw)];
}

/// The directions a count enables: the first `count` of `allCases`, with the count held to 0 to
/// 6 (so a negative count enables none and a count above 6 all of them).
constexpr std::span<const StrikeDirection> active(int count) {
    const int kept = count < 0 ? 0 : (count > 6 ? 6 : count);
    return std::span<const StrikeDirection>(allCases).first(static_cast<std::size_t>(kept));
}

/// The direction whose strike plays `note` on `channel` under `config`: only with percussion on
/// and on the percussion channel, among the directions the sound enables, when exactly one of
/// them has that note. Nothing otherwise, including when two enabled directions share the note.
std::optional<StrikeDirection> matching(int channel, int note, const DeviceConfig& config);

} // namespace StrikeDirections

} // namespace veltoria
