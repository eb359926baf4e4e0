/*
 * Maps roll to note zones and pitch to octave shifts for tilt-plus-strike mode, with the settings
 * read once from a `DeviceConfig`. Roll is divided by the span, held to -1 to 1 and, with the
 * quadratic curve, square-rooted, then scaled to 0 to `zoneCount`. `edge` undoes that curve to
 * give the roll where a zone begins. `note` adds a zone, a direction's chord-tone shift and an
 * octave shift, then clamps the result to the MIDI range.
 */
#include "kit/sound/tilt_strike.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltoria {

namespace {

// Zone counting stops here: a scale degree beyond the whole MIDI range is never played.
constexpr int maxZones = 128;

// Counts scale degrees while their offset stays within the range, stopping at 128. The result is
// never below 1, so `position` and `zone` always have at least one zone to land in.
int zonesWithin(ScaleKind scale, int rangeSemitones) {
    int count = 0;
    while (count < maxZones && offset(scale, count) <= rangeSemitones) {
        ++count;
    }
    return std::max(count, 1);
}

} // namespace

TiltStrike::TiltStrike(const DeviceConfig& config)
    : scale(ScaleKinds::ofValue(config[VeltoParam::scale])), base(config[VeltoParam::baseNote]),
      zoneCount(zonesWithin(scale, config[VeltoParam::rangeSemitones])),
      span(config[VeltoParam::tiltSpanDeg]), quadratic(config[VeltoParam::zoneCurve] == 1),
      gate(config[VeltoParam::gateDeg]), registerTilt(config[VeltoParam::registerTilt] == 1) {
}

// NaN is caught by the first test and counts as fully right. With span 45, four zones and the
// quadratic curve, a roll of 11.25 gives x 0.25, then 0.5, then position 3, which is zone 3. The
// linear curve gives position 2.5, which is zone 2.
double TiltStrike::curved(double roll) const {
    const double x = roll / span;
    if (x >= 1 || std::isnan(x)) {
        return 1;
    }
    if (x < -1) {
        return -1;
    }
    if (!quadratic) {
        return x;
    }
    return x < 0 ? -std::sqrt(-x) : std::sqrt(x);
}

double TiltStrike::position(double roll) const {
    return zoneCount * (curved(roll) + 1) / 2;
}

int TiltStrike::zone(double roll) const {
    const int i = static_cast<int>(position(roll)); // within 0 ... zoneCount, so it fits
    return std::clamp(i, 0, zoneCount - 1);
}

// Squaring with the sign kept undoes the square root in `curved`. With four zones and span 45, i =
// 3 gives x 0.5, then 0.25, then a roll of 11.25, which is the same edge as in the example above.
double TiltStrike::edge(int i) const {
    const double x = static_cast<double>(i) / zoneCount * 2 - 1;
    return (quadratic ? x * std::abs(x) : x) * span;
}

int TiltStrike::octave(double pitch) const {
    if (!registerTilt) {
        return 0;
    }
    if (pitch >= gate) {
        return 1;
    }
    return pitch <= -gate ? -1 : 0;
}

int TiltStrike::note(int zoneIndex, int octaveShift, std::optional<StrikeDirection> direction,
                     bool voicing) const {
    const int n = static_cast<int>(degrees(scale).size());
    int shift = 0;
    if (voicing && direction) {
        switch (*direction) {
        case StrikeDirection::down:
            shift = 0;
            break;
        case StrikeDirection::up:
            // Up and back move by the scale's number of degrees, which is one octave in that
            // scale.
            shift = n;
            break;
        case StrikeDirection::left:
            shift = steps(scale, 4); // a third
            break;
        case StrikeDirection::right:
            shift = steps(scale, 7); // a fifth
            break;
        case StrikeDirection::forward:
            shift = steps(scale, 2); // a second
            break;
        case StrikeDirection::back:
            shift = -n;
            break;
        }
    }
    // Wide arithmetic: callers may pass any zone or octave, and the result is clamped anyway.
    const long long degree = static_cast<long long>(zoneIndex) + shift;
    // The degree is held to int range before `offset` takes an int; a huge zone plus a shift could
    // otherwise overflow.
    const long long held = std::clamp<long long>(degree, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max());
    const long long note =
        base + offset(scale, static_cast<int>(held)) + 12LL * static_cast<long long>(octaveShift);
    return static_cast<int>(std::clamp<long long>(note, 0, 127));
}

} // namespace veltoria
