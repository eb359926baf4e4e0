#pragma once

#include "kit/base/unique_fd.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace veltoria {

/// Runs `work` under the guard of a thread's top level: an exception that escapes it is written
/// to the standard error with the thread's `name` instead of ending the process. Gives what the
/// exception said, or nothing when none escaped. Any thread.
std::optional<std::string> runGuarded(const std::string& name, const std::function<void()>& work);

/// A named thread of its own that runs one loop until asked to stop: it wakes the loop, waits
/// for it to end, and keeps an exception escaping the loop from ending the process (it is logged
/// and handed to the owner).
class WorkerThread {
public:
    struct Loop {
        /// Runs on the thread until it returns; it returns soon after `stopping()` holds.
        std::function<void()> body;
        /// Called by `stop()` once `stopping()` holds: makes a body that waits look again (for
        /// example by signalling its `WakeFd` or notifying its condition variable).
        std::function<void()> wake;
        /// Called on the thread, after the exception was logged, with what an exception that
        /// escaped the body said; the thread then ends. May be empty.
        std::function<void(const std::string& what)> escaped{};
    };

    WorkerThread() = default;
    /// Stops the thread as `stop()` does.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// Starts `loop.body` on a new thread named `name`; the system keeps the last 15 characters,
    /// the informative end of a dotted name. Gives an empty code, or why no thread could be made.
    /// At most once per object. Any thread.
    [[nodiscard]] std::error_code start(const std::string& name, Loop loop);

    /// Whether the loop has been asked to stop. Any thread.
    bool stopping() const { return stopping_.load(); }

    /// Asks the loop to stop and wakes it, without waiting. Harmless without a thread and when
    /// repeated. Any thread.
    void requestStop();

    /// Asks the loop to stop, wakes it and waits for the thread to end. Harmless without a
    /// thread and when repeated. Any thread but the worker's own.
    void stop();

private:
    std::atomic<bool> stopping_ = false;
    std::function<void()> wake_;
    std::thread thread_;
};

/// A descriptor that a loop waiting in poll() watches beside its own, so that it can be woken.
class WakeFd {
public:
    /// Nothing when the system gives no eventfd; `errno` then says why.
    static std::optional<WakeFd> create();

    /// Readable from the first `signal()` on. Lives as long as this object.
    int fd() const { return fd_.get(); }

    /// Makes the descriptor readable. Any thread.
    void signal() const;

private:
    explicit WakeFd(UniqueFd fd) : fd_(std::move(fd)) {}

    UniqueFd fd_;
};

} // namespace veltoria
