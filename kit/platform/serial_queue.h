#pragma once

#include "kit/platform/scheduler.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace veltoria {

/// The real scheduler: one named worker thread that runs posted work when it falls due.
/// Destroying the queue drops work that is not due yet and joins the thread; work that is
/// running finishes first.
class SerialQueue final : public Scheduler {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    using Scheduler::post;
    void post(double delaySeconds, std::function<void()> work) override;

    const std::string& name() const { return name_; }

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Keyed by (due time in steady seconds, posting number) so ties keep their order.
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> items_;
    std::uint64_t posted_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace veltoria
