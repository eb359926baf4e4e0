#pragma once

namespace veltoria {

/// A monotonic clock in seconds. The session, the tick and the MIDI host times all read the same
/// one, so times taken by different parts of the system can be compared.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since an arbitrary fixed point; never goes backwards. Any thread may call it.
    virtual double now() const = 0;
};

/// The real clock: CLOCK_MONOTONIC through std::chrono::steady_clock.
class SteadyClock final : public Clock {
public:
    double now() const override;
};

} // namespace veltoria
