#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltoria {

/// The motion that drives a motion controller, the value of `cc_a_source` or `cc_b_source`.
enum class CCSource : std::uint8_t {
    off = 0,
    rotation = 1,
    pitchForward = 2,
    pitchBack = 3,
    rollRight = 4,
    rollLeft = 5,
    pitchCentered = 6,
    rollCentered = 7,
};

constexpr int rawValue(CCSource s) {
    return static_cast<int>(s);
}

/// What the views call the source, such as "Roll left (inverted)".
std::string_view title(CCSource s);

/// Listings over the controller sources.
namespace CCSources {

/// The eight sources in raw-value order.
inline constexpr std::array<CCSource, 8> allCases = {
    CCSource::off,       CCSource::rotation, CCSource::pitchForward,  CCSource::pitchBack,
    CCSource::rollRight, CCSource::rollLeft, CCSource::pitchCentered, CCSource::rollCentered,
};

/// The source with this raw value, or nothing outside 0 to 7.
constexpr std::optional<CCSource> fromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return allCases[static_cast<std::size_t>(raw)];
}

} // namespace CCSources

} // namespace veltoria
