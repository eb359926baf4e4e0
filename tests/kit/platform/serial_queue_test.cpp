#include "kit/platform/main_thread.h"
#include "kit/platform/serial_queue.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace veltoria {
namespace {

TEST(SerialQueue, RunsWorkInDueOrderOnItsOwnThread) {
    std::vector<int> order;
    std::promise<void> done;
    {
        SerialQueue queue("veltoria.test");
        // Due times far enough apart that this thread, descheduled between two posts on a busy
        // machine, cannot swap them, as it could when they were 10 ms apart.
        queue.post(0.3, [&] { order.push_back(3); });
        queue.post(0.1, [&] { order.push_back(2); });
        queue.post([&] { order.push_back(1); });
        queue.post(0.5, [&] { done.set_value(); });
        done.get_future().wait();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, DestructionDropsWorkThatIsNotDue) {
    bool ran = false;
    {
        SerialQueue queue("veltoria.test");
        queue.post(60.0, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

// The queue's promise used to be that destruction dropped only work not yet due, while it also
// dropped due work that had not started.
TEST(SerialQueue, DestructionLetsRunningWorkFinishAndDropsWorkNotStartedDueOrNot) {
    std::vector<int> ran; // written by the worker, read once it has been joined
    std::promise<void> started;
    std::promise<void> release;
    std::promise<void> dropped;
    auto queue = std::make_unique<SerialQueue>("veltoria.test");
    queue->post([&, released = release.get_future().share()] {
        started.set_value();
        released.wait();
        ran.push_back(1);
    });
    {
        // Held by the work not started; the last copy to go says that it was dropped.
        const std::shared_ptr<void> token(nullptr, [&](void*) { dropped.set_value(); });
        queue->post([&ran, token] { ran.push_back(2); });       // due, behind the running work
        queue->post(60.0, [&ran, token] { ran.push_back(3); }); // not due
    }
    started.get_future().wait();
    std::thread destroying([&] { queue.reset(); });
    // What had not started is gone while the first still runs.
    const bool droppedFirst =
        dropped.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    destroying.join();
    EXPECT_TRUE(droppedFirst);
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(SerialQueue, WorkThatThrowsIsLoggedAndTheQueueGoesOn) {
    std::promise<void> next;
    SerialQueue queue("veltoria.test");
    queue.post([] { throw std::runtime_error("out of memory"); });
    queue.post([&] { next.set_value(); });
    EXPECT_EQ(next.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(VirtualScheduler, RunsDueWorkInOrderWithTheClockAtEachDueTime) {
    test::VirtualClock clock(10.0);
    test::VirtualScheduler scheduler(clock);
    std::vector<std::string> log;
    scheduler.post(0.5, [&] { log.push_back("b@" + std::to_string(clock.now())); });
    scheduler.post(0.2, [&] {
        log.push_back("a@" + std::to_string(clock.now()));
        scheduler.post(0.1, [&] { log.push_back("a2@" + std::to_string(clock.now())); });
    });
    scheduler.post(0.5, [&] { log.push_back("c"); });
    scheduler.advance(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"a@10.200000", "a2@10.300000"}));
    EXPECT_DOUBLE_EQ(clock.now(), 10.4);
    scheduler.advance(1.0);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3], "c"); // equal due times keep posting order
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(MainQueue, DrainRunsWorkPostedFromOtherThreadsAndByWorkItself) {
    MainQueue main;
    int count = 0;
    std::thread([&] {
        main.post([&] {
            ++count;
            main.post([&] { ++count; });
        });
    }).join();
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace veltoria
