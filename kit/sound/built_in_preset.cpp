/*
 * Builds the fixed list of built-in sounds and works out what each one asks of the instrument.
 * Each sound is made by laying a short list of parameter values over the firmware defaults, and
 * all() builds the whole list once, on first use. usedPages, needsStrikes and minimumFirmware look
 * only at the parameters whose values differ from the firmware defaults, so a listed value equal
 * to its default counts for nothing. updateNote joins those answers with the instrument's hello
 * reply to word the note shown on a sound's card.
 */
#include "kit/sound/built_in_preset.h"

#include "kit/link/velto_protocol.h"

namespace veltoria {

namespace {

using P = VeltoParam;

// The order of entries here is the order all() returns. A sound lists only the parameters it
// changes, and every other parameter keeps its firmware default. The "default" entry lists none,
// so its configuration is the firmware defaults as they are.
std::vector<BuiltInPreset> makeAll() {
    using B = BuiltInPreset;
    return {
        B::make("tilt-melody", "Tilt melody", "music.note",
                "Roll to choose a note from a pentatonic scale, then tap or strike to play it in "
                "time. Tilt forward or back for an octave up or down.",
                {{P::mode, 3},
                 {P::scale, 1},
                 {P::baseNote, 60},
                 {P::rangeSemitones, 12},
                 {P::motionEnabled, 0},
                 {P::tiltSpanDeg, 45},
                 {P::gateDeg, 20},
                 {P::stepHysteresis, 25},
                 {P::tapThresholdCg, 60},
                 {P::tapCooldownMs, 70},
                 {P::noteLengthMs, 350},
                 {P::registerTilt, 1},
                 {P::zoneCurve, 1},
                 {P::strikeVoicing, 0}}),
        B::make("strum-chords", "Strum chords", "pianokeys",
                "Roll picks the chord root in C major. Strike down for the root, left for the "
                "third, right for the fifth, up for the octave: arpeggios and broken chords.",
                {{P::mode, 3},
                 {P::scale, 2},
                 {P::baseNote, 60},
                 {P::rangeSemitones, 12},
                 {P::motionEnabled, 0},
                 {P::tiltSpanDeg, 45},
                 {P::gateDeg, 20},
                 {P::stepHysteresis, 25},
                 {P::tapThresholdCg, 60},
                 {P::tapCooldownMs, 60},
                 {P::noteLengthMs, 700},
                 {P::registerTilt, 1},
                 {P::zoneCurve, 1},
                 {P::strikeVoicing, 1},
                 {P::strikeDirections, 4}}),
        B::make("minor-bass", "Minor bass", "speaker.wave.2",
                "A short, punchy bass line in A minor: roll for the note, strike down for it, up "
                "for the octave. Keep a steady wrist rhythm.",
                {{P::mode, 3},
                 {P::scale, 3},
                 {P::baseNote, 45},
                 {P::rangeSemitones, 12},
                 {P::motionEnabled, 0},
                 {P::tiltSpanDeg, 40},
                 {P::gateDeg, 25},
                 {P::stepHysteresis, 25},
                 {P::tapThresholdCg, 55},
                 {P::tapCooldownMs, 60},
                 {P::noteLengthMs, 180},
                 {P::registerTilt, 1},
                 {P::zoneCurve, 1},
                 {P::strikeVoicing, 1},
                 {P::strikeDirections, 2}}),
        B::make("drum-strikes", "Drum strikes", "arrow.up.and.down.and.arrow.left.and.right",
                "Strike in different directions to play different drums: down = snare, up = "
                "crash, left = kick, right = hi-hat (channel 10).",
                {{P::percussionEnabled, 1},
                 {P::percussionChannel, 9},
                 {P::percussionNote, 39},
                 {P::tapThresholdCg, 60},
                 {P::tapCooldownMs, 70},
                 {P::strikeDirections, 4},
                 {P::strikeNoteDown, 38},
                 {P::strikeNoteUp, 49},
                 {P::strikeNoteLeft, 36},
                 {P::strikeNoteRight, 42},
                 {P::motionEnabled, 0}}),
        B::make("percussion", "Tap drum", "hand.tap",
                "Tap the instrument for a hand clap on the drum channel (10); with the strip "
                "attached, play notes on it too.",
                {{P::percussionEnabled, 1},
                 {P::percussionChannel, 9},
                 {P::percussionNote, 39},
                 {P::tapThresholdCg, 60},
                 {P::tapCooldownMs, 80}}),
        B::make("tilt-scale", "Tilt scale", "level",
                "Tilt forward to sound a note and hold it; roll left and right to step through "
                "one octave of a pentatonic scale.",
                {{P::mode, 1},
                 {P::scale, 1},
                 {P::pitchMode, 1},
                 {P::baseNote, 60},
                 {P::rangeSemitones, 12},
                 {P::motionEnabled, 0},
                 {P::tiltSpanDeg, 45},
                 {P::gateDeg, 15},
                 {P::stepHysteresis, 25}}),
        B::make("theremin", "Theremin", "waveform",
                "Tilt forward to sound; roll glides the pitch smoothly. Tilt depth controls volume "
                "(CC11). Set your synth's pitch-bend range to ±24.",
                {{P::mode, 2},
                 {P::scale, 0},
                 {P::baseNote, 48},
                 {P::rangeSemitones, 24},
                 {P::bendRange, 24},
                 {P::motionEnabled, 1},
                 {P::ccASource, 1},
                 {P::ccANumber, 74},
                 {P::ccBSource, 0},
                 {P::expressionCC, 11},
                 {P::ccSmoothingMs, 30},
                 {P::gateDeg, 15},
                 {P::tiltSpanDeg, 45}}),
        B::make("default", "Touch strip", "hand.draw",
                "Slide a finger along the strip to play. Turning the instrument brightens the "
                "sound (CC74); tilting it forward adds modulation (CC1).",
                {}),
        B::make("expressive-cc", "Touch + expression", "slider.horizontal.3",
                "Play on the strip; rolling left/right sweeps brightness (CC74) and tilting "
                "forward adds modulation (CC1), smoothed.",
                {{P::ccASource, 7},
                 {P::ccANumber, 74},
                 {P::ccBSource, 2},
                 {P::ccBNumber, 1},
                 {P::ccDeadzone, 5},
                 {P::ccSmoothingMs, 40}}),
        B::make("flick-gestures", "Flick gestures", "wind",
                "Flick your wrist one way or the other for two drum notes, and back-and-forth (a "
                "zig-zag) for a third.",
                {{P::gestureAxis, 3},
                 {P::gestureThresholdDps, 400},
                 {P::gestureCooldownMs, 300},
                 {P::gestureBaseNote, 60}}),
    };
}

} // namespace

// A function-local static is initialised once, and C++ makes that first initialisation
// thread-safe. Every caller gets a reference to the same list, which lives until the program ends.
const std::vector<BuiltInPreset>& BuiltInPreset::all() {
    static const std::vector<BuiltInPreset> sounds = makeAll();
    return sounds;
}

// Starts from the firmware defaults and applies each pair in list order, so a parameter listed
// twice ends with its later value.
BuiltInPreset BuiltInPreset::make(std::string_view id, std::string_view name,
                                  std::string_view symbol, std::string_view summary,
                                  std::initializer_list<ParamValue> values) {
    DeviceConfig config = DeviceConfig::firmwareDefaults();
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    // Braced initialisation follows the field order id, name, summary, symbol, which is why symbol
    // and summary swap places from the parameter list.
    return {std::string(id), std::string(name), std::string(summary), std::string(symbol), config};
}

// Keeps the id and the card texts and replaces only the configuration, so the result compares
// equal to the stock sound exactly when the edited configuration equals the stock one.
BuiltInPreset BuiltInPreset::with(const DeviceConfig& edited) const {
    BuiltInPreset copy = *this;
    copy.config = edited;
    return copy;
}

// Collects the page of each changed parameter. The set drops repeats, keeps pages in ascending
// order, and is empty for a sound that changes nothing.
std::set<int> BuiltInPreset::usedPages() const {
    std::set<int> pages;
    for (const auto& [param, value] : config.changes(DeviceConfig::firmwareDefaults())) {
        pages.insert(page(param));
    }
    return pages;
}

bool BuiltInPreset::needsConfigPages() const {
    return usedPages().contains(1);
}

// Walks the changes itself rather than using usedPages, because requiresStrikes needs each value
// as well as its parameter. It returns on the first parameter that needs strikes.
bool BuiltInPreset::needsStrikes() const {
    for (const auto& [param, value] : config.changes(DeviceConfig::firmwareDefaults())) {
        if (page(param) == 2 || requiresStrikes(param, value)) {
            return true;
        }
    }
    return false;
}

// Strikes are checked first, so a sound that needs strikes and also uses page 1 reports the
// strikes minimum.
std::optional<std::string> BuiltInPreset::minimumFirmware() const {
    if (needsStrikes()) {
        return VeltoProtocol::strikesMinimumFirmware;
    }
    if (needsConfigPages()) {
        return VeltoProtocol::configPagesMinimumFirmware;
    }
    return std::nullopt;
}

std::optional<std::string> updateNote(const BuiltInPreset& preset,
                                      const std::optional<VeltoReply::Hello>& hello) {
    // Without a hello the instrument is unknown, so no note is given rather than a guess.
    if (!hello) {
        return std::nullopt;
    }
    // Firmware that reports its board says whether the motion sensor is there; older firmware
    // only ran on boards that have one.
    if (!hello->hasMotionSensor() && !preset.playsWithoutMotion()) {
        return "Needs a motion sensor: this board has none (use a XIAO nRF52840 Sense).";
    }
    // Reached only when the motion sensor is there or the sound does without it, so the sensor
    // note wins over any firmware note. A sound with no minimum plays on any firmware and gets no
    // note.
    const std::optional<std::string> minimum = preset.minimumFirmware();
    if (!minimum) {
        return std::nullopt;
    }
    // Tests the same capability minimumFirmware chose, in the same order: strikes support for a
    // sound that needs strikes, otherwise config page support.
    const bool playsFully =
        preset.needsStrikes() ? hello->supportsStrikes() : hello->supportsConfigPages();
    if (playsFully) {
        return std::nullopt;
    }
    // For a sound needing strikes on firmware without them, this reads "Needs a firmware update ("
    // followed by the strikes minimum and ") to play fully."
    return "Needs a firmware update (" + *minimum + ") to play fully.";
}

} // namespace veltoria
