#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace veltoria {

/// Hands work from any thread to the main thread, which owns all model state.
class MainThread {
public:
    virtual ~MainThread() = default;
    /// Queues `work` to run later on the main thread, in posting order. Any thread may call it.
    virtual void post(std::function<void()> work) = 0;
};

/// A main-thread queue that its owner drains itself: used by hosts without an event loop and by
/// tests, which decide exactly when posted work runs.
class MainQueue final : public MainThread {
public:
    void post(std::function<void()> work) override;

    /// Runs everything queued so far, and what that work posts in turn; returns how many items
    /// ran. Only the main thread calls it.
    std::size_t drain();

    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

} // namespace veltoria
