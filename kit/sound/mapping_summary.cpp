/*
 * Turns a configuration into short rows of text, one per way of playing. lines() builds a Context
 * over the configuration and the optional page set, then calls four builders in a fixed order,
 * each appending to the same vector. Context's allowed() decides, for each feature on a settings
 * page, whether it is described or replaced by what firmware without that page plays. note() and
 * cc() word single numbers, and the hash lets rows serve as keys in hashed containers.
 */
#include "kit/sound/mapping_summary.h"

#include "kit/base/format.h"
#include "kit/link/note_name.h"
#include "kit/sound/cc_source.h"
#include "kit/sound/scale_kind.h"
#include "kit/sound/sensor_mode.h"
#include "kit/sound/strike_direction.h"
#include "kit/sound/tilt_strike.h"

#include <algorithm>
#include <functional>

namespace veltoria::MappingSummary {

namespace {

using P = VeltoParam;

// Lowers only ASCII A to Z; every other byte, including those of multi-byte UTF-8 characters,
// passes through unchanged.
std::string lowerCased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

// Clamping before the cast keeps negative numbers at 0 instead of wrapping them to high byte
// values.
std::string noteName(int number) {
    return NoteName::name(static_cast<std::uint8_t>(std::clamp(number, 0, 255)));
}

// What every row reads of the sound and the pages.
struct Context {
    const DeviceConfig& config;
    const std::optional<std::set<int>>& pages;

    int v(P p) const { return config[p]; }
    // With no page set every page counts, so an unknown instrument gets the full description.
    bool allowed(int page) const { return !pages || pages->contains(page); }
    // Channels are stored from 0 and shown from 1: a stored 9 reads "ch 10".
    std::string ch(P p) const { return "ch " + formatInteger(v(p) + 1); }

    // Without page 1 the stored mode is ignored and the sound is described as the touch strip.
    SensorMode mode() const {
        return allowed(1) ? SensorModes::ofValue(v(P::mode)) : SensorMode::touch;
    }
    ScaleKind scale() const { return ScaleKinds::ofValue(v(P::scale)); }
    std::string scaleWord() const { return lowerCased(name(scale())); }

    std::string noteRange() const {
        const int base = v(P::baseNote);
        // The top is held to 127: base 120 with a range of 12 gives 132, shown as the name of 127.
        const int top = std::min(base + v(P::rangeSemitones), 127);
        return noteName(base) + "–" + noteName(top);
    }

