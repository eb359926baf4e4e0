/*
 * Tests RawSerial against real descriptors: failed opens on a missing path and on a regular file,
 * error texts for refused or failed calls, group lookup on a device file, raw mode and input
 * discarding on a pseudo-terminal, and the chunked reads and end detection of readAvailable over
 * pipes and terminals. The open-failure cases compare the lowest free descriptor before and after
 * each attempt to show nothing stays open.
 */
#include "kit/serial/raw_serial.h"
#include "tests/support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The lowest free descriptor number: a leaked descriptor would take it.
int lowestFreeDescriptor() {
    // open returns the lowest unused descriptor number, so after closing it that number is free
    // again; a descriptor leaked between two calls would raise it.
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

std::string temporaryFile() {
    char name[] = "/tmp/veltoria-serial-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    return name;
}

TEST(RawSerial, OpenFailuresSayWhichCallFailedAndLeaveNothingOpen) {
    const std::string regular = temporaryFile();
    // A regular file opens but is no terminal, so the failure moves to tcgetattr and its ENOTTY
    // text.
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {"/nonexistent/ttyACM0", "open failed: No such file or directory"},
        {regular, "tcgetattr failed: Inappropriate ioctl for device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int freeBefore = lowestFreeDescriptor();
        const auto result = RawSerial::openForReading(c.path);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error(), c.text);
        EXPECT_EQ(lowestFreeDescriptor(), freeBefore);
    }
    std::remove(regular.c_str());
}

TEST(RawSerial, RefusedOpenNamesTheGroupToJoin) {
    // The permission hint appears only for EACCES, naming the group when one is known; EBUSY with
    // a group, and failures of other calls, give the plain call-and-errno text.
    const struct {
        RawSerial::OpenError error;
        std::string text;
    } cases[] = {
        {{"open", EACCES, "dialout"},
         "open failed: Permission denied. Add your user to the group \"dialout\", which owns the "
         "port, and log in again"},
        {{"open", EACCES, std::nullopt},
         "open failed: Permission denied. Add your user to the group that owns the port and log "
         "in again"},
        {{"open", EBUSY, "dialout"}, "open failed: Device or resource busy"},
        {{"tcsetattr", EIO, std::nullopt}, "tcsetattr failed: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.description(), c.text);
    }
}

TEST(RawSerial, OwningGroupIsReadFromTheDeviceFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to the group root needs root";
    }
    const std::string file = temporaryFile();
    // A uid of -1 leaves the owner alone and only moves the file to group 0.
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), 0), 0);
    EXPECT_EQ(RawSerial::owningGroup(file), "root");
    std::remove(file.c_str());
    EXPECT_EQ(RawSerial::owningGroup(file), std::nullopt);
}

TEST(RawSerial, OpensATerminalRawAndDropsWhatWaitedBefore) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.send({'o', 'l', 'd'}));
    auto port = RawSerial::openForReading(pty.port);
    ASSERT_TRUE(port) << port.error();
    EXPECT_TRUE(RawSerial::isRaw(port->get()));
    // "old" was sent before the port opened, so an empty read shows that opening discarded the
    // waiting input.
    EXPECT_TRUE(RawSerial::readAvailable(port->get(), 100).bytes.empty());

    // Bytes that a cooked terminal would change or swallow arrive as they were sent.
    const Bytes binary = {'\r', '\n', 0x03, 0x11, 0x13, 0x7F, 0xFF, 0x00};
    ASSERT_TRUE(pty.send(binary));
    Bytes got;
    // Input may arrive over several reads, so the loop waits with poll, failing after five
    // seconds, until all eight bytes are in.
    while (got.size() < binary.size()) {
        pollfd fd{port->get(), POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, 5000), 1);
        const auto chunk = RawSerial::readAvailable(port->get(), 100);
        got.insert(got.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    EXPECT_EQ(got, binary);
}

TEST(RawSerial, CookedTerminalIsNotRaw) {
    test::PseudoTerminal pty;
    UniqueFd port(::open(pty.port.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(port);
    EXPECT_FALSE(RawSerial::isRaw(port.get()));
    // A false result here comes with the port turned raw, so false marks success for makeRaw.
    EXPECT_FALSE(RawSerial::makeRaw(port.get()));
    EXPECT_TRUE(RawSerial::isRaw(port.get()));
    EXPECT_FALSE(RawSerial::isRaw(-1));
}

class PipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        in.reset(fds[0]);
        out.reset(fds[1]);
        // Only the read end is non-blocking, so readAvailable returns once the pipe is empty
        // rather than waiting.
        ASSERT_EQ(::fcntl(in.get(), F_SETFL, O_NONBLOCK), 0);
    }

    void write(std::size_t count) {
        const Bytes bytes(count, 0x5A);
        ASSERT_EQ(::write(out.get(), bytes.data(), count), static_cast<ssize_t>(count));
    }

    UniqueFd in;
    UniqueFd out;
};

TEST_F(PipeTest, ReadsWholeChunksUntilTheLimitIsReached) {
    // Reads come in 4096-byte chunks until at least max bytes are read or the pipe is empty: 4097
    // takes two chunks for 8192 bytes, 65536 stops at the 10000 written, and max 0 reads nothing.
    const struct {
        std::size_t max;
        std::size_t read;
    } cases[] = {
        {0, 0}, {1, 4096}, {4096, 4096}, {4097, 8192}, {65536, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        write(10000);
        const auto first = RawSerial::readAvailable(in.get(), c.max);
        EXPECT_EQ(first.bytes.size(), c.read);
        EXPECT_FALSE(first.ended);
        // The rest waits for the next read.
        EXPECT_EQ(RawSerial::readAvailable(in.get(), 1 << 20).bytes.size(), 10000 - c.read);
    }
}

TEST_F(PipeTest, EndOfFileEndsTheReadAfterTheLastBytes) {
    EXPECT_FALSE(RawSerial::readAvailable(in.get(), 100).ended); // nothing waiting yet
    write(10);
    // Closing the only write end lets the same call take the ten bytes and then see end of file.
    out.reset();
    const auto chunk = RawSerial::readAvailable(in.get(), 100);
    EXPECT_EQ(chunk.bytes.size(), 10u);
    EXPECT_TRUE(chunk.ended);
}

TEST(RawSerial, HungUpTerminalEndsTheRead) {
    test::PseudoTerminal pty;
    auto port = RawSerial::openForReading(pty.port);
    ASSERT_TRUE(port) << port.error();
    EXPECT_FALSE(RawSerial::readAvailable(port->get(), 100).ended);
    pty.unplug();
    EXPECT_TRUE(RawSerial::readAvailable(port->get(), 100).ended);
}

} // namespace
} // namespace veltoria
