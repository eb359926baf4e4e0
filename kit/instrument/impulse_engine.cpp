/*
 * Turns a stream of motion samples into handpan strikes. process sends each sample through a fixed
 * order of steps: updateGravity turns and smooths the gravity estimate, frame builds a north/east
 * compass frame at right angles to it, candidate scores the sample's push or gyroscope swing,
 * remember keeps it among the last four, and updateReadout refreshes the live display. After that,
 * detect or else tapStrike may fire. Detection is a small state machine over armed_, window_ and
 * refractoryUntil_. An armed engine opens a window on a strength of at least 1 and keeps its
 * strongest sample for the debounce time. It then fires and disarms, and it re-arms only once the
 * strength falls below rearmRatio after the refractory time.
 */
#include "kit/instrument/impulse_engine.h"

#include "kit/instrument/compass_sector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

namespace veltoria {
namespace {

// Longest time step the integration takes; a longer gap counts as a gap.
constexpr double maxStep = 0.25;
// The tap counter's modulus (14 bits) and the largest jump still read as new taps.
constexpr long long tapModulus = 16384;
// A larger modular difference is ignored instead of played; for example, a counter that stepped
// back by one reads as 16383.
constexpr long long maxNewTaps = 63;
// A recent candidate weaker than this gives a tap strike no direction: it plays the ding.
constexpr double tapDirectionStrength = 0.35;

constexpr double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// Truncating toward zero keeps the leftover's sign equal to roll's: a roll of −400 gives −1 turn
// and −40 degrees.
ImpulseReadout::RollTurns ImpulseReadout::rollTurns() const {
    double turns = std::trunc(roll / 360.0);
    if (std::isnan(turns)) {
        turns = 0; // clamping passes NaN through, and NaN has no integer value
    }
    // Converting a double outside int's range is undefined, so huge rolls are capped here and the
    // leftover degrees grow instead.
    turns = std::clamp(turns, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return {static_cast<int>(turns), roll - 360.0 * turns};
}

// Both times start at minus infinity, so the first sample is past any refractory end and the tap
// check's gap since the last strike is infinite.
ImpulseEngine::ImpulseEngine(const ImpulseSettings& settings)
    : settings_(settings), refractoryUntil_(-std::numeric_limits<double>::infinity()),
      lastStrikeTime_(-std::numeric_limits<double>::infinity()) {
}

void ImpulseEngine::setSettings(const ImpulseSettings& settings) {
    const bool newUp = !(settings.up == settings_.up);
    settings_ = settings;
    if (newUp) {
        // The roll is integrated about the up axis, so a new axis starts it again from zero.
        readout_.roll = 0;
    }
}

std::optional<InstrumentStrike> ImpulseEngine::process(double time, const Vec3& accel,
                                                       const Vec3& gyro, std::optional<int> taps) {
    // The first sample counts as after a gap, and so does any step back or any step longer than
    // maxStep. dt is capped at maxStep and is 0 unless time advances: a 1 s jump integrates as
    // 0.25 s, and a step back integrates nothing.
    double dt = 0;
    bool afterGap = true;
    if (lastTime_) {
        const double step = time - *lastTime_;
        dt = time > *lastTime_ ? std::min(step, maxStep) : 0;
        afterGap = step > maxStep || time < *lastTime_;
    }
    lastTime_ = time;

    // Until a gravity estimate exists nothing else can run, but the rate and tap counter are still
    // recorded so that later samples compare against them.
    if (!updateGravity(accel, gyro, dt)) {
        lastGyro_ = gyro;
        lastTaps_ = taps;
        return std::nullopt;
    }
    const Frame f = frame();
    const Candidate c = candidate(time, f, accel, gyro, afterGap);
    // This is stored only after candidate, because the swing uses the change from the previous
    // sample's rate.
    lastGyro_ = gyro;
    remember(c);
    updateReadout(f, c, gyro, dt);

    // A motion strike takes precedence; the tap counter is consulted only when detect fires
    // nothing.
    std::optional<InstrumentStrike> strike = detect(time, c);
    if (!strike) {
        strike = tapStrike(time, taps);
    }
    lastTaps_ = taps;
    readout_.armed = armed_ && !window_ && time >= refractoryUntil_;
    return strike;
}

bool ImpulseEngine::updateGravity(const Vec3& accel, const Vec3& gyro, double dt) {
    const double m = accel.length();
    if (!gravity_) {
        // Only a sample near 1 g can tell where down is.
        if (std::abs(m - 1) >= 0.3) {
            readout_.gravityValid = false;
            return false;
        }
        gravity_ = accel.normalized();
    } else {
        Vec3 g = *gravity_;
        if (dt > 0) {
            // First-order rotation of the estimate by the body rate (degrees per second turned
            // into radians) over dt.
            g = g - (gyro * radians(1)).cross(g) * dt;
        }
        // While a strike window is open the push would drag the estimate; the gyroscope alone
        // carries it then.
        if (!window_ && std::abs(m - 1) < 0.2 && dt > 0) {
            // This is a low-pass blend toward the measured acceleration: dt 0.01 s with the
            // default 0.4 s gives alpha 0.025. The guard keeps a zero or negative time constant
            // from dividing by zero, and the cap at 1 never overshoots.
            const double alpha = std::min(dt / std::max(settings_.gravityTimeConstant, 0.001), 1.0);
            g = g + (accel - g) * alpha;
        }
        // Renormalising keeps the estimate a unit vector despite the first-order turn and the
        // blend.
        gravity_ = g.normalized();
    }
    readout_.gravityValid = true;
    return true;
}

ImpulseEngine::Frame ImpulseEngine::frame() {
    Frame f;
    f.g = *gravity_;
    f.u = settings_.up.vector();
    const double c = f.g.dot(f.u);
    f.tiltFromUp = degrees(std::acos(std::clamp(c, -1.0, 1.0)));
    // The 80°/100° hysteresis keeps the flag from flickering near 90°, where it keeps whatever it
    // had.
    if (upsideDown_ && f.tiltFromUp < 80) {
        upsideDown_ = false;
    } else if (!upsideDown_ && f.tiltFromUp > 100) {
        upsideDown_ = true;
    }
    f.flipped = upsideDown_;
    // When upside down, a tilt of 170° from up counts as 10°.
    f.tilt = f.flipped ? 180 - f.tiltFromUp : f.tiltFromUp;

    const Vec3 forward = settings_.up.forward();
    // The forward axis projected onto the horizontal plane gives the north reference.
    Vec3 n = forward - f.g * forward.dot(f.g);
    if (n.length() < 0.2) {
        // The forward axis points nearly straight up or down: use the up axis's lean instead.
        n = (f.flipped ? f.u : -f.u) - f.g * c;
    }
    const Vec3 nh = n.normalized();
    // nh, e and g are mutually perpendicular, so any rotation of nh within the horizontal plane
    // stays horizontal.
    const Vec3 e = nh.cross(f.g).normalized();
    // Only the low three bits count: an offset of 10 turns north by 90°, and −1 turns it by 315°.
    const double theta = radians((settings_.northOffset & 7) * 45.0);
    f.north = nh * std::cos(theta) + e * std::sin(theta);
    f.east = f.north.cross(f.g).normalized();
    return f;
}

ImpulseEngine::Candidate ImpulseEngine::candidate(double time, const Frame& f, const Vec3& accel,
                                                  const Vec3& gyro, bool afterGap) const {
    // The acceleration minus the unit gravity estimate is the player's push in g.
    const Vec3 d = accel - f.g;
    const double pe = d.dot(f.east);
    const double pn = d.dot(f.north);
    const double h = std::hypot(pe, pn);
    // With the default 0.6 g threshold, a horizontal push of 0.9 g has strength 1.5.
    double push = h / std::max(settings_.accelThreshold, 0.001);
    // A mostly vertical push is rejected: a vertical 2.5 g against a horizontal 1 g at ratio 2
    // scores 0.
    if (h > 0 && std::abs(d.dot(f.g)) > settings_.verticalRejection * h) {
        push = 0;
    }

    double se = 0;
    double sn = 0;
    double swing = 0;
    // The swing needs a previous rate with no gap in between; otherwise it stays 0 and the push
    // decides.
    if (settings_.mounting != Mounting::free && lastGyro_ && !afterGap) {
        const Vec3 k = settings_.mounting == Mounting::stick ? f.g : -f.g;
        const Vec3 s = (gyro - *lastGyro_).cross(k);
        se = s.dot(f.east);
        sn = s.dot(f.north);
        swing = std::hypot(se, sn) / std::max(settings_.swingThreshold, 0.001);
    }

    // The push wins ties, so a free board always goes by its push.
    if (push >= swing) {
        // This rescales the east/north direction so that its length equals the strength; the floor
        // only avoids 0/0, since the push is 0 whenever h is.
        const double scale = push / std::max(h, 1e-9);
        return {time, pe * scale, pn * scale, push, f.tilt, f.flipped};
    }
    const double scale = swing / std::max(std::hypot(se, sn), 1e-9);
    return {time, se * scale, sn * scale, swing, f.tilt, f.flipped};
}

void ImpulseEngine::remember(const Candidate& c) {
    // Once all four slots are full, the oldest entry is dropped so the array stays oldest first.
    if (recentCount_ == recent_.size()) {
        std::move(recent_.begin() + 1, recent_.end(), recent_.begin());
        --recentCount_;
    }
    recent_[recentCount_++] = c;
}

void ImpulseEngine::updateReadout(const Frame& f, const Candidate& c, const Vec3& gyro, double dt) {
    if (dt > 0) {
        const double rate = gyro.dot(f.u);
        // Rates at or below the deadband are treated as drift: 1.0 °/s against the default 1.5
        // adds nothing.
        if (std::abs(rate) > settings_.rollDeadband) {
            readout_.roll += rate * dt;
        }
    }
    // The horizontal part of the up axis (of its reverse while upside down).
    const Vec3 up = f.flipped ? -f.u : f.u;
    const Vec3 lean = up - f.g * f.g.dot(up);
    readout_.tiltHeading =
        lean.length() > 1e-6 ? degrees(std::atan2(lean.dot(f.east), lean.dot(f.north))) : 0;
    readout_.push = {c.east, c.north};
    readout_.strength = c.strength;
    readout_.tiltFromUp = f.tiltFromUp;
    readout_.tilt = f.tilt;
    readout_.upsideDown = f.flipped;
    readout_.ring = ringFor(f.tilt);
}

std::optional<InstrumentStrike> ImpulseEngine::detect(double time, const Candidate& c) {
    if (!window_) {
        if (armed_) {
            // Opening needs an armed engine, a finished refractory time and a strength of at least
            // 1.
            if (time >= refractoryUntil_ && c.strength >= 1) {
                if (settings_.debounce <= 0) {
                    return fire(c, time, false, true);
                }
                window_ = Window{time, c};
            }
        } else if (time >= refractoryUntil_ && c.strength < settings_.rearmRatio) {
            armed_ = true;
        }
        return std::nullopt;
    }
    // The earlier sample keeps ties.
    if (c.strength > window_->best.strength) {
        window_->best = c;
    }
    // The small allowance absorbs rounding, so a 0.02 s window over 10 ms samples closes on the
    // second sample after its start.
    if (time - window_->start >= settings_.debounce - 0.000001) {
        return fire(window_->best, time, false, true);
    }
    return std::nullopt;
}

std::optional<InstrumentStrike> ImpulseEngine::tapStrike(double time, std::optional<int> taps) {
    if (!taps || !lastTaps_ || !settings_.tapAssist || window_) {
        return std::nullopt;
    }
    // Adding the modulus handles wrap-around: from 16380 to 3 gives (3 − 16380 + 16384) % 16384 =
    // 7 new taps.
    const long long newTaps =
        (static_cast<long long>(*taps) - *lastTaps_ + tapModulus) % tapModulus;
    // The negated comparison also rejects a NaN gap.
    if (newTaps < 1 || newTaps > maxNewTaps || time < refractoryUntil_ ||
        !(time - lastStrikeTime_ > settings_.refractory)) {
        return std::nullopt;
    }
    // The strongest of the recent samples gives the direction; the oldest of equals.
    const Candidate* best = &recent_[0];
    for (std::size_t i = 1; i < recentCount_; ++i) {
        if (recent_[i].strength > best->strength) {
            best = &recent_[i];
        }
    }
    // The strike takes the current time and a strength of at least 1, so its velocity is at least
    // the floor.
    const Candidate c{time,       best->east,      best->north, std::max(best->strength, 1.0),
                      best->tilt, best->upsideDown};
    return fire(c, time, true, best->strength >= tapDirectionStrength);
}

InstrumentStrike ImpulseEngine::fire(const Candidate& c, double time, bool fromTapCounter,
                                     bool withDirection) {
    // fire is the only place that closes the window, disarms and starts the refractory time.
    window_.reset();
    armed_ = false;
    refractoryUntil_ = time + settings_.refractory;
    lastStrikeTime_ = time;

    InstrumentStrike strike;
    strike.time = c.time;
    // This maps atan2's −180…180 onto 0…360: a push toward west (−90°) becomes 270°.
    strike.angle = std::fmod(degrees(std::atan2(c.east, c.north)) + 360.0, 360.0);
    strike.strength = c.strength;
    strike.velocity = velocity(c.strength);
    strike.tilt = c.tilt;
    strike.upsideDown = c.upsideDown;
    strike.fromTapCounter = fromTapCounter;
    // A dingTilt of 90 or more switches the ding off; ringFor applies the same rule for the
    // readout.
    const bool ding = settings_.dingTilt < 90 && c.tilt >= settings_.dingTilt;
    if (!withDirection || ding) {
        strike.ring = HandpanRing::ding;
    } else {
        strike.ring = c.tilt >= settings_.ring2Tilt ? HandpanRing::second : HandpanRing::first;
        strike.sector = CompassSector::index(strike.angle);
    }
    return strike;
}

HandpanRing ImpulseEngine::ringFor(double tilt) const {
    if (settings_.dingTilt < 90 && tilt >= settings_.dingTilt) {
        return HandpanRing::ding;
    }
    return tilt >= settings_.ring2Tilt ? HandpanRing::second : HandpanRing::first;
}

int ImpulseEngine::velocity(double strength) const {
    const int floor = std::clamp(settings_.minVelocity, 1, 127);
    // With the defaults (floor 24, full at 4), strength 2.5 gives x 0.5, 0.5^0.7 ≈ 0.616, and 24 +
    // 103 × 0.616 ≈ 87. Strength 1 or less gives 24.
    double x = (strength - 1) / std::max(settings_.fullVelocityRatio - 1, 0.001);
    x = std::min(x, 1.0);
    if (!(x > 0)) {
        x = 0; // also for a strength that is not a number
    }
    return static_cast<int>(std::round(floor + (127 - floor) * std::pow(x, 0.7)));
}

std::optional<UpAxis> ImpulseEngine::currentPoseAsUp() const {
    if (!gravity_) {
        return std::nullopt;
    }
    return UpAxis::custom(gravity_->normalized());
}

void ImpulseEngine::shiftTimers(double seconds) {
    refractoryUntil_ += seconds;
    lastStrikeTime_ += seconds;
    // The window's start and its best sample move together, so the debounce length is unchanged.
    if (window_) {
        window_->start += seconds;
        window_->best.time += seconds;
    }
    // lastTime_ is not shifted, so the next process call still sees the clock's step back as a
    // gap.
    for (std::size_t i = 0; i < recentCount_; ++i) {
        recent_[i].time += seconds;
    }
}

} // namespace veltoria
