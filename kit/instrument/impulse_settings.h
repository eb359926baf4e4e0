#pragma once

#include "kit/base/result.h"
#include "kit/instrument/instrument_json.h"
#include "kit/instrument/mounting.h"
#include "kit/instrument/up_axis.h"

namespace veltoria {

/// The sixteen tuning values of strike detection. No range is checked: the engine uses every
/// value as stored and guards its divisors itself.
struct ImpulseSettings {
    /// g: the horizontal push that counts as strength 1.
    double accelThreshold = 0.6;
    /// Degrees per second: the swing (change of rate between samples) that counts as strength 1.
    double swingThreshold = 120.0;
    /// The strength at which the velocity reaches 127.
    double fullVelocityRatio = 4.0;
    /// The velocity of a strike of strength 1 (held to 1…127 when used).
    int minVelocity = 24;
    /// Seconds in which the strongest sample of a strike is sought; 0 or less fires at once.
    double debounce = 0.02;
    /// Seconds after a strike during which no new strike starts.
    double refractory = 0.15;
    /// The strength below which the engine re-arms after a strike.
    double rearmRatio = 0.5;
    /// A sample whose vertical push exceeds this multiple of its horizontal push has strength 0.
    double verticalRejection = 2.0;
    /// Seconds: how fast the gravity estimate follows the accelerometer.
    double gravityTimeConstant = 0.4;
    /// Degrees of tilt from which strikes go to the second ring.
    double ring2Tilt = 30.0;
    /// Degrees of tilt from which strikes go to the ding; 90 or more switches the ding off.
    double dingTilt = 60.0;
    /// Degrees per second about the up axis at or below which the roll does not accumulate.
    double rollDeadband = 1.5;
    /// Whether the board's tap counter may trigger strikes.
    bool tapAssist = true;
    Mounting mounting = Mounting::stick;
    UpAxis up = UpAxis::plusZ();
    /// Eighths of a turn by which north is turned clockwise; only the low three bits count.
    int northOffset = 0;

    bool operator==(const ImpulseSettings&) const = default;

    /// An object with the sixteen field names as keys.
    Json toJson() const;
    /// Fails unless all sixteen keys are present with exactly the right kinds: finite numbers
    /// for the reals, integers for `minVelocity` and `northOffset`, a Boolean for `tapAssist`,
    /// a raw value for `mounting` and an up-axis object for `up`. Other keys are ignored. Pure;
    /// any thread.
    static Result<ImpulseSettings> fromJson(const Json& json);
};

} // namespace veltoria