    // The directions whose strikes play drum notes: none on firmware without the strikes page.
    std::span<const StrikeDirection> percussionDirections() const {
        return allowed(2) ? StrikeDirections::active(v(P::strikeDirections))
                          : std::span<const StrikeDirection>();
    }
};

void addNoteLines(const Context& c, std::vector<RoutingLine>& out) {
    switch (c.mode()) {
    case SensorMode::touch: {
        // Pitch mode 1 steps through the scale; any other value is described as gliding with the
        // bend range.
        const std::string pitch =
            c.v(P::pitchMode) == 1
                ? c.scaleWord() + " steps"
                : "gliding pitch (bend ±" + formatInteger(c.v(P::bendRange)) + ")";
        out.push_back({"Touch strip", "hand.draw",
                       "Notes " + c.noteRange() + ", " + pitch + ", " + c.ch(P::channel)});
        break;
    }
    case SensorMode::tiltNotes:
        out.push_back(
            {"Tilt forward + roll", "level",
             std::string(name(c.scale())) + " notes " + c.noteRange() + ", " + c.ch(P::channel)});
        break;
    case SensorMode::theremin:
        out.push_back({"Tilt forward + roll", "waveform",
                       "Gliding pitch from " + noteName(c.v(P::baseNote)) + ", bend ±" +
                           formatInteger(c.v(P::bendRange)) + ", " + c.ch(P::channel)});
        break;
    case SensorMode::tiltStrike:
        break;
    }
}

void addTiltStrikeLines(const Context& c, std::vector<RoutingLine>& out) {
    if (c.mode() != SensorMode::tiltStrike) {
        return;
    }
    std::string zones = "Chooses 1 of " + formatInteger(TiltStrike(c.config).zoneCount) + " " +
                        c.scaleWord() + " notes " + c.noteRange();
    if (c.v(P::zoneCurve) == 1) {
        zones += ", finer near level";
    }
    out.push_back({"Roll", "arrow.left.and.right", zones});
    if (c.v(P::registerTilt) == 1) {
        out.push_back({"Tilt forward / back", "arrow.up.and.down",
                       "Octave up / down (past " + formatInteger(c.v(P::gateDeg)) + "°)"});
    }
    out.push_back({"Strike or tap", "hand.tap",
                   "Plays the chosen note, " + c.ch(P::channel) + ", " +
                       formatInteger(c.v(P::noteLengthMs)) + " ms"});
    // Chord-tone rows need strike voicing 1 and the strikes page; otherwise the rows above are all
    // there is.
    if (c.v(P::strikeVoicing) != 1 || !c.allowed(2)) {
        return;
    }
    std::string tones;
    for (StrikeDirection d : StrikeDirections::active(c.v(P::strikeDirections))) {
        if (d == StrikeDirection::down) {
            continue; // down plays the chosen note itself
        }
        tones +=
            (tones.empty() ? "" : ", ") + lowerCased(name(d)) + " = " + std::string(chordTone(d));
    }
    // With only the down direction active no tones are gathered, and the row is skipped.
    if (!tones.empty()) {
        out.push_back({"Strike direction", "arrow.up.and.down.and.arrow.left.and.right", tones});
    }
}

void addControllerLines(const Context& c, std::vector<RoutingLine>& out) {
    const SensorMode mode = c.mode();
    // The tilt-depth controller is described only in the two tilt note modes, and only when its
    // number is above 0.
    if ((mode == SensorMode::tiltNotes || mode == SensorMode::theremin) &&
        c.v(P::expressionCC) > 0) {
        out.push_back({"Tilt depth", "arrow.down.forward", cc(c.v(P::expressionCC))});
    }
    if (c.v(P::motionEnabled) != 1) {
        return;
    }
    if (!c.allowed(1)) {
        // Firmware without the controller page sends two fixed controllers.
        out.push_back({"Rotation speed", "rotate.3d", "CC74 brightness"});
        out.push_back({"Pitch forward", "arrow.triangle.2.circlepath", "CC1 modulation"});
        return;
    }
    const std::pair<P, P> controllers[] = {{P::ccASource, P::ccANumber},
                                           {P::ccBSource, P::ccBNumber}};
    for (const auto& [sourceParam, numberParam] : controllers) {
        // A raw value outside 0 to 7 gives no source, and that controller is skipped like one set
        // to off.
        const std::optional<CCSource> source = CCSources::fromRaw(c.v(sourceParam));
        if (!source || *source == CCSource::off) {
            continue;
        }
        out.push_back({std::string(title(*source)),
                       *source == CCSource::rotation ? "rotate.3d" : "arrow.triangle.2.circlepath",
                       cc(c.v(numberParam))});
    }
}

void addPercussionLines(const Context& c, std::vector<RoutingLine>& out) {
    // Drum rows are left out in tilt plus strike mode, whatever percussionEnabled holds.
    if (c.v(P::percussionEnabled) == 1 && c.mode() != SensorMode::tiltStrike) {
        const std::span<const StrikeDirection> directions = c.percussionDirections();
        // No active directions, or no strikes page, leaves a single tap row with the one
        // percussion note.
        if (directions.empty()) {
            out.push_back({"Tap", "hand.tap",
                           note(c.v(P::percussionNote)) + ", " + c.ch(P::percussionChannel)});
        } else {
            std::string notes;
            for (StrikeDirection d : directions) {
                notes += (notes.empty() ? "" : ", ") + lowerCased(name(d)) + " " +
                         formatInteger(c.v(param(d)));
            }
            out.push_back({"Strike in " + formatInteger(static_cast<long long>(directions.size())) +
                               " directions",
                           "arrow.up.and.down.and.arrow.left.and.right",
                           "Notes " + notes + ", " + c.ch(P::percussionChannel)});
        }
    }
    // Flicks need page 1 and an axis above 0. The three notes are consecutive, so base 60 reads
    // 60, 61, 62, on the percussion channel.
    if (c.allowed(1) && c.v(P::gestureAxis) > 0) {
        const int g = c.v(P::gestureBaseNote);
        out.push_back({"Flick / zig-zag", "wind",
                       "Notes " + formatInteger(g) + ", " + formatInteger(g + 1) + ", " +
                           formatInteger(g + 2) + ", " + c.ch(P::percussionChannel)});
    }
}

} // namespace

std::vector<RoutingLine> lines(const DeviceConfig& config,
                               const std::optional<std::set<int>>& pages) {
    // The builders run in this order, so rows appear as notes, tilt plus strike, controllers, then
    // percussion.
    const Context c{config, pages};
    std::vector<RoutingLine> out;
    addNoteLines(c, out);
    addTiltStrikeLines(c, out);
    addControllerLines(c, out);
    addPercussionLines(c, out);
    return out;
}

std::string note(int number) {
    // Out-of-range numbers show the clamped value in both name and number: 300 reads as the name
    // of 255 followed by (255).
    const int held = std::clamp(number, 0, 255);
    return noteName(held) + " (" + formatInteger(held) + ")";
}

std::string cc(int number) {
    const std::string prefix = "CC" + formatInteger(number);
    switch (number) {
    case 1:
        return prefix + " modulation";
    case 7:
        return prefix + " volume";
    case 11:
        return prefix + " expression";
    case 74:
        return prefix + " brightness";
    default:
        return prefix;
    }
}

} // namespace veltoria::MappingSummary

// Mixes the symbol's and output's hashes into the input's, so all three fields that equality
// compares feed the hash.
std::size_t
std::hash<veltoria::RoutingLine>::operator()(const veltoria::RoutingLine& line) const noexcept {
    const std::hash<std::string> h;
    std::size_t seed = h(line.input);
    for (const std::string* part : {&line.symbol, &line.output}) {
        seed ^= h(*part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
