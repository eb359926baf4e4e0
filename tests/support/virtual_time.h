#pragma once

#include "kit/platform/clock.h"
#include "kit/platform/scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace veltoria::test {

/// A clock that moves only when a test moves it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 1000.0) : now_(start) {}
    double now() const override;
    void set(double seconds);
    void advance(double seconds) { set(now() + seconds); }

private:
    mutable std::mutex mutex_;
    double now_;
};

/// A scheduler in virtual time: posted work runs only inside `advance`/`runDue`, in due order,
/// with the clock set to each item's due time while it runs.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(VirtualClock& clock) : clock_(clock) {}

    using Scheduler::post;
    void post(double delaySeconds, std::function<void()> work) override;

    /// Moves the clock forward by `seconds`, running every item that falls due on the way.
    void advance(double seconds);
    /// Runs every item due at the current time (including ones that work posts for now).
    void runDue();
    std::size_t pending() const;

private:
    bool runNext(double until);

    VirtualClock& clock_;
    mutable std::mutex mutex_;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> items_;
    std::uint64_t posted_ = 0;
};

} // namespace veltoria::test
