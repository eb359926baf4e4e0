#pragma once

#include "kit/instrument/vec3.h"

namespace veltoria {

class InstrumentRunner;

/// A synthetic motion feed that plays the app instrument without a board: a board tilted 12°
/// and turning steadily about its up direction, pushed every 0.6 s in a new compass direction
/// with one of four strengths, each push followed by a decaying wobble and a rest.
///
/// Owned by the central model; main thread only.
class InstrumentDemo {
public:
    /// Seconds between two samples: the feed runs at 100 samples a second of host time.
    static constexpr double sampleInterval = 0.01;
    /// Seconds from one push to the next.
    static constexpr double cycle = 0.6;

    /// What the board's sensors read at one moment.
    struct Sample {
        Vec3 accel; ///< g
        Vec3 gyro;  ///< degrees per second
    };

    /// A feed whose next sample is at host time `t` and whose first push falls just after
    /// `start`, at the nominal `rate`, reporting `taps` as the board's tap counter throughout.
    InstrumentDemo(double t, double start, double rate, int taps)
        : t_(t), start_(start), rate_(rate), taps_(taps) {}

    /// Host seconds of the next sample.
    double t() const { return t_; }
    /// Host seconds at which the pushes begin.
    double start() const { return start_; }
    double rate() const { return rate_; }
    int taps() const { return taps_; }

    /// The reading `d` seconds after `start`: at rest (also before the start), during the
    /// first 20 ms of a cycle a push, then up to 0.3 s into the cycle a wobble. Pure.
    static Sample sample(double d);

    /// Hands `runner` every sample due before `until`, 10 ms apart, each with its own time as
    /// both device and host time; nothing when none is due.
    void step(double until, InstrumentRunner& runner);

private:
    double t_;
    double start_;
    double rate_;
    int taps_;
};

} // namespace veltoria
