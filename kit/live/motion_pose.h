#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_frame.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// How the board is held, as the Overview page reads it from a frame. Pure; any thread.
struct Pose {
    double pitch = 0;            ///< degrees, positive tilted forward
    double roll = 0;             ///< degrees, positive rolled right
    std::optional<double> touch; ///< 0 to 1 along the strip while touched

    static Pose of(const TelemetryFrame& frame);

    bool operator==(const Pose&) const = default;
};

/// Whether the motion cards can draw a frame, and what they say when they cannot.
enum class MotionData {
    none,     ///< no frame yet
    notReady, ///< the frame says the motion sensor delivers no valid data
    valid,
};

MotionData motionData(const std::optional<TelemetryFrame>& frame);
/// "No sensor data yet." or "Motion sensor not ready."; empty for valid data.
std::string_view motionDataText(MotionData data);

/// The texts of the "How it's held" card. Pure; any thread.
namespace PoseTexts {

/// "Lying flat (level).", "Upside down." or the directions the board leans, such as "Tilted
/// forward, rolled left. No heading: the board has no compass."
std::string sentence(double pitch, double roll);
/// "Tilt +12°".
std::string tilt(double pitch);
/// "Roll -4°".
std::string roll(double roll);
/// What the board picture reads to assistive technology: "Tilt 12 degrees, roll -4 degrees".
std::string boardLabel(double pitch, double roll);

} // namespace PoseTexts

/// The board picture's measures, in points, and how its pose turns it: the board turned first
/// by the pitch about the horizontal axis (forward tips the top edge away), then by the roll
/// about the vertical axis (right tips the right edge away), seen in perspective. Pure; any
/// thread.
struct BoardPoseGeometry {
    static constexpr double boardWidth = 190;
    static constexpr double boardHeight = 96;
    static constexpr double bodyRadius = 14;
    static constexpr double stripWidth = 150;
    static constexpr double stripHeight = 18;
    static constexpr double stripRadius = 6;
    static constexpr double fingerDiameter = 16;
    /// The forward arrow's centre above the board's centre.
    static constexpr double markAbove = 34;
    static constexpr double shadowWidth = 190;
    static constexpr double shadowHeight = 26;
    /// The shadow's centre below the picture's centre.
    static constexpr double shadowDrop = 70;
    static constexpr double shadowBlur = 4;
    /// The eye's distance is the board's larger side divided by this.
    static constexpr double perspective = 0.5;

    /// The finger's centre, sideways from the strip's centre: 0 at the strip's left end, 1 at
    /// its right end.
    static double fingerOffset(double touch);

    /// A plane projective map: (x, y) goes to ((m11 x + m21 y + m31) / w, (m12 x + m22 y + m32)
    /// / w) with w = m13 x + m23 y + m33, the order a 2D graphics transform takes.
    struct Projection {
        double m11 = 1, m12 = 0, m13 = 0;
        double m21 = 0, m22 = 1, m23 = 0;
        double m31 = 0, m32 = 0, m33 = 1;

        struct Point {
            double x = 0;
            double y = 0;
        };
        Point map(double x, double y) const;
    };

    /// Where a point of the flat board, relative to its centre, appears in the turned picture,
    /// relative to the same centre. Angles in degrees.
    static Projection projection(double pitch, double roll);
};

/// Which marks the bubble level draws for a sound: the band where the tilt modes sound, and
/// the octave lines of tilt plus strike. Pure; any thread.
struct LevelMarks {
    std::optional<double> gate;        ///< degrees of pitch from which the tilt modes sound
    double span = 45;                  ///< half the roll range of the tilt modes, degrees
    std::optional<double> octaveLines; ///< degrees of pitch of the octave switch

    /// The marks of `config`: the band in tilt notes and theremin, the octave lines in tilt plus
    /// strike with the register tilt on; a mode value that names no mode has neither.
    static LevelMarks of(const DeviceConfig& config);

    bool operator==(const LevelMarks&) const = default;
};

/// Where the bubble level draws its disc, rings, cross, marks and bubble in a `width` by
/// `height` area: the disc's edge stands for 90°, screen y grows downwards and a positive
/// pitch moves things up. Pure; any thread.
struct BubbleLevelLayout {
    static constexpr double inset = 6;           ///< between the disc and the area's edge
    static constexpr double bubbleDiameter = 22; ///< points
    static constexpr double labelGap = 8;        ///< an octave label's centre from its line

    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Line {
        Point from;
        Point to;
        bool operator==(const Line&) const = default;
    };
    /// The band where notes sound, as a rectangle (clipped to the disc when drawn) with its
    /// dashed lower edge.
    struct Band {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        Line edge;
        bool operator==(const Band&) const = default;
    };
    struct OctaveLine {
        Line line;
        std::string label; ///< "octave up" or "octave down"
        Point labelCentre;
        bool operator==(const OctaveLine&) const = default;
    };

    Point centre;
    double radius = 0;               ///< R, the disc's
    double scale = 0;                ///< k, points per degree
    std::array<double, 2> rings{};   ///< the 30° and 60° rings' radii
    std::array<Line, 2> cross{};     ///< the horizontal, then the vertical diameter
    std::optional<Band> band;        ///< only with a gate
    std::vector<OctaveLine> octaves; ///< none, or the line above then the one below

    bool operator==(const BubbleLevelLayout&) const = default;

    /// Everything but the bubble, which moves with the pose.
    static BubbleLevelLayout make(const LevelMarks& marks, double width, double height);
    /// The bubble's centre: the pose held to ±90° on either axis.
    Point bubble(double pitch, double roll) const;
    /// "Level: roll -4, tilt 12".
    static std::string accessibilityLabel(double pitch, double roll);
};

} // namespace veltoria
