/*
 * Works out the strike compass's geometry and marker text, and the taps-and-strikes sentence, from
 * a sound's configuration. `make` centres a ring in the given area and places the six markers on
 * fixed bearings. It marks each one lit, active or inactive from the last hit's age and the
 * sound's active directions, using `label` and `age` as its pieces. Tilt-strike mode changes both
 * the labels, which then name chord tones, and the sentence.
 */
#include "kit/live/strike_compass_layout.h"

#include "kit/link/note_name.h"
#include "kit/link/velto_protocol.h"
#include "kit/sound/sensor_mode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace veltoria {

namespace {

struct Bearing {
    double angle;    ///< degrees clockwise from north
    double distance; ///< in radii
};

// Indexed by raw value. The diagonals stand 0.72 r across and 0.72 r up or down.
constexpr double diagonal = 0.72 * std::numbers::sqrt2;
// Each entry's position is the direction's raw value, which `make` uses to pick both the bearing
// and the marker slot.
constexpr std::array<Bearing, 6> bearings = {{
    {180, 1},        // down
    {0, 1},          // up
    {270, 1},        // left
    {90, 1},         // right
    {45, diagonal},  // forward
    {225, diagonal}, // back
}};

bool tiltStrike(const DeviceConfig& config) {
    return SensorModes::ofValue(config[VeltoParam::mode]) == SensorMode::tiltStrike;
}

} // namespace

// Angle 0 points up the screen: with centre (50, 50), angle 90 and distance 10 give (60, 50),
// while angle 180 gives (50, 60).
CompassPoint CompassPoint::at(double cx, double cy, double angle, double distance) {
    const double theta = angle * std::numbers::pi / 180;
    return {cx + distance * std::sin(theta), cy - distance * std::cos(theta)};
}

double StrikeCompassLayout::age(const std::optional<CompassHit>& hit, double now) {
    return hit ? std::max(now - hit->time, 0.0) : std::numeric_limits<double>::infinity();
}

std::string StrikeCompassLayout::label(StrikeDirection direction, const DeviceConfig& config,
                                       bool active) {
    std::string text(name(direction));
    if (!active) {
        return text;
    }
    if (tiltStrike(config)) {
        return text + " " + std::string(chordTone(direction));
    }
    // A note outside 0…127 is pinned to the nearest end before naming, so -3 is named as note 0.
    const int note = std::clamp(config[param(direction)], 0, 127);
    return text + " " + NoteName::name(static_cast<std::uint8_t>(note));
}

StrikeCompassLayout StrikeCompassLayout::make(const DeviceConfig& config,
                                              const std::optional<CompassHit>& hit, double now,
                                              double width, double height) {
    StrikeCompassLayout l;
    l.centre = {width / 2, height / 2};
    // The ring fits the shorter side less the inset: a 200 by 150 area gives r = 75 − 22 = 53.
    l.radius = std::min(width, height) / 2 - inset;
    const double age = StrikeCompassLayout::age(hit, now);
    const bool recent = age < recentFor;
    // `recent` implies there is a hit, since without one the age is infinite. A hit 0.75 s old
    // with no direction lights the disc at 1 − 0.75/1.5 = 0.5.
    if (recent && !hit->direction) {
        l.discLight = std::max(1 - age / recentFor, 0.0);
    }
    l.centreLabel =
        hit ? NoteName::name(static_cast<std::uint8_t>(std::clamp(hit->note, 0, 127))) : "\u2013";

    const auto active = StrikeDirections::active(config[VeltoParam::strikeDirections]);
    for (const StrikeDirection d : StrikeDirections::allCases) {
        const bool isActive = std::find(active.begin(), active.end(), d) != active.end();
        const Bearing bearing = bearings[static_cast<std::size_t>(rawValue(d))];
        Marker& marker = l.markers[static_cast<std::size_t>(rawValue(d))];
        marker.direction = d;
        marker.centre =
            CompassPoint::at(l.centre.x, l.centre.y, bearing.angle, bearing.distance * l.radius);
        marker.symbol = symbol(d);
        marker.label = label(d, config, isActive);
        // A hit without a direction matches no marker. Lit takes precedence over inactive, so a
        // strike reported in a direction that is switched off still lights that marker.
        if (recent && hit->direction == d) {
            marker.state = MarkerState::lit;
        } else {
            marker.state = isActive ? MarkerState::active : MarkerState::inactive;
        }
    }
    return l;
}

// The checks run in order, so tilt-strike sounds never reach the taps-off or firmware sentences,
// and the firmware note appears only when taps are on and some direction is set.
StrikeSentence StrikeSentence::make(const DeviceConfig& config, bool directionsUnsupported) {
    const int directions = config[VeltoParam::strikeDirections];
    if (tiltStrike(config)) {
        if (config[VeltoParam::strikeVoicing] == 1 && directions > 0) {
            return {"Strikes play the note chosen by roll; the direction adds a chord tone: up = "
                    "octave, left = third, right = fifth."};
        }
        return {"Every strike plays the note chosen by roll."};
    }
    if (config[VeltoParam::percussionEnabled] == 0) {
        return {"Taps are off in this sound. Choose Tap drum or Drum strikes, or turn on taps in "
                "the editor (section 4)."};
    }
    if (directions == 0) {
        const int note = std::clamp(config[VeltoParam::percussionNote], 0, 127);
        return {"Every tap plays " + NoteName::name(static_cast<std::uint8_t>(note)) +
                ". Turn on strike directions (editor section 4) to give each direction its own "
                "note."};
    }
    if (directionsUnsupported) {
        return {std::string("Strike directions need firmware ") +
                    VeltoProtocol::strikesMinimumFirmware + ".",
                true};
    }
    return {"The arrow shows the direction of the last strike, read from the note Veltoria sent. "
            "A strike that wasn't clearly one way plays the \u201Cunclear\u201D note and lights "
            "the centre."};
}

} // namespace veltoria
