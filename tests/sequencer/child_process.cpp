/*
 * Runs one program as a child through posix_spawn. A pipe's read end becomes the child's standard
 * input, and the parent keeps the write end in input_. After the spawn, a pidfd in process_ lets
 * waitForExit wait with a time limit through poll and then reap the child with waitpid. Both
 * waitForExit and kill set pid_ back to -1 once the child is reaped, so the destructor's kill then
 * only drops input_.
 */
#include "tests/sequencer/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veltoria::test {

ChildProcess::~ChildProcess() {
    kill();
}

std::optional<std::string> ChildProcess::start(const std::string& program) {
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of the exec'd program; only the dup2 copy on standard
    // input survives it, so closing input_ leaves the child at end of input.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::string("pipe2 failed: ") + std::strerror(errno);
    }
    UniqueFd readEnd(ends[0]);
    input_.reset(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        input_.reset();
        return "Could not start " + program + ": " + std::strerror(error);
    }
    process_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (!process_) {
        const std::string reason = std::strerror(errno);
        // kill both ends and reaps the child already spawned, so a start that fails here leaves no
        // process running.
        kill();
        return "pidfd_open failed: " + reason;
    }
    return std::nullopt;
}

void ChildProcess::closeInput() {
    input_.reset();
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds patience) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    pollfd ended{process_.get(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, static_cast<int>(patience.count()));
    } while (ready < 0 && errno == EINTR);
    // Zero means patience ran out, and a negative value means a poll error other than EINTR;
    // either way the child stays recorded as running and can be waited for again.
    if (ready <= 0) {
        return std::nullopt;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) {
        return std::nullopt;
    }
    pid_ = -1;
    process_.reset();
    return status;
}

void ChildProcess::kill() {
    input_.reset();
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    process_.reset();
}

} // namespace veltoria::test
