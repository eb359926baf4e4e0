#pragma once

#include "kit/base/expected.h"
#include "kit/base/result.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veltoria {

/// Reading and atomically replacing one small file that the application owns, so that a reader
/// always finds either the old file or the complete new one, and the lock that lets several
/// windows or processes take turns at changing it. Main thread.
namespace StoreFile {

/// The longest name of a file, in bytes, that Linux file systems take.
inline constexpr std::size_t maxNameBytes = 255;

/// `name` (UTF-8) cut to at most `bytes` bytes, never inside a character.
std::string cutName(std::string name, std::size_t bytes);

/// Why `read` gave no content.
struct ReadFailure {
    enum class Kind {
        missing,    ///< nothing is there at all
        notRegular, ///< a folder, pipe, device or socket
        tooLarge,   ///< more than the bytes allowed
        unreadable, ///< it could not be opened or read
    };
    Kind kind = Kind::unreadable;
    /// A sentence on why, such as "It is not a regular file.".
    std::string text;

    std::string errorDescription() const { return text; }
};

/// The whole content of the regular file at `path` when it holds at most `maxBytes`. The file
/// is opened without blocking and checked before anything is read, so a pipe, a device or a
/// huge file is refused without waiting and without reading it.
Expected<std::string, ReadFailure> read(const std::filesystem::path& path, std::size_t maxBytes);

/// The whole content of `path`; nothing when no file is there at all; a text saying why when
/// something is there that cannot be read, or that is larger than `maxBytes`.
std::optional<Result<std::string>> readIfPresent(const std::filesystem::path& path,
                                                 std::size_t maxBytes);

/// What tells one version of a file from another: which file it is (device and inode), its
/// size and its last modification and status change. Replacing the file by a rename or
/// writing it in place gives a new stamp.
struct Stamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    std::timespec modified{};
    std::timespec changed{};

    bool operator==(const Stamp& other) const;
};

/// The stamp of the file at `path` as it is now; nothing when there is none or it cannot be
/// looked at.
std::optional<Stamp> stampOf(const std::filesystem::path& path);

/// An advisory lock on a lock file beside a file ("presets.json" has ".presets.json.lock"),
/// held until the object is dropped. Every writer of the file takes it before it reads what is
/// there and keeps it until its new content is in place, so that two windows or processes
/// never build their new content from the same old one. Writers that have to wait queue on a
/// second file beside it (".presets.json.queue"), so that the lock goes to a writer that waits
/// for it before the one that let go of it can take it again. Both files stay.
class Lock {
public:
    /// Waits up to `patience` for the lock of `target`, creating the target's folder, the lock
    /// file and the queue file as needed. Fails with a text naming `target` only when another
    /// holder keeps the lock that long. Where the lock file cannot be opened (see `unguarded`), or
    /// the file system knows no locks, it gives a lock that holds nothing: the write that follows
    /// then fails with its own reason, or goes ahead unguarded as it would on such a file system.
    static Result<Lock> take(const std::filesystem::path& target,
                             std::chrono::milliseconds patience);

    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&&) = delete;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();

    /// Whether the lock is really held.
    bool held() const { return fd_ >= 0; }

    /// Why nothing is held where the lock file (`lockFileOf`) could not be opened, such as a
    /// lock file that another user owns: the system's reason. Nothing when the lock is held or
    /// the file system knows no locks.
    const std::optional<std::string>& unguarded() const { return unguarded_; }

private:
    explicit Lock(int fd, std::optional<std::string> unguarded = std::nullopt)
        : fd_(fd), unguarded_(std::move(unguarded)) {}

    int fd_; // -1 when nothing is held or once moved from
    std::optional<std::string> unguarded_;
};

/// The lock file of `target`.
std::filesystem::path lockFileOf(const std::filesystem::path& target);

/// Who may read a file that `Replacement` writes.
enum class Sharing {
    /// The user alone (mode 0600): the application's own private files.
    ownerOnly,
    /// As the user's other new files are (0666 less the umask); a file that replaces one keeps
    /// that file's permissions. For files the user saves to be used elsewhere.
    asUserFiles,
};

/// The new content of a file, written and flushed to a temporary file in the target's folder;
/// `commit` moves it over the target. Dropped without a commit, it removes the temporary file.
class Replacement {
public:
    /// Creates the target's folder with any missing parents, then writes `bytes` to a new
    /// temporary file beside the target, readable as `sharing` says, and flushes it to the
    /// disk. Fails with a text naming the folder or the file and the system's reason; no
    /// temporary file is left then.
    static Result<Replacement> prepare(const std::filesystem::path& target, std::string_view bytes,
                                       Sharing sharing = Sharing::ownerOnly);

    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    /// Renames the temporary file over the target in one step. On failure the target keeps its
    /// previous content and the temporary file is removed.
    Result<void> commit();

private:
    Replacement(std::filesystem::path target, std::filesystem::path temporary)
        : target_(std::move(target)), temporary_(std::move(temporary)) {}

    std::filesystem::path target_;
    std::filesystem::path temporary_; // empty once committed or moved from
};

/// Moves the file at `path` to an unused name beside it ("presets.json" becomes
/// "presets.unreadable.json", then "presets.unreadable-2.json" and so on), never replacing an
/// existing file. Gives the new path, nothing when no file was there any more, or a text saying
/// why it could not be moved.
Result<std::optional<std::filesystem::path>> setAside(const std::filesystem::path& path);

} // namespace StoreFile

} // namespace veltoria
