/*
 * Gives each sensor mode its texts from one table indexed by the mode's raw value. The four
 * accessors all read through textsOf, so each expects a mode whose raw value is 0 to 3, the
 * table's four rows.
 */
#include "kit/sound/sensor_mode.h"

namespace veltoria {

namespace {

// One row of the table: a short name, a longer title, a symbol name and a sentence on how the mode
// is played.
struct ModeTexts {
    std::string_view name;
    std::string_view title;
    std::string_view symbol;
    std::string_view howItPlays;
};

// Indexed by raw value.
constexpr std::array<ModeTexts, 4> texts = {{
    {"Touch strip", "Touch strip + motion controllers", "hand.draw",
     "Slide a finger along the strip to play notes; press harder for more pressure."},
    {"Tilt notes", "Tilt notes (scale steps)", "level",
     "Tilt forward to start a note, roll left/right to step through a scale, tilt back to stop."},
    {"Theremin", "Theremin (continuous tilt pitch)", "waveform",
     "Tilt forward to start a note, roll left/right to glide the pitch smoothly, tilt back to "
     "stop."},
    {"Tilt + strike", "Tilt chooses, strike plays", "music.note",
     "Roll to choose a note, tilt forward or back for the octave, and strike or tap to play it in "
     "time."},
}};

// Picks the row by raw value with no range check, so the rows must stay in raw-value order.
const ModeTexts& textsOf(SensorMode m) {
    return texts[static_cast<std::size_t>(rawValue(m))];
}

} // namespace

std::string_view name(SensorMode m) {
    return textsOf(m).name;
}

std::string_view title(SensorMode m) {
    return textsOf(m).title;
}

std::string_view symbol(SensorMode m) {
    return textsOf(m).symbol;
}

std::string_view howItPlays(SensorMode m) {
    return textsOf(m).howItPlays;
}

} // namespace veltoria
