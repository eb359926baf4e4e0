/*
 * Tests WorkerThread. start runs a body on a new thread named from the given name. stop makes
 * stopping() true, calls the wake callback so a body blocked in poll returns, and returns once the
 * body has ended. The second test checks that an exception escaping the body reaches the escaped
 * callback as text, rather than ending the process. Each case waits for that report on a condition
 * variable.
 */
#include "kit/platform/worker_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace veltoria {
namespace {

TEST(WorkerThread, RunsItsLoopUnderTheEndOfItsNameUntilStopWakesIt) {
    const std::optional<WakeFd> wake = WakeFd::create();
    ASSERT_TRUE(wake.has_value());
    WorkerThread thread;
    std::string name;
    bool ended = false;
    const std::error_code error =
        thread.start("veltoria.instrument.noteoff",
                     {.body =
                          [&] {
                              // Sixteen bytes hold the 15 characters the system keeps plus the
                              // terminating zero.
                              char buffer[16] = {};
                              // The name is read from inside the worker, so it shows what the
                              // system actually set.
                              pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                              name = buffer;
                              // poll with timeout -1 blocks until the wake descriptor is
                              // signalled. The loop then rechecks stopping(), so a wake without a
                              // stop only sends it back to wait.
                              pollfd woken{wake->fd(), POLLIN, 0};
                              while (!thread.stopping()) {
                                  ::poll(&woken, 1, -1);
                              }
                              ended = true;
                          },
                      .wake = [&] { wake->signal(); }});
    ASSERT_FALSE(error) << error.message();
    thread.stop(); // returns only once the loop has seen the stop and ended
    EXPECT_TRUE(ended);
    // It is the start of the 27-character name that is cut, leaving its last 15.
    EXPECT_EQ(name, "trument.noteoff"); // the system keeps 15 characters
    thread.stop();                      // a second stop changes nothing
}

// An exception escaping a worker thread used to end the whole process.
TEST(WorkerThread, AnEscapedExceptionIsHandedToTheOwnerAndTheProcessGoesOn) {
    const struct {
        const char* name;
        std::function<void()> body;
        const char* what;
    } cases[] = {
        {"standard", [] { throw std::runtime_error("no more memory for frames"); },
         "no more memory for frames"},
        {"of any type", [] { throw 7; }, "an exception of unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::condition_variable reported;
        std::optional<std::string> what;
        WorkerThread thread;
        const std::error_code error =
            thread.start("test.worker", {.body = c.body,
                                         .wake = [] {},
                                         .escaped =
                                             [&](const std::string& text) {
                                                 // The report comes from the worker thread, so `what`
                                                 // is written under the mutex the test waits on.
                                                 std::lock_guard lock(mutex);
                                                 what = text;
                                                 reported.notify_all();
                                             }});
        ASSERT_FALSE(error) << error.message();
        std::unique_lock lock(mutex);
        // The predicate guards against spurious wakeups, and the ten-second limit turns a missing
        // report into a failure instead of a hang.
        ASSERT_TRUE(
            reported.wait_for(lock, std::chrono::seconds(10), [&] { return what.has_value(); }));
        EXPECT_EQ(*what, c.what);
    }
}

} // namespace
} // namespace veltoria
