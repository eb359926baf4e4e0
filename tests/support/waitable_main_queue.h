#pragma once

#include "kit/platform/main_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace veltoria::test {

/// The main thread's queue in tests: runs what was posted when the test drains it, and lets the
/// test wait for work that another thread (a port's reader) posts.
class WaitableMainQueue final : public MainThread {
public:
    void post(std::function<void()> work) override {
        queue_.post(std::move(work));
        std::lock_guard lock(mutex_);
        posted_.notify_all();
    }

    /// Waits until work is queued; the deadline only keeps a broken reader from hanging.
    bool waitForPost() {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, std::chrono::seconds(10),
                                [&] { return queue_.pending() > 0; });
    }

    /// Runs everything queued so far, and what that work posts in turn; returns how many items
    /// ran.
    std::size_t drain() { return queue_.drain(); }
    std::size_t pending() const { return queue_.pending(); }

    /// Runs posted work as it arrives until `done` holds; false when nothing more came.
    bool runUntil(const std::function<bool()>& done) {
        while (!done()) {
            if (!waitForPost()) {
                return false;
            }
            drain();
        }
        return true;
    }

private:
    MainQueue queue_;
    std::mutex mutex_;
    std::condition_variable posted_;
};

} // namespace veltoria::test
