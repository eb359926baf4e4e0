/*
 * Gives each controller source its display title from a table indexed by raw value.
 */
#include "kit/sound/cc_source.h"

namespace veltoria {

namespace {

// Indexed by raw value.
constexpr std::array<std::string_view, 8> titles = {
    "Off",
    "Rotation speed (any axis)",
    "Pitch forward",
    "Pitch back (inverted)",
    "Roll right",
    "Roll left (inverted)",
    "Pitch, centred (64 = level)",
    "Roll, centred (64 = level)",
};

} // namespace

std::string_view title(CCSource s) {
    // Titles must stay in raw-value order, one per source.
    return titles[static_cast<std::size_t>(rawValue(s))];
}

} // namespace veltoria
