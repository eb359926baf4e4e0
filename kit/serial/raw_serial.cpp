/*
 * Serial port helpers on POSIX terminals. openForReading opens the node without blocking; when
 * permission is refused, it looks up the node's owning group through owningGroup and groupName for
 * the error text. On success it applies makeRaw, raises DTR and flushes pending input.
 * readAvailable drains the port through a fixed stack buffer and reports whether the port can
 * deliver more, and isRaw checks the flags that raw mode clears.
 */
#include "kit/serial/raw_serial.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>

namespace veltoria::RawSerial {
namespace {

constexpr std::size_t scratchSize = 4096;

// Turns an errno value into the standard library's text for it.
std::string systemText(int code) {
    return std::generic_category().message(code);
}

// The reentrant lookup fills caller storage; on ERANGE the buffer doubles from 1024 up to 1 MiB,
// and an ERANGE at that size gives nothing.
std::optional<std::string> groupName(gid_t gid) {
    std::vector<char> storage(1024);
    group entry{};
    group* found = nullptr;
    for (;;) {
        const int err = getgrgid_r(gid, &entry, storage.data(), storage.size(), &found);
        if (err == ERANGE && storage.size() < (1U << 20)) {
            storage.resize(storage.size() * 2);
            continue;
        }
        // A zero result with a null entry means no group has this id.
        if (err != 0 || found == nullptr) {
            return std::nullopt;
        }
        return std::string(found->gr_name);
    }
}

} // namespace

std::string OpenError::description() const {
    std::string text = call + " failed: " + systemText(code);
    // Only a refused open gives advice; with the group "dialout" the text ends "Add your user to
    // the group "dialout", which owns the port, and log in again".
    if (call == "open" && code == EACCES) {
        // Serial nodes belong to a group such as "dialout"; membership only takes effect in a
        // new login session.
        text += ". Add your user to the group ";
        text += group ? "\"" + *group + "\", which owns the port," : "that owns the port";
        text += " and log in again";
    }
    return text;
}

Result<UniqueFd> openForReading(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        // errno is saved at once, before the stat inside owningGroup can overwrite it.
        const int code = errno;
        OpenError error{"open", code, std::nullopt};
        if (code == EACCES) {
            error.group = owningGroup(path);
        }
        return Failure{error.description()};
    }
    if (auto error = makeRaw(fd.get())) {
        return Failure{error->description()};
    }
    // TIOCMBIS sets only the bits passed in, leaving the other modem lines as they are.
    int dtr = TIOCM_DTR;
    ::ioctl(fd.get(), TIOCMBIS, &dtr);
    ::tcflush(fd.get(), TCIFLUSH);
    return fd;
}

std::optional<OpenError> makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return OpenError{"tcgetattr", errno, std::nullopt};
    }
    ::cfmakeraw(&settings);
    // CREAD turns the receiver on and CLOCAL ignores the modem status lines.
    settings.c_cflag |= CREAD | CLOCAL;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        return OpenError{"tcsetattr", errno, std::nullopt};
    }
    return std::nullopt;
}

Chunk readAvailable(int fd, std::size_t max) {
    Chunk chunk;
    std::array<std::uint8_t, scratchSize> scratch;
    while (chunk.bytes.size() < max) {
        // On this non-blocking descriptor, an empty port gives -1 with EAGAIN or EWOULDBLOCK, not
        // a wait.
        const ssize_t got = ::read(fd, scratch.data(), scratch.size());
        if (got > 0) {
            chunk.bytes.insert(chunk.bytes.end(), scratch.begin(), scratch.begin() + got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Only "nothing waiting" leaves the port open for more; end of file, a hang-up (EIO on
        // a terminal) or any other error means it will not deliver again.
        chunk.ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    return chunk;
}

bool isRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return false;
    }
    // Only these flags, all cleared by cfmakeraw, are checked; output processing and character
    // size are not examined.
    const tcflag_t local = ECHO | ISIG | ICANON | IEXTEN;
    const tcflag_t input = ISTRIP | INLCR | IGNCR | ICRNL | IXON;
    return (settings.c_lflag & local) == 0 && (settings.c_iflag & input) == 0;
}

std::optional<std::string> owningGroup(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (auto name = groupName(info.st_gid)) {
        return name;
    }
    // A gid with no group entry is given as its number in text, for example "20".
    return std::to_string(info.st_gid);
}

} // namespace veltoria::RawSerial
