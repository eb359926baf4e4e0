/*
 * Reads and writes files on a drive or folder with POSIX calls. readRegularFile opens a file
 * without blocking and checks that the opened descriptor is a regular file within a size limit. It
 * then reads the file to its end and reports problems as ReadFailure cases with user texts.
 * writeNewFile writes under a temporary name through a FileWriter such as writeSyncAndClose, then
 * renames; syncFolder flushes a folder's entries.
 */
#include "kit/firmware/drive_files.h"

#include "kit/base/file_io.h"
#include "kit/base/format.h"
#include "kit/base/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltoria {

namespace {

/// What stands under a name that is not a regular file, as "a folder".
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something other than a file";
}

} // namespace

ReadFailure ReadFailure::missing() {
    return {Case::missing, systemErrorText(ENOENT)};
}

ReadFailure ReadFailure::notFile(std::string what) {
    return {Case::notFile, "it is " + what + ", not a file"};
}

ReadFailure ReadFailure::tooLarge(std::size_t limit) {
    return {Case::tooLarge,
            "it holds more than " + formatInteger(static_cast<long long>(limit)) + " bytes"};
}

ReadFailure ReadFailure::error(int error) {
    return {Case::error, systemErrorText(error)};
}

FileWriteResult writeSyncAndClose(int fd, std::span<const std::uint8_t> bytes) {
    FileWriteResult result;
    // The first error wins: fsync is skipped after a failed write, and a close error is kept only
    // when nothing failed before; the descriptor is closed in every case.
    result.allWritten = writeAll(fd, bytes);
    if (!result.allWritten) {
        result.error = errno;
    }
    if (result.error == 0 && ::fsync(fd) != 0) {
        result.error = errno;
    }
    if (::close(fd) != 0 && result.error == 0) {
        result.error = errno;
    }
    return result;
}

Expected<std::vector<std::uint8_t>, ReadFailure> readRegularFile(const std::filesystem::path& path,
                                                                 std::size_t limit) {
    // Non-blocking, so that opening a FIFO returns at once; it is refused below.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) {
        return errno == ENOENT ? ReadFailure::missing() : ReadFailure::error(errno);
    }
    struct stat info {};
    // The opened descriptor is checked rather than the path, so the file judged is the one that is
    // read even if the name changes in between.
    if (::fstat(file.get(), &info) != 0) {
        return ReadFailure::error(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return ReadFailure::notFile(kindOf(info.st_mode));
    }
    // A file that is already too large is refused before any read.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return ReadFailure::tooLarge(limit);
    }
    // The one spare byte lets a file that grew since fstat be noticed.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t size = 0;
    // The file may grow while it is read: read until its end, at most one byte past the limit.
    while (size <= limit) {
        if (size == data.size()) {
            data.resize(std::min(limit + 1, data.size() * 2));
        }
        const ssize_t n = ::read(file.get(), data.data() + size, data.size() - size);
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ReadFailure::error(errno);
        }
        if (n == 0) {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    if (size > limit) {
        return ReadFailure::tooLarge(limit);
    }
    data.resize(size);
    return data;
}

Result<std::filesystem::path> writeNewFile(const std::filesystem::path& folder,
                                           const std::string& name,
                                           std::span<const std::uint8_t> bytes,
                                           const FileWriter& writer) {
    const std::filesystem::path target = folder / name;
    // The hidden name sits in the same folder as the target, so the rename stays within one file
    // system; mkostemp fills in the six X's.
    std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
    auto failed = [&](int error) {
        return Failure{"Could not save " + name + " in " + folder.string() + ": " +
                       systemErrorText(error) + "."};
    };
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failed(errno);
    }
    // The descriptor is not closed here, so the writer closes it, as writeSyncAndClose does; the
    // rename runs only after a clean write.
    int error = writer(fd, bytes).error;
    if (error == 0 && !renameNoReplace(temporary, target)) {
        error = errno;
    }
    // The temporary name goes in every case; after the rename it is already gone.
    ::unlink(temporary.c_str());
    if (error != 0) {
        return failed(error);
    }
    return target;
}

int syncFolder(const std::filesystem::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return errno;
    }
    // EINVAL counts as success, because some file systems can't sync a folder and report it that
    // way; otherwise the result is 0 or the errno.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return errno;
    }
    return 0;
}

} // namespace veltoria
