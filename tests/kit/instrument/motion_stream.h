#pragma once

#include "kit/instrument/vec3.h"

#include <cmath>
#include <numbers>

namespace veltoria::test {

/// A board tilted by `tiltDegrees` about its X axis, held still: the direction of gravity (as
/// the accelerometer reads it at rest) and the horizontal north and east the strike detector
/// builds for the default up axis +Z, north being +X.
struct TiltedBoard {
    explicit TiltedBoard(double tiltDegrees = 0) {
        const double t = tiltDegrees * std::numbers::pi / 180;
        gravity = {0, std::sin(t), std::cos(t)};
        east = {0, -std::cos(t), std::sin(t)};
    }

    /// The accelerometer's reading for a push of `g` toward `angle` degrees clockwise from
    /// north, lying in the horizontal plane.
    Vec3 push(double angle, double g) const {
        const double a = angle * std::numbers::pi / 180;
        return gravity + (north * std::cos(a) + east * std::sin(a)) * g;
    }

    Vec3 gravity;
    Vec3 north{1, 0, 0};
    Vec3 east;
};

} // namespace veltoria::test
