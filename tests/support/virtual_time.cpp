/*
 * Runs posted work in virtual time: post files each item under its due time and a posting counter,
 * and runNext takes the earliest item due by a limit, moving the clock up to it before running it.
 */
#include "tests/support/virtual_time.h"

namespace veltoria::test {

double VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::set(double seconds) {
    std::lock_guard lock(mutex_);
    now_ = seconds;
}

void VirtualScheduler::post(double delaySeconds, std::function<void()> work) {
    const double due = clock_.now() + (delaySeconds > 0 ? delaySeconds : 0);
    std::lock_guard lock(mutex_);
    // The counter breaks ties, so items due at the same time run in the order they were posted.
    items_.emplace(std::make_pair(due, posted_++), std::move(work));
}

bool VirtualScheduler::runNext(double until) {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty() || items_.begin()->first.first > until) {
            return false;
        }
        const auto first = items_.begin();
        if (first->first.first > clock_.now()) {
            clock_.set(first->first.first);
        }
        work = std::move(first->second);
        items_.erase(first);
    }
    // The lock is already released here, so the work can post further items without deadlocking.
    work();
    return true;
}

void VirtualScheduler::advance(double seconds) {
    const double until = clock_.now() + seconds;
    while (runNext(until)) {
    }
    clock_.set(until);
}

void VirtualScheduler::runDue() {
    while (runNext(clock_.now())) {
    }
}

std::size_t VirtualScheduler::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

} // namespace veltoria::test
