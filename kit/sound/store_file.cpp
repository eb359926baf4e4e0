#include "kit/sound/store_file.h"

#include "kit/base/file_io.h"
#include "kit/base/format.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace veltoria::StoreFile {

namespace fs = std::filesystem;

namespace {

// Set-aside names tried before giving up: far more than anyone keeps.
constexpr int maxSetAsideNames = 1000;
// Temporary names tried before giving up; each is random, so a clash is already rare.
constexpr int maxTemporaryNames = 100;
// How often a lock held by someone else is tried again.
constexpr std::chrono::milliseconds lockRetry{5};

std::string inQuotes(const fs::path& path) {
    std::string text = "\"";
    text += path.string();
    text += '"';
    return text;
}

Failure writeFailure(const fs::path& target, int error) {
    return Failure{"Could not write " + inQuotes(target) + ": " + systemErrorText(error) + "."};
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen; errno holds the reason on false.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Makes a rename inside `folder` survive a power cut. Best effort: the rename itself already
// happened, so a failure here is not one of the write.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Creates a new, empty hidden file beside `target` with `mode`, less the user's umask, which the
// system applies; -1 with errno set on failure. `temporary` receives its name.
int createTemporary(const fs::path& target, mode_t mode, std::string& temporary) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int randomLetters = 6;
    // As much of the target's name as leaves room for the dots and letters round it, so that a
    // target whose name is as long as allowed has a temporary file too.
    const std::string stem = cutName(target.filename().string(), maxNameBytes - 2 - randomLetters);
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(letters) - 2);
    for (int attempt = 0; attempt < maxTemporaryNames; ++attempt) {
        std::string name = ".";
        name += stem;
        name += '.';
        for (int i = 0; i < randomLetters; ++i) {
            name += letters[pick(device)];
        }
        temporary = (folderOf(target) / name).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1; // errno is EEXIST
}

// The file a shared replacement writes over keeps its permissions; the user changed them.
bool keepPermissionsOf(const fs::path& target, int fd) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return true; // a new file: the permissions it was created with stand
    }
    return ::fchmod(fd, info.st_mode & 0777) == 0;
}

// ".presets.json" + `suffix` in the folder of "presets.json".
fs::path besideAsHidden(const fs::path& target, const char* suffix) {
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    return folderOf(target) / name;
}

// The file that writers waiting for the lock of `target` queue on.
fs::path queueFileOf(const fs::path& target) {
    return besideAsHidden(target, ".queue");
}

Failure stillWriting(const fs::path& target) {
    return Failure{"Could not write " + inQuotes(target) +
                   ": another window or program is still writing it."};
}

// What came of waiting for a lock.
enum class Wait { taken, timedOut, noLocks };

// Takes the exclusive lock of the open file `fd`, trying again every `lockRetry` while another
// holds it, until `giveUp`.
Wait lockWithin(int fd, std::chrono::steady_clock::time_point giveUp) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return Wait::noLocks;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return Wait::timedOut;
        }
        std::this_thread::sleep_for(lockRetry);
    }
    return Wait::taken;
}

fs::path setAsideName(const fs::path& path, int attempt) {
    std::string name = path.stem().string() + ".unreadable";
    if (attempt > 1) {
        name += '-';
        name += formatInteger(attempt);
    }
    return folderOf(path) / (name + path.extension().string());
}

} // namespace

std::string cutName(std::string name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return name;
    }
    // A byte 10xxxxxx continues the character before it.
    while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) {
        --bytes;
    }
    name.resize(bytes);
    return name;
}

