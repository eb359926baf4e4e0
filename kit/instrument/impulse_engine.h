#pragma once

#include "kit/instrument/handpan_layout.h"
#include "kit/instrument/impulse_settings.h"
#include "kit/instrument/up_axis.h"
#include "kit/instrument/vec3.h"

#include <array>
#include <cstddef>
#include <optional>

namespace veltoria {

/// The live state of strike detection that the instrument views show.
struct ImpulseReadout {
    /// The strength vector of the latest sample in the compass frame (1 = threshold).
    struct Push {
        double east = 0;
        double north = 0;
        bool operator==(const Push&) const = default;
    };
    /// `roll` as whole turns (truncated toward zero) and the degrees left over.
    struct RollTurns {
        int turns = 0;
        double degrees = 0;
        bool operator==(const RollTurns&) const = default;
    };

    Push push;
    /// Strength of the latest sample, ≥ 0; 1 is the threshold.
    double strength = 0;
    /// Degrees, 0…180, between the chosen up axis and the measured up direction.
    double tiltFromUp = 0;
    /// Degrees: the tilt the ring choice uses (`tiltFromUp`, or 180 − it while upside down).
    double tilt = 0;
    /// Degrees, −180…180 clockwise from north, toward which the up axis leans; 0 when level.
    double tiltHeading = 0;
    bool upsideDown = false;
    /// Degrees turned about the up axis since the last reset; unbounded.
    double roll = 0;
    /// The ring a strike would go to at the current tilt.
    HandpanRing ring = HandpanRing::first;
    /// A push of strength 1 would start a strike now.
    bool armed = true;
    /// The engine has a gravity estimate.
    bool gravityValid = false;

    RollTurns rollTurns() const;

    bool operator==(const ImpulseReadout&) const = default;
};

/// One detected strike.
struct InstrumentStrike {
    /// Device seconds of the sample chosen as the strike's peak.
    double time = 0;
    /// Compass sector 0…7; nothing for a ding.
    std::optional<int> sector;
    /// Degrees, 0 ≤ angle < 360 clockwise from north (also for a ding).
    double angle = 0;
    HandpanRing ring = HandpanRing::first;
    /// ≥ 1.
    double strength = 1;
    /// 1…127.
    int velocity = 1;
    /// Degrees: the tilt of the peak sample.
    double tilt = 0;
    bool upsideDown = false;
    bool fromTapCounter = false;

    bool operator==(const InstrumentStrike&) const = default;
};

/// Strike detection: fed one motion sample at a time, it tracks gravity, builds a horizontal
/// compass frame from the up axis and north offset, measures each sample's horizontal push (and
/// the gyroscope's swing on a stick or hanging) and decides when, where and how hard the player
/// struck. A plain value without locking or clock; time comes in with every sample. Not
/// thread-safe: its owner serialises every call.
class ImpulseEngine {
public:
    /// One sample's result, kept for the strike window and the tap counter.
    struct Candidate {
        double time = 0;
        double east = 0;
        double north = 0;
        double strength = 0;
        double tilt = 0;
        bool upsideDown = false;
    };

    explicit ImpulseEngine(const ImpulseSettings& settings = ImpulseSettings());

    const ImpulseSettings& settings() const { return settings_; }
    /// Replaces the settings and keeps all other state; a new up axis also zeroes the roll.
    void setSettings(const ImpulseSettings& settings);

    const ImpulseReadout& readout() const { return readout_; }

    /// Feeds one sample: device seconds, acceleration in g, rate in degrees per second and the
    /// board's tap counter if the sample carries one. Returns the strike it completes, or
    /// nothing. Samples far from 1 g before the first gravity estimate are dropped; gaps and
    /// steps back in time are tolerated. Never fails.
    std::optional<InstrumentStrike> process(double time, const Vec3& accel, const Vec3& gyro,
                                            std::optional<int> taps);

    /// The MIDI velocity, 1…127, of a strike of this strength.
    int velocity(double strength) const;

    /// The normalised gravity estimate; nothing before the first accepted sample.
    std::optional<Vec3> upDirection() const { return gravity_; }
    /// A custom up axis along the gravity estimate, so the present pose becomes up; nothing
    /// without an estimate.
    std::optional<UpAxis> currentPoseAsUp() const;
    void resetRoll() { readout_.roll = 0; }

    /// Moves every time the detection remembers (the refractory end, the last strike, an open
    /// window and the recent candidates) by `seconds`, so that it follows a device clock that
    /// stepped back instead of waiting for the old timeline to come round again.
    void shiftTimers(double seconds);

private:
    // The gravity estimate and the compass frame of one sample.
    struct Frame {
        Vec3 g;
        Vec3 u;
        Vec3 north;
        Vec3 east;
        double tiltFromUp = 0;
        double tilt = 0;
        bool flipped = false;
    };
    struct Window {
        double start = 0;
        Candidate best;
    };

    bool updateGravity(const Vec3& accel, const Vec3& gyro, double dt);
    Frame frame();
    Candidate candidate(double time, const Frame& f, const Vec3& accel, const Vec3& gyro,
                        bool afterGap) const;
    void remember(const Candidate& c);
    void updateReadout(const Frame& f, const Candidate& c, const Vec3& gyro, double dt);
    std::optional<InstrumentStrike> detect(double time, const Candidate& c);
    std::optional<InstrumentStrike> tapStrike(double time, std::optional<int> taps);
    InstrumentStrike fire(const Candidate& c, double time, bool fromTapCounter, bool withDirection);
    HandpanRing ringFor(double tilt) const;

    ImpulseSettings settings_;
    ImpulseReadout readout_;
    std::optional<Vec3> gravity_;
    std::optional<double> lastTime_;
    std::optional<Vec3> lastGyro_;
    std::optional<int> lastTaps_;
    bool armed_ = true;
    double refractoryUntil_;
    double lastStrikeTime_;
    std::optional<Window> window_;
    // The candidates of the last four samples, oldest first.
    std::array<Candidate, 4> recent_{};
    std::size_t recentCount_ = 0;
    bool upsideDown_ = false;
};

} // namespace veltoria
