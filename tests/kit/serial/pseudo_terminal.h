#pragma once

#include "kit/base/unique_fd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace veltoria::test {

/// A pseudo-terminal pair standing in for a board's serial port: the code under test opens
/// `port`, the test writes what the board would send into `board`.
struct PseudoTerminal {
    UniqueFd board;
    std::string port;

    PseudoTerminal() : board(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (!board || grantpt(board.get()) != 0 || unlockpt(board.get()) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        port = ptsname(board.get());
    }

    /// Writes all of `bytes` as the board; the port's reader drains them as they come.
    void send(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(board.get(), bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ADD_FAILURE() << "writing to the pseudo-terminal failed";
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    /// Closes the board's side: the port hangs up, as when the board is unplugged.
    void unplug() { board.reset(); }
};

} // namespace veltoria::test