Expected<std::string, ReadFailure> read(const fs::path& path, std::size_t maxBytes) {
    using Kind = ReadFailure::Kind;
    // Non-blocking, so that a pipe in the file's place cannot hang the caller.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            std::error_code ignored;
            if (!fs::exists(fs::symlink_status(path, ignored))) {
                return ReadFailure{Kind::missing, "It does not exist."};
            }
        }
        return ReadFailure{Kind::unreadable,
                           "It could not be opened: " + systemErrorText(errno) + "."};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return ReadFailure{Kind::notRegular, "It is not a regular file."};
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return ReadFailure{Kind::tooLarge, "It is larger than " +
                                               formatInteger(static_cast<long long>(maxBytes)) +
                                               " bytes."};
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return ReadFailure{Kind::unreadable,
                               "It could not be read: " + systemErrorText(errno) + "."};
        }
        if (got == 0) {
            break; // shrank while being read: keep what is there
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

std::optional<Result<std::string>> readIfPresent(const fs::path& path, std::size_t maxBytes) {
    Expected<std::string, ReadFailure> bytes = read(path, maxBytes);
    if (bytes) {
        return Result<std::string>(std::move(*bytes));
    }
    if (bytes.failure().kind == ReadFailure::Kind::missing) {
        return std::nullopt;
    }
    return Result<std::string>(Failure{bytes.failure().text});
}

Result<Replacement> Replacement::prepare(const fs::path& target, std::string_view bytes,
                                         Sharing sharing) {
    const fs::path folder = folderOf(target);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return Failure{"Could not create the folder " + inQuotes(folder) + ": " + error.message() +
                       "."};
    }
    std::string temporary;
    Descriptor fd(createTemporary(target, sharing == Sharing::ownerOnly ? 0600 : 0666, temporary));
    if (fd.get() < 0) {
        return writeFailure(target, errno);
    }
    Replacement replacement(target, temporary); // removes the file on every failure below
    if (sharing == Sharing::asUserFiles && !keepPermissionsOf(target, fd.get())) {
        return writeFailure(target, errno);
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        return writeFailure(target, errno);
    }
    return replacement;
}

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
    other.temporary_.clear();
}

Replacement::~Replacement() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

Result<void> Replacement::commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return writeFailure(target_, errno); // the destructor removes the temporary file
    }
    temporary_.clear();
    syncFolder(folderOf(target_));
    return {};
}

bool Stamp::operator==(const Stamp& other) const {
    const auto same = [](const std::timespec& a, const std::timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

std::optional<Stamp> stampOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

fs::path lockFileOf(const fs::path& target) {
    return besideAsHidden(target, ".lock");
}

Result<Lock> Lock::take(const fs::path& target, std::chrono::milliseconds patience) {
    std::error_code ignored;
    fs::create_directories(folderOf(target), ignored);
    const fs::path lockFile = lockFileOf(target);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return Lock(-1, systemErrorText(error));
    }
    Lock lock(fd); // closes the file, and so lets go of the lock, on every way out
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // Only the writer at the head of the queue tries the lock, so a writer that has just let go
    // of it queues behind one already waiting instead of taking it straight back. Without a
    // queue file (it cannot be opened, or holds no locks) writers simply try the lock.
    Descriptor queue(::open(queueFileOf(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (queue.get() >= 0 && lockWithin(queue.get(), giveUp) == Wait::timedOut) {
        return stillWriting(target);
    }
    switch (lockWithin(fd, giveUp)) {
    case Wait::taken:
        break;
    case Wait::timedOut:
        return stillWriting(target);
    case Wait::noLocks:
        ::close(std::exchange(lock.fd_, -1)); // no locks here: nothing is held
        break;
    }
    return lock; // the queue file closes, and the next writer in it moves up
}

Lock::Lock(Lock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), unguarded_(std::move(other.unguarded_)) {
}

Lock::~Lock() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the lock
    }
}

Result<std::optional<fs::path>> setAside(const fs::path& path) {
    for (int attempt = 1; attempt <= maxSetAsideNames; ++attempt) {
        const fs::path candidate = setAsideName(path, attempt);
        if (renameNoReplace(path, candidate)) {
            return std::optional<fs::path>(candidate);
        }
        if (errno == ENOENT) {
            return std::optional<fs::path>(); // removed meanwhile: nothing left to keep
        }
        if (errno != EEXIST) {
            return Failure{"Could not move " + inQuotes(path) +
                           " aside: " + systemErrorText(errno) + "."};
        }
    }
    return Failure{"Could not move " + inQuotes(path) + " aside: every name for it is taken."};
}

} // namespace veltoria::StoreFile
