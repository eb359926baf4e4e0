/*
 * Gives each strike direction its view texts from one table, and finds which enabled direction a
 * received note belongs to. `matching` first checks that percussion is on and that the note came
 * on the percussion channel. It then compares the note with each enabled direction's note
 * parameter and keeps a match only when it is the sole one.
 */
#include "kit/sound/strike_direction.h"

namespace veltoria {

namespace {

struct DirectionTexts {
    std::string_view name;
    std::string_view symbol;
    std::string_view chordTone;
};

// Indexed by raw value.
constexpr std::array<DirectionTexts, 6> texts = {{
    {"Down", "arrow.down", "the note"},
    {"Up", "arrow.up", "octave"},
    {"Left", "arrow.left", "third"},
    {"Right", "arrow.right", "fifth"},
    {"Forward", "arrow.up.forward", "second"},
    {"Back", "arrow.down.backward", "octave below"},
}};

// The table rows must stay in the enum's raw-value order, down to back; reordering either one
// would give a direction another's texts.
const DirectionTexts& textsOf(StrikeDirection d) {
    return texts[static_cast<std::size_t>(rawValue(d))];
}

} // namespace

std::string_view name(StrikeDirection d) {
    return textsOf(d).name;
}

std::string_view symbol(StrikeDirection d) {
    return textsOf(d).symbol;
}

std::string_view chordTone(StrikeDirection d) {
    return textsOf(d).chordTone;
}

namespace StrikeDirections {

std::optional<StrikeDirection> matching(int channel, int note, const DeviceConfig& config) {
    if (config[VeltoParam::percussionEnabled] != 1 ||
        channel != config[VeltoParam::percussionChannel]) {
        return std::nullopt;
    }
    std::optional<StrikeDirection> found;
    // Only the first directions up to the sound's count are compared. With a count of 3, only
    // down, up and left are checked, so a forward strike's note never matches.
    for (const StrikeDirection d : active(config[VeltoParam::strikeDirections])) {
        if (config[param(d)] != note) {
            continue;
        }
        if (found) {
            return std::nullopt; // two directions play this note: the strike cannot be told
        }
        found = d;
    }
    return found;
}

} // namespace StrikeDirections

} // namespace veltoria
