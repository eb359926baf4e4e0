#pragma once

#include <optional>

namespace veltoria {

/// Turns the instrument's wrapping millisecond counter (21 bits) into continuous seconds.
struct DeviceClock {
    /// Seconds of one full turn of the counter: 2²¹ ms.
    static constexpr double wrapSeconds = 2097.152;
    /// A step back larger than this many milliseconds is a wrap, not time going backwards.
    static constexpr int wrapThresholdMs = 0x100000;

    /// The previous counter value; unset at first.
    std::optional<int> last;
    /// Seconds added for the wraps so far.
    double base = 0;

    /// The seconds of counter value `ms`. A drop of more than half the counter's range counts as
    /// a wrap; a smaller step back is used as it is (time goes backwards).
    double seconds(int ms) {
        if (last && ms<*last&& static_cast<long long>(*last) - ms> wrapThresholdMs) {
            base += wrapSeconds;
        }
        last = ms;
        return ms / 1000.0 + base;
    }

    /// The seconds of the last counter value; nothing before the first.
    std::optional<double> current() const {
        if (!last) {
            return std::nullopt;
        }
        return *last / 1000.0 + base;
    }
};

} // namespace veltoria
