#pragma once

#include "kit/base/unique_fd.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace veltoria::test {

/// A program run as a child process for a test, with a pipe on its standard input and the
/// test's own standard output and error.
///
/// Started with posix_spawn rather than QProcess: QProcess clones the child inside the parent's
/// address space (clone with CLONE_VM and CLONE_VFORK), and ThreadSanitizer's clone hook, which
/// takes every clone for a fork, then resets its record of the parent's threads in the shared
/// memory. After that it reports races on data that the main thread handed to another thread
/// under a lock before the child started.
class ChildProcess {
public:
    ChildProcess() = default;
    /// Kills a child still running and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts `program` without arguments; the text of the failure, none when it started.
    std::optional<std::string> start(const std::string& program);

    /// Closes the child's standard input, which tells it to end.
    void closeInput();

    /// Waits up to `patience` for the child to end; its wait status (see waitpid), none while
    /// it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds patience);

    bool running() const { return pid_ > 0; }

    /// Kills the child and waits for it; harmless when none runs.
    void kill();

private:
    pid_t pid_ = -1;
    UniqueFd input_;
    UniqueFd process_; // a pidfd, readable once the child has ended
};

} // namespace veltoria::test
