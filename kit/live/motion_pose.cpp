/*
 * Reads the board's pose and the state of its motion data from a frame, and turns them into the
 * Overview page's words and drawing geometry. projection tilts the board picture in perspective.
 * LevelMarks::of picks the bubble level's marks from the sound's mode and settings.
 * BubbleLevelLayout::make lays out the disc once per size, and bubble then moves on the same
 * centre and scale.
 */
#include "kit/live/motion_pose.h"

#include "kit/base/format.h"
#include "kit/sound/sensor_mode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace veltoria {

namespace {

// Beyond this many degrees either way the board counts as leaning that way.
constexpr double leanLimit = 10;
// Rolled further than this either way, the board lies upside down.
constexpr double upsideDownRoll = 120;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

} // namespace

Pose Pose::of(const TelemetryFrame& frame) {
    return {frame.pitch(), frame.roll(), frame.touchPosition()};
}

MotionData motionData(const std::optional<TelemetryFrame>& frame) {
    if (!frame) {
        return MotionData::none;
    }
    // A frame whose motion sensor is not valid yields notReady rather than none.
    return frame->imuValid() ? MotionData::valid : MotionData::notReady;
}

std::string_view motionDataText(MotionData data) {
    switch (data) {
    case MotionData::none:
        return "No sensor data yet.";
    case MotionData::notReady:
        return "Motion sensor not ready.";
    case MotionData::valid:
        break;
    }
    return {};
}

namespace PoseTexts {

std::string sentence(double pitch, double roll) {
    // The level test comes first, then upside down, which wins over any lean.
    if (std::abs(pitch) < leanLimit && std::abs(roll) < leanLimit) {
        return "Lying flat (level).";
    }
    if (std::abs(roll) > upsideDownRoll) {
        return "Upside down.";
    }
    std::string parts;
    if (std::abs(pitch) >= leanLimit) {
        parts = pitch > 0 ? "tilted forward" : "tilted back";
    }
    // Pitch is named before roll: pitch −15 and roll 20 give "Tilted back, rolled right."
    if (std::abs(roll) >= leanLimit) {
        parts += parts.empty() ? "" : ", ";
        parts += roll > 0 ? "rolled right" : "rolled left";
    }
    if (!parts.empty()) {
        parts[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[0])));
    }
    return parts + ". No heading: the board has no compass.";
}

std::string tilt(double pitch) {
    return cformat("Tilt %+.0f\u00B0", pitch);
}

std::string roll(double roll) {
    return cformat("Roll %+.0f\u00B0", roll);
}

std::string boardLabel(double pitch, double roll) {
    return cformat("Tilt %.0f degrees, roll %.0f degrees", pitch, roll);
}

} // namespace PoseTexts

double BoardPoseGeometry::fingerOffset(double touch) {
    // On the 150-point strip, touch 0 gives −75, 0.5 gives 0 and 1 gives +75.
    return (touch - 0.5) * stripWidth;
}

BoardPoseGeometry::Projection::Point BoardPoseGeometry::Projection::map(double x, double y) const {
    // w equals 1 − z/d for the point's depth z toward the eye, so points tipped away get w > 1 and
    // draw smaller.
    const double w = m13 * x + m23 * y + m33;
    return {(m11 * x + m21 * y + m31) / w, (m12 * x + m22 * y + m32) / w};
}

BoardPoseGeometry::Projection BoardPoseGeometry::projection(double pitch, double roll) {
    // A board point (x, y, 0), z toward the eye: the pitch turns it to (x, y cos p, y sin p),
    // the roll then to (x cos r + z sin r, y', z cos r − x sin r). The eye at distance d
    // scales each point by d / (d − z).
    const double sinP = std::sin(radians(pitch));
    const double cosP = std::cos(radians(pitch));
    const double sinR = std::sin(radians(roll));
    const double cosR = std::cos(radians(roll));
    // With perspective 0.5, the eye stands at 2 × 190 = 380 points.
    const double d = std::max(boardWidth, boardHeight) / perspective;
    Projection p;
    // m12 stays 0 because the roll leaves y unchanged. m31 and m32 stay 0 because the board's
    // centre does not move.
    p.m11 = cosR;
    p.m21 = sinP * sinR;
    p.m22 = cosP;
    p.m13 = sinR / d;
    p.m23 = -sinP * cosR / d;
    return p;
}

LevelMarks LevelMarks::of(const DeviceConfig& config) {
    LevelMarks marks;
    marks.span = config[VeltoParam::tiltSpanDeg];
    const auto mode = SensorModes::fromRaw(config[VeltoParam::mode]);
    // The same gate setting serves both marks: as the band's start in the tilt modes, and as the
    // octave switch in tilt plus strike.
    const double gate = config[VeltoParam::gateDeg];
    if (mode == SensorMode::tiltNotes || mode == SensorMode::theremin) {
        marks.gate = gate;
    }
    if (mode == SensorMode::tiltStrike && config[VeltoParam::registerTilt] == 1) {
        marks.octaveLines = gate;
    }
    return marks;
}

BubbleLevelLayout BubbleLevelLayout::make(const LevelMarks& marks, double width, double height) {
    BubbleLevelLayout l;
    l.centre = {width / 2, height / 2};
    // A 200 × 160 area gives radius 74 and scale 74 / 90 ≈ 0.82 points per degree.
    l.radius = std::min(width, height) / 2 - inset;
    l.scale = l.radius / 90;
    const double cx = l.centre.x;
    const double cy = l.centre.y;
    const double k = l.scale;
    const double r = l.radius;
    l.rings = {30 * k, 60 * k};
    l.cross = {Line{{cx - r, cy}, {cx + r, cy}}, Line{{cx, cy - r}, {cx, cy + r}}};
    if (marks.gate) {
        const double gate = *marks.gate;
        // Gate 20, span 45 and k 1 give a 90 × 70 band centred 55 above the centre, with its edge
        // 20 above. The max stops a gate above 90 from giving a negative height.
        const double bandWidth = 2 * marks.span * k;
        const double bandHeight = std::max((90 - gate) * k, 0.0);
        const double middle = cy - (gate + (90 - gate) / 2) * k;
        const double edgeY = cy - gate * k;
        l.band = Band{cx - bandWidth / 2, middle - bandHeight / 2, bandWidth, bandHeight,
                      Line{{cx - marks.span * k, edgeY}, {cx + marks.span * k, edgeY}}};
    }
    if (marks.octaveLines) {
        // +octaveLines comes first, so the upper line precedes the lower one. Each label sits
        // labelGap outside its line.
        for (const double d : {*marks.octaveLines, -*marks.octaveLines}) {
            const double y = cy - d * k;
            const bool up = d > 0;
            l.octaves.push_back({Line{{cx - r, y}, {cx + r, y}},
                                 up ? "octave up" : "octave down",
                                 {cx, up ? y - labelGap : y + labelGap}});
        }
    }
    return l;
}

BubbleLevelLayout::Point BubbleLevelLayout::bubble(double pitch, double roll) const {
    // Roll moves the bubble right and pitch moves it up. Clamping keeps each coordinate within the
    // radius.
    return {centre.x + std::clamp(roll, -90.0, 90.0) * scale,
            centre.y - std::clamp(pitch, -90.0, 90.0) * scale};
}

std::string BubbleLevelLayout::accessibilityLabel(double pitch, double roll) {
    return cformat("Level: roll %.0f, tilt %.0f", roll, pitch);
}

} // namespace veltoria
