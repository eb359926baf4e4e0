#pragma once

#include <functional>

namespace veltoria {

/// Runs work later on one serial context: items run one at a time, in order of their due time,
/// and items due at the same time run in the order they were posted.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    /// Queues `work` to run once, `delaySeconds` from now (0 or less: as soon as possible).
    /// Any thread may call it, including the scheduler's own work.
    virtual void post(double delaySeconds, std::function<void()> work) = 0;

    void post(std::function<void()> work) { post(0.0, std::move(work)); }
};

} // namespace veltoria
