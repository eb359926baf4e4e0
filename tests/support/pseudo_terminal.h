#pragma once

#include "kit/base/unique_fd.h"

#include <cstdint>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltoria::test {

/// A pseudo-terminal pair standing in for a board's serial port: the code under test opens
/// `port`, the test writes what the board would send into `board`.
struct PseudoTerminal {
    UniqueFd board;
    std::string port; ///< empty when no pseudo-terminal could be made

    PseudoTerminal() : board(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (board && grantpt(board.get()) == 0 && unlockpt(board.get()) == 0) {
            port = ptsname(board.get());
        }
    }

    bool ok() const { return !port.empty(); }

    /// Writes all of `bytes` as the board; the port's reader drains them as they come. False
    /// when the write failed.
    [[nodiscard]] bool send(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(board.get(), bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// Closes the board's side: the port hangs up, as when the board is unplugged.
    void unplug() { board.reset(); }
};

} // namespace veltoria::test
