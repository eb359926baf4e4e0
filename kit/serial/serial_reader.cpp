#include "kit/serial/serial_reader.h"

#include "kit/serial/raw_serial.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <system_error>

namespace veltoria {

Result<std::unique_ptr<SerialReader>> SerialReader::start(UniqueFd port, const std::string& name,
                                                          std::size_t maxPerRead,
                                                          Handlers handlers) {
    std::optional<WakeFd> wake = WakeFd::create();
    if (!wake) {
        return Failure{"eventfd failed: " + std::generic_category().message(errno)};
    }
    std::unique_ptr<SerialReader> reader(
        new SerialReader(std::move(port), std::move(*wake), maxPerRead, std::move(handlers)));
    SerialReader* raw = reader.get();
    const std::error_code error =
        reader->thread_.start(name, {.body = [raw] { raw->run(); },
                                     .wake = [raw] { raw->wake_.signal(); },
                                     .escaped = [raw](const std::string&) { raw->finish(true); }});
    if (error) {
        return Failure{"Could not start a thread: " + error.message()};
    }
    return reader;
}

SerialReader::SerialReader(UniqueFd port, WakeFd wake, std::size_t maxPerRead, Handlers handlers)
    : port_(std::move(port)), wake_(std::move(wake)), maxPerRead_(maxPerRead),
      handlers_(std::move(handlers)) {
}

SerialReader::~SerialReader() {
    thread_.stop();
}

void SerialReader::run() {
    std::array<pollfd, 2> fds{pollfd{port_.get(), POLLIN, 0}, pollfd{wake_.fd(), POLLIN, 0}};
    bool ended = false;
    while (!thread_.stopping() && !ended) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ended = true;
            break;
        }
        if (thread_.stopping() || fds[1].revents != 0) {
            break;
        }
        const short revents = fds[0].revents;
        if (revents == 0) {
            continue;
        }
        RawSerial::Chunk chunk = RawSerial::readAvailable(port_.get(), maxPerRead_);
        if (!chunk.bytes.empty() && handlers_.bytes) {
            handlers_.bytes(chunk.bytes);
        }
        // A port that went away can stay "readable" for ever; a hang-up or error that brought no
        // bytes ends the reading instead of spinning on it.
        ended =
            chunk.ended || ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && chunk.bytes.empty());
    }
    finish(ended);
}

// Closes the port; when reading stopped by itself, the owner hears of it unless the reader is
// being destroyed, and only once, even when an exception escapes the handler itself.
void SerialReader::finish(bool ended) {
    port_.reset();
    if (ended && !endedReported_ && !thread_.stopping() && handlers_.ended) {
        endedReported_ = true;
        handlers_.ended();
    }
}

} // namespace veltoria
