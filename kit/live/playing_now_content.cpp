/*
 * Builds the "What it plays" card content from the newest telemetry frame and the device config,
 * and works out where the note ruler's ticks and dot go. `make` reads the mode from the config and
 * stops at the no-data body when there is no frame, or when a mode other than touch has no valid
 * motion data. Otherwise it fills either the tilt-strike body or the ruler body. The ruler's ends
 * and tick density come from config parameters, and its dot and status line come from the frame.
 * `NoteRulerLayout` turns those values into positions over a given width.
 */
#include "kit/live/playing_now_content.h"

#include "kit/base/format.h"
#include "kit/link/note_name.h"
#include "kit/sound/tilt_strike.h"

#include <algorithm>

namespace veltoria {

namespace {

using Body = PlayingNowContent::Body;

// Clamps to the MIDI range first, so any out-of-range note still gets a name.
std::string noteName(int note) {
    return NoteName::name(static_cast<std::uint8_t>(std::clamp(note, 0, 127)));
}

// Only the sign matters here, so any positive octave reads as up.
SymbolText octaveText(int octave) {
    if (octave > 0) {
        return {"arrow.up.circle.fill", "Octave up (tilted forward)"};
    }
    if (octave < 0) {
        return {"arrow.down.circle.fill", "Octave down (tilted back)"};
    }
    return {"circle", "Middle octave"};
}

// The note shown is the one the model picks for the roll's zone at the current octave, with no
// extra input, so it previews a strike rather than a sounding note.
void strikeBody(PlayingNowContent& c, const TelemetryFrame& frame, const DeviceConfig& config) {
    const TiltStrike model(config);
    c.body = Body::tiltStrike;
    c.roll = frame.roll();
    c.octave = model.octave(frame.pitch());
    c.octaveText = octaveText(c.octave);
    c.strikeText =
        "Strike to play " + noteName(model.note(model.zone(c.roll), c.octave, std::nullopt, false));
}

// Only the strip's running state is checked, so a valid touch position still shows the silent
// warning whenever the strip isn't running.
void touchRuler(PlayingNowContent& c, const TelemetryFrame& frame) {
    c.ruler.position = frame.touchPosition();
    c.ruler.sounding = frame.touching();
    if (frame.veltoState() != SensorState::running) {
        c.status = "Touch strip not detected, so touch mode is silent. Try a tilt preset.";
    } else {
        c.status = frame.touching() ? "Finger on the strip: playing." : "Touch the strip to play.";
    }
}

// Maps roll from -span to +span onto 0 to 1. With span 30, roll -30 gives 0, roll 0 gives 0.5 and
// roll 15 gives 0.75. Rolls beyond the span stick to the ends.
void tiltRuler(PlayingNowContent& c, const TelemetryFrame& frame, const DeviceConfig& config) {
    const double span = config[VeltoParam::tiltSpanDeg];
    const int gate = config[VeltoParam::gateDeg];
    c.ruler.position = std::clamp((frame.roll() + span) / (2 * span), 0.0, 1.0);
    c.ruler.sounding = frame.pitch() >= gate;
    c.status = c.ruler.sounding ? "Tilted past " + formatInteger(gate) +
                                      "\u00B0: playing. Roll to move along the range."
                                : cformat("Tilt forward to %d\u00B0 to play (now %.0f\u00B0).",
                                          gate, frame.pitch());
    // Tilt output ignores any level reset, so the card adds its approximate note.
    c.approximate = true;
}

// With base 60 and a range of 80, the high end stops at 127.
void rulerBody(PlayingNowContent& c, const TelemetryFrame& frame, const DeviceConfig& config) {
    c.body = Body::ruler;
    const int base = config[VeltoParam::baseNote];
    c.ruler.low = base;
    c.ruler.high = std::min(base + config[VeltoParam::rangeSemitones], 127);
    // Theremin leaves `steps` at 0, so its ruler gets no ticks.
    if (c.mode != SensorMode::theremin) {
        c.ruler.steps = config[VeltoParam::scale] == rawValue(ScaleKind::pentatonic) ? 5 : 12;
    }
    if (c.mode == SensorMode::touch) {
        touchRuler(c, frame);
    } else {
        tiltRuler(c, frame, config);
    }
}

} // namespace

namespace NoteRulerLayout {

// With 5 steps over 30 semitones, 2.5 octaves give 12.5, truncated to 12. Over 6 semitones, the
// one-octave floor gives 5.
int intervals(const NoteRulerValues& values) {
    if (values.steps < 1) {
        return 0;
    }
    // Octaves over the range as a real number: 30 semitones are 2.5 octaves.
    const double octaves = std::max((values.high - values.low) / 12.0, 1.0);
    const int n = static_cast<int>(values.steps * octaves);
    // A single step per octave over one octave gives 1. That still yields two ticks, one at each
    // end.
    return n >= 2 ? n : 1;
}

// With 4 intervals over a width of 100, the edges are 0, 25, 50, 75 and 100.
std::vector<double> ticks(const NoteRulerValues& values, double width) {
    const int m = intervals(values);
    std::vector<double> edges;
    if (m == 0) {
        return edges;
    }
    edges.reserve(static_cast<std::size_t>(m) + 1);
    for (int i = 0; i <= m; ++i) {
        edges.push_back(width * i / m);
    }
    return edges;
}

// Shifts left by half the diameter so the dot is centred on position times width.
double dotLeft(double position, double width) {
    return position * width - dotDiameter / 2;
}

} // namespace NoteRulerLayout

// The header is set before any early return, so even the no-data card names the mode.
PlayingNowContent PlayingNowContent::make(const std::optional<TelemetryFrame>& frame,
                                          const DeviceConfig& config) {
    PlayingNowContent c;
    c.mode = SensorModes::ofValue(config[VeltoParam::mode]);
    c.header = {symbol(c.mode), std::string(name(c.mode))};
    // Touch mode plays from the strip, whatever the motion sensor says.
    if (!frame || (c.mode != SensorMode::touch && !frame->imuValid())) {
        return c;
    }
    if (c.mode == SensorMode::tiltStrike) {
        strikeBody(c, *frame, config);
    } else {
        rulerBody(c, *frame, config);
    }
    return c;
}

} // namespace veltoria
