/*
 * Runs a loop on a named thread of its own, logging what escapes it, and gives poll()-based loops
 * an eventfd to be woken through. start stores the wake function that requestStop later calls, and
 * stop then joins the thread.
 */
#include "kit/platform/worker_thread.h"

#include <cstdint>
#include <cstdio>
#include <cxxabi.h>
#include <exception>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>

namespace veltoria {

std::optional<std::string> runGuarded(const std::string& name, const std::function<void()>& work) {
    std::string what;
    try {
        work();
        return std::nullopt;
    } catch (const abi::__forced_unwind&) {
        throw; // a cancelled thread must unwind to its end
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    std::fprintf(stderr, "veltoria: the thread %s caught an exception that escaped its work: %s\n",
                 name.c_str(), what.c_str());
    return what;
}

WorkerThread::~WorkerThread() {
    stop();
}

std::error_code WorkerThread::start(const std::string& name, Loop loop) {
    // The system keeps 15 characters of a name; the end is the informative part.
    std::string shortName = name.size() > 15 ? name.substr(name.size() - 15) : name;
    wake_ = std::move(loop.wake);
    try {
        thread_ = std::thread([name, shortName = std::move(shortName), body = std::move(loop.body),
                               escaped = std::move(loop.escaped)] {
            pthread_setname_np(pthread_self(), shortName.c_str());
            const std::optional<std::string> what = runGuarded(name, body);
            if (what && escaped) {
                // Guarded too, so a throwing handler is logged rather than ending the process.
                runGuarded(name, [&] { escaped(*what); });
            }
        });
    } catch (const std::system_error& error) {
        // std::thread throws system_error when no thread can be made.
        return error.code();
    }
    return {};
}

void WorkerThread::requestStop() {
    // The exchange lets only the first call wake the loop; with no thread, stopping_ stays unset.
    if (!thread_.joinable() || stopping_.exchange(true)) {
        return;
    }
    if (wake_) {
        wake_();
    }
}

void WorkerThread::stop() {
    requestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<WakeFd> WakeFd::create() {
    // The counter starts at zero, so fd() reads as nothing until the first signal; nonblocking
    // keeps signal() from ever blocking on a full counter.
    UniqueFd fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd) {
        return std::nullopt;
    }
    return WakeFd(std::move(fd));
}

void WakeFd::signal() const {
    const std::uint64_t one = 1;
    // A full counter still wakes the reader, so a failed write changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(fd_.get(), &one, sizeof one);
}

} // namespace veltoria
