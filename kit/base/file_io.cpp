/*
 * Thin wrappers over POSIX calls: an error number's text, writing a whole buffer despite short
 * writes and interruptions, and renaming without overwriting an existing name.
 */
#include "kit/base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace veltoria {

std::string systemErrorText(int error) {
    return std::generic_category().message(error);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the span advances by the count written and the
        // loop goes on.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL or ENOSYS mean the flag or call is unsupported, so the link fallback is tried; any
    // other error is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace veltoria
