#include "kit/instrument/instrument_demo.h"

#include "kit/instrument/instrument_runner.h"

#include <cmath>
#include <numbers>

namespace veltoria {
namespace {

// Gravity with the board tilted 12° about its X axis: (0, sin 12°, cos 12°).
constexpr double tiltSin = 0.20791169081775931;
constexpr double tiltCos = 0.9781476007338057;
// A steady turn of 40 °/s about that up direction.
constexpr Vec3 turning{0, 8.316467632710372, 39.12590402935223};

constexpr double pushLength = 0.02;
constexpr double wobbleEnd = 0.3;

} // namespace

InstrumentDemo::Sample InstrumentDemo::sample(double d) {
    const Vec3 rest{0, tiltSin, tiltCos};
    if (!(d > 0)) {
        return {rest, turning};
    }
    const double k = std::floor(d / cycle);
    const double g = d - cycle * k;
    const auto cycleNumber = static_cast<long long>(k);
    if (g < pushLength) {
        // A push in the plane at right angles to gravity: four strengths, once round the compass
        // every eight pushes.
        const double l = 1 + 0.6 * static_cast<double>(cycleNumber % 4);
        const double theta = static_cast<double>(cycleNumber % 8) * 45 * std::numbers::pi / 180;
        return {{l * std::cos(theta), tiltSin - tiltCos * l * std::sin(theta),
                 tiltCos + tiltSin * l * std::sin(theta)},
                turning};
    }
    if (g < wobbleEnd) {
        const double m = 0.35 * std::exp(-12 * g);
        return {{m * std::cos(40 * d), tiltSin + m * std::sin(40 * d), tiltCos}, turning};
    }
    return {rest, turning};
}

void InstrumentDemo::step(double until, InstrumentRunner& runner) {
    while (t_ < until) {
        const Sample s = sample(t_ - start_);
        runner.process(t_, s.accel, s.gyro, taps_, t_);
        t_ += sampleInterval;
    }
}

} // namespace veltoria
