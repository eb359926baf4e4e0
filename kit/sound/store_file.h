#pragma once

#include "kit/base/expected.h"
#include "kit/base/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// Reading and atomically replacing one small file that the application owns, so that a reader
/// always finds either the old file or the complete new one. Main thread; no locks.
namespace StoreFile {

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
