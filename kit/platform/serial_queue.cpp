#include "kit/platform/serial_queue.h"

#include <chrono>
#include <system_error>

namespace veltoria {
namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {
    const std::error_code error = thread_.start(name_, {.body = [this] { run(); },
                                                        .wake =
                                                            [this] {
                                                                // Taking the lock orders the stop
                                                                // before a wait that has not begun
                                                                // yet.
                                                                { std::lock_guard lock(mutex_); }
                                                                wake_.notify_all();
                                                            }});
    if (error) {
        throw std::system_error(error, "Could not start the thread " + name_);
    }
}

SerialQueue::~SerialQueue() {
    // Once asked to stop, the thread starts nothing more; what it runs now finishes.
    thread_.requestStop();
    Items dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(items_);
    }
    // Destroyed outside the lock: what the work holds may post while it goes.
    dropped.clear();
    thread_.stop();
}

void SerialQueue::post(double delaySeconds, std::function<void()> work) {
    const double due = steadySeconds() + (delaySeconds > 0 ? delaySeconds : 0);
    {
        std::lock_guard lock(mutex_);
        items_.emplace(std::make_pair(due, posted_++), std::move(work));
    }
    wake_.notify_all();
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    while (!thread_.stopping()) {
        if (items_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto first = items_.begin();
        const double wait = first->first.first - steadySeconds();
        if (wait > 0) {
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        std::function<void()> work = std::move(first->second);
        items_.erase(first);
        lock.unlock();
        runGuarded(name_, work);
        work = nullptr; // what the work holds goes before the lock is taken again
        lock.lock();
    }
}

} // namespace veltoria
