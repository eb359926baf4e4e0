#include "kit/serial/raw_serial.h"
#include "kit/serial/serial_reader.h"
#include "tests/support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the reader thread handed over, for the test thread to wait on.
class Received {
public:
    SerialReader::Handlers handlers() {
        return {[this](std::span<const std::uint8_t> bytes) {
                    std::lock_guard lock(mutex_);
                    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
                    changed_.notify_all();
                },
                [this] {
                    std::lock_guard lock(mutex_);
                    ++ends_;
                    changed_.notify_all();
                }};
    }

    // A generous deadline only keeps a broken reader from hanging the suite.
    bool waitForBytes(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return bytes_.size() >= count; });
    }

    bool waitForEnd() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return ends_ > 0; });
    }

    Bytes bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

    int ends() {
        std::lock_guard lock(mutex_);
        return ends_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes bytes_;
    int ends_ = 0;
};

TEST(SerialReader, HandsOverWhatArrivesAndEndsQuietlyWhenThePortHangsUp) {
    test::PseudoTerminal pty;
    auto port = RawSerial::openForReading(pty.port);
    ASSERT_TRUE(port) << port.error();
    Received received;
    auto reader =
        SerialReader::start(std::move(port.value()), "test.reader", 64, received.handlers());
    ASSERT_TRUE(reader) << reader.error();

    Bytes sent(3000);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7);
    }
    ASSERT_TRUE(pty.send(sent));
    ASSERT_TRUE(received.waitForBytes(sent.size()));
    EXPECT_EQ(received.bytes(), sent);

    // An unplugged board must end the reading rather than leave the thread spinning.
    pty.unplug();
    EXPECT_TRUE(received.waitForEnd());
    reader->reset();
    EXPECT_EQ(received.ends(), 1);
}

TEST(SerialReader, EndOfFileEndsTheReadingAfterTheLastBytes) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    UniqueFd out(fds[1]);
    Received received;
    auto reader = SerialReader::start(UniqueFd(fds[0]), "test.reader", 65536, received.handlers());
    ASSERT_TRUE(reader) << reader.error();
    ASSERT_EQ(::write(out.get(), "tail", 4), 4);
    out.reset();
    EXPECT_TRUE(received.waitForEnd());
    EXPECT_EQ(received.bytes(), (Bytes{'t', 'a', 'i', 'l'}));
}

TEST(SerialReader, StoppingAnIdleReaderClosesThePort) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    UniqueFd out(fds[1]);
    Received received;
    auto reader = SerialReader::start(UniqueFd(fds[0]), "test.reader", 65536, received.handlers());
    ASSERT_TRUE(reader) << reader.error();
    reader->reset();
    EXPECT_EQ(received.ends(), 0); // a stop is not an end of the port

    // With the reading side closed, writing fails instead of filling the pipe.
    std::signal(SIGPIPE, SIG_IGN);
    errno = 0;
    EXPECT_EQ(::write(out.get(), "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
}

// A handler that threw used to end the whole process.
TEST(SerialReader, AHandlerThatThrowsEndsTheReadingAsAPortThatWentAway) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    UniqueFd out(fds[1]);
    Received received;
    SerialReader::Handlers handlers = received.handlers();
    handlers.bytes = [](std::span<const std::uint8_t>) {
        throw std::runtime_error("parser broke");
    };
    auto reader = SerialReader::start(UniqueFd(fds[0]), "test.reader", 64, std::move(handlers));
    ASSERT_TRUE(reader) << reader.error();
    ASSERT_EQ(::write(out.get(), "x", 1), 1);
    EXPECT_TRUE(received.waitForEnd());

    // The port is closed, and the reader stops without a second end.
    std::signal(SIGPIPE, SIG_IGN);
    errno = 0;
    EXPECT_EQ(::write(out.get(), "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    reader->reset();
    EXPECT_EQ(received.ends(), 1);
}

} // namespace
} // namespace veltoria
