#pragma once

#include "kit/platform/scheduler.h"
#include "kit/platform/worker_thread.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace veltoria {

/// The real scheduler: one named worker thread that runs posted work when it falls due.
/// Destroying the queue lets work that is running finish, drops all work that has not started,
/// due or not, and joins the thread. Work that throws is logged and the queue goes on.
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
    using Items = std::map<std::pair<double, std::uint64_t>, std::function<void()>>;

    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Keyed by (due time in steady seconds, posting number) so ties keep their order.
    Items items_;
    std::uint64_t posted_ = 0;
    WorkerThread thread_;
};

} // namespace veltoria
