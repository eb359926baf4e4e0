#include "kit/serial/serial_reader.h"

#include "kit/serial/raw_serial.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>

namespace veltoria {

Result<std::unique_ptr<SerialReader>> SerialReader::start(UniqueFd port, const std::string& name,
                                                          std::size_t maxPerRead,
                                                          Handlers handlers) {
    UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) {
        return Failure{"eventfd failed: " + std::generic_category().message(errno)};
    }
    std::unique_ptr<SerialReader> reader(
        new SerialReader(std::move(port), std::move(wake), maxPerRead, std::move(handlers)));
    try {
        reader->thread_ = std::thread([raw = reader.get()] { raw->run(); });
    } catch (const std::system_error& error) {
        return Failure{"Could not start a thread: " + error.code().message()};
    }
    // Thread names are limited to 15 characters; the tail is the informative part.
    const std::string shortName = name.size() > 15 ? name.substr(name.size() - 15) : name;
    pthread_setname_np(reader->thread_.native_handle(), shortName.c_str());
    return reader;
}

SerialReader::SerialReader(UniqueFd port, UniqueFd wake, std::size_t maxPerRead, Handlers handlers)
    : port_(std::move(port)), wake_(std::move(wake)), maxPerRead_(maxPerRead),
      handlers_(std::move(handlers)) {
}

SerialReader::~SerialReader() {
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        // A full counter still wakes the reader, so a failed write changes nothing.
        [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
}

void SerialReader::run() {
    std::array<pollfd, 2> fds{pollfd{port_.get(), POLLIN, 0}, pollfd{wake_.get(), POLLIN, 0}};
    bool ended = false;
    while (!stopping_ && !ended) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ended = true;
            break;
        }
        if (stopping_ || fds[1].revents != 0) {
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
    port_.reset();
    if (ended && !stopping_ && handlers_.ended) {
        handlers_.ended();
    }
}

} // namespace veltoria
