/*
 * Text forms and sector tables of the layouts and rings. fromRaw reverses rawValue by scanning
 * allCases, and a ring's raw value is its index in allCases.
 */
#include "kit/instrument/handpan_layout.h"

namespace veltoria {

std::string_view rawValue(HandpanLayout layout) {
    return layout == HandpanLayout::alternating ? "alternating" : "clockwise";
}

std::string_view title(HandpanLayout layout) {
    return layout == HandpanLayout::alternating ? "Alternating, low at S" : "Clockwise from N";
}

const std::array<int, 8>& sectors(HandpanLayout layout) {
    static constexpr std::array<int, 8> clockwise = {0, 1, 2, 3, 4, 5, 6, 7};
    // From the south, zig-zagging north: S, SE, SW, E, W, NE, NW, N.
    static constexpr std::array<int, 8> alternating = {4, 3, 5, 2, 6, 1, 7, 0};
    // Each table is a permutation of 0 to 7, so every sector has exactly one position.
    return layout == HandpanLayout::alternating ? alternating : clockwise;
}

std::optional<HandpanLayout> HandpanLayouts::fromRaw(std::string_view raw) {
    for (const HandpanLayout layout : allCases) {
        if (rawValue(layout) == raw) {
            return layout;
        }
    }
    return std::nullopt;
}

std::string_view title(HandpanRing ring) {
    switch (ring) {
    case HandpanRing::first:
        return "Ring 1";
    case HandpanRing::second:
        return "Ring 2";
    case HandpanRing::ding:
        return "Ding";
    }
    // Reached only for a value outside the three enumerators, which falls back to the first ring's
    // title.
    return "Ring 1";
}

std::optional<HandpanRing> HandpanRings::fromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return allCases[static_cast<std::size_t>(raw)];
}

} // namespace veltoria
