/*
 * Any thread appends work under the mutex; drain takes one item at a time under the lock and runs
 * it unlocked, until the queue is empty.
 */
#include "kit/platform/main_thread.h"

namespace veltoria {

void MainQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

std::size_t MainQueue::drain() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return ran;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run outside the lock so work may post more without deadlocking; that new work runs in
        // this same drain.
        work();
        ++ran;
    }
}

std::size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace veltoria
