#include "kit/platform/linux/input_poll.h"

#include <cerrno>

namespace veltoria {

InputPoll pollInput(std::vector<pollfd>& fds, int timeoutMs) {
    int ready = 0;
    do {
        ready = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return {InputPoll::Kind::failed, MidiFailure{"poll", -errno}};
    }
    for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
        // The input went away: report it once rather than spin on the error. An invalid
        // descriptor reads as EBADF, an error or hang-up as the device being gone.
        if ((fds[i].revents & POLLNVAL) != 0) {
            return {InputPoll::Kind::failed, MidiFailure{"poll", -EBADF}};
        }
        if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) {
            return {InputPoll::Kind::failed, MidiFailure{"poll", -ENODEV}};
        }
    }
    if (!fds.empty() && fds.back().revents != 0) {
        return {InputPoll::Kind::wake, std::nullopt};
    }
    return {InputPoll::Kind::input, std::nullopt};
}

} // namespace veltoria
