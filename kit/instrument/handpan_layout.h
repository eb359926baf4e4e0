#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veltoria {

/// How a handpan's tone fields are placed on the eight compass sectors.
enum class HandpanLayout { clockwise, alternating };

/// "clockwise" or "alternating": the stored form.
std::string_view rawValue(HandpanLayout layout);
/// "Clockwise from N" or "Alternating, low at S".
std::string_view title(HandpanLayout layout);
/// The compass sector of tone-field positions 0 (the lowest) to 7.
const std::array<int, 8>& sectors(HandpanLayout layout);

namespace HandpanLayouts {

inline constexpr std::array<HandpanLayout, 2> allCases = {HandpanLayout::clockwise,
                                                          HandpanLayout::alternating};

/// The layout with exactly this raw value; nothing for any other text.
std::optional<HandpanLayout> fromRaw(std::string_view raw);

} // namespace HandpanLayouts

/// The three rings a strike can go to, chosen by how far the instrument is tilted.
enum class HandpanRing { first = 0, second = 1, ding = 2 };

/// "Ring 1", "Ring 2" or "Ding".
std::string_view title(HandpanRing ring);

namespace HandpanRings {

inline constexpr std::array<HandpanRing, 3> allCases = {HandpanRing::first, HandpanRing::second,
                                                        HandpanRing::ding};

/// The ring with this raw value, or nothing outside 0 to 2.
std::optional<HandpanRing> fromRaw(int raw);

} // namespace HandpanRings
} // namespace veltoria
