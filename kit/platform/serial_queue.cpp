#include "kit/platform/serial_queue.h"

#include <chrono>
#include <pthread.h>

namespace veltoria {
namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { run(); });
    // Thread names are limited to 15 characters; the tail is the informative part.
    const std::string shortName = name_.size() > 15 ? name_.substr(name_.size() - 15) : name_;
    pthread_setname_np(thread_.native_handle(), shortName.c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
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
    while (!stopping_) {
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
        work();
        lock.lock();
    }
}

} // namespace veltoria
