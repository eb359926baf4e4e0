#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veltoria {

/// How the player holds the board: on a stick, hanging, or free in the hand. On a stick or
/// hanging, the gyroscope's swing also counts as a strike.
enum class Mounting { stick, hanging, free };

/// "stick", "hanging" or "free": the stored form.
std::string_view rawValue(Mounting mounting);
/// "On a stick", "Hanging" or "Free".
std::string_view title(Mounting mounting);

namespace Mountings {

inline constexpr std::array<Mounting, 3> allCases = {Mounting::stick, Mounting::hanging,
                                                     Mounting::free};

/// The mounting with exactly this raw value (case-sensitive); nothing for any other text.
std::optional<Mounting> fromRaw(std::string_view raw);

} // namespace Mountings
} // namespace veltoria
