#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltoria {

/// The scale the instrument plays in, the value of the `scale` parameter.
enum class ScaleKind : std::uint8_t {
    chromatic = 0,
    pentatonic = 1,
    major = 2,
    minor = 3,
};

constexpr int rawValue(ScaleKind s) {
    return static_cast<int>(s);
}

/// The name, such as "Pentatonic".
std::string_view name(ScaleKind s);

/// The semitones above the base of each degree within one octave, from 0 upwards.
std::span<const int> degrees(ScaleKind s);

/// Whether only firmware with strikes offers the scale: major and minor.
constexpr bool needsStrikes(ScaleKind s) {
    return rawValue(s) > 1;
}

/// The semitones above the base of scale degree `degree`, which may be negative or lie beyond
/// one octave: degree -1 of the pentatonic scale is -3, the degree after an octave's last is 12.
long long offset(ScaleKind s, int degree);

/// The number of scale steps nearest to an interval of `semitones`, halves rounded away from
/// zero: a fifth (7) is 3 pentatonic steps and 4 major ones.
int steps(ScaleKind s, int semitones);

/// Listings over the scales.
namespace ScaleKinds {

/// The four scales in raw-value order.
inline constexpr std::array<ScaleKind, 4> allCases = {ScaleKind::chromatic, ScaleKind::pentatonic,
                                                      ScaleKind::major, ScaleKind::minor};

/// The scale with this raw value, or nothing outside 0 to 3.
constexpr std::optional<ScaleKind> fromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return allCases[static_cast<std::size_t>(raw)];
}

/// The scale a stored `scale` value selects, as the instrument reads it: a value that names no
/// scale plays chromatic.
constexpr ScaleKind ofValue(int raw) {
    return fromRaw(raw).value_or(ScaleKind::chromatic);
}

} // namespace ScaleKinds

} // namespace veltoria
