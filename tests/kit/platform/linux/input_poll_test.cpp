/*
 * Checks that pollInput, given an input descriptor followed by a wake descriptor, tells apart
 * input ready to read, a request to stop and an input that failed. Each case builds a fresh pair
 * of pipes, runs its script on them, then polls once with a zero time-out. A hung-up input, with
 * or without data left, and a read end closed under the reader must both come back as failed and
 * carry the poll error. This lets the reader stop rather than poll a dead descriptor again.
 */
#include "kit/platform/linux/input_poll.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace veltoria {
namespace {

// A pipe standing in for an input, and another for the reader's wake-up descriptor.
class Pipe {
public:
    // A failed pipe leaves both ends at -1, which closeEnd then skips.
    Pipe() {
        if (::pipe(fds_) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    // A copy would close the same descriptors a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read() const { return fds_[0]; }
    void put() const {
        const std::uint8_t byte = 1;
        ASSERT_EQ(::write(fds_[1], &byte, 1), 1);
    }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int end) {
        if (fds_[end] >= 0) {
            ::close(fds_[end]);
            fds_[end] = -1;
        }
    }
    int fds_[2];
};

TEST(PollInput, ReportsAnInputThatWentAwayInsteadOfSpinningOnIt) {
    struct Case {
        const char* name;
        void (*script)(Pipe& input, Pipe& wake);
        InputPoll::Kind kind;
        int error; // of the failure, for `failed`
    };
    const Case cases[] = {
        {"input to read", [](Pipe& input, Pipe&) { input.put(); }, InputPoll::Kind::input, 0},
        {"nothing within the time-out", [](Pipe&, Pipe&) {}, InputPoll::Kind::input, 0},
        {"asked to stop", [](Pipe&, Pipe& wake) { wake.put(); }, InputPoll::Kind::wake, 0},
        {"input hung up", [](Pipe& input, Pipe&) { input.closeWrite(); }, InputPoll::Kind::failed,
         -ENODEV},
        {"input hung up with data left",
         [](Pipe& input, Pipe&) {
             input.put();
             input.closeWrite();
         },
         InputPoll::Kind::failed, -ENODEV},
        {"input closed under the reader", [](Pipe& input, Pipe&) { input.closeRead(); },
         InputPoll::Kind::failed, -EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe input;
        Pipe wake;
        std::vector<pollfd> fds = {{input.read(), POLLIN, 0}, {wake.read(), POLLIN, 0}};
        c.script(input, wake);
        // A zero time-out returns at once; when nothing is ready the result is still of kind input
        // with no failure.
        const InputPoll polled = pollInput(fds, 0);
        EXPECT_EQ(polled.kind, c.kind);
        if (c.kind == InputPoll::Kind::failed) {
            ASSERT_TRUE(polled.failure.has_value());
            EXPECT_EQ(*polled.failure, (MidiFailure{"poll", c.error}));
        } else {
            EXPECT_FALSE(polled.failure.has_value());
        }
    }
}

} // namespace
} // namespace veltoria
