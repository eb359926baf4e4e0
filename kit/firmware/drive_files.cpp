#include "kit/firmware/drive_files.h"

#include "kit/base/file_io.h"
#include "kit/base/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltoria {

int writeSyncAndClose(int fd, std::span<const std::uint8_t> bytes) {
    int error = 0;
    if (!writeAll(fd, bytes)) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path,
                                                         std::size_t limit) {
    // Non-blocking, so that opening a FIFO returns at once; it is refused below.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t size = 0;
    // The file may grow while it is read: read until its end, at most one byte past the limit.
    while (size <= limit) {
        if (size == data.size()) {
            data.resize(std::min(limit + 1, data.size() * 2));
        }
        const ssize_t n = ::read(file.get(), data.data() + size, data.size() - size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    if (size > limit) {
        return std::nullopt;
    }
    data.resize(size);
    return data;
}

Result<std::filesystem::path> writeNewFile(const std::filesystem::path& folder,
                                           const std::string& name,
                                           std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target = folder / name;
    std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
    auto failed = [&](int error) {
        return Failure{"Could not save " + name + " in " + folder.string() + ": " +
                       systemErrorText(error) + "."};
    };
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failed(errno);
    }
    int error = writeSyncAndClose(fd, bytes);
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

} // namespace veltoria
