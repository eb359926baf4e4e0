#pragma once

#include "kit/base/expected.h"
#include "kit/base/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// Why a file could not be read whole.
class ReadFailure {
public:
    enum class Case { missing, notFile, tooLarge, error };

    static ReadFailure missing();
    /// Something else stands under the name: `what` names it ("a folder", "a named pipe").
    static ReadFailure notFile(std::string what);
    /// The file holds more than `limit` bytes.
    static ReadFailure tooLarge(std::size_t limit);
    /// Opening or reading it failed with the error number `error`.
    static ReadFailure error(int error);

    Case kind() const { return case_; }
    /// What is wrong with the file, to stand after its name in parentheses: "it is a folder,
    /// not a file", "it holds more than 65535 bytes", or the system's text of a read error.
    std::string errorDescription() const { return text_; }

    bool operator==(const ReadFailure&) const = default;

private:
    ReadFailure(Case kind, std::string text) : case_(kind), text_(std::move(text)) {}
    Case case_;
    std::string text_;
};

/// The whole content of the regular file at `path`. Fails with `missing` when nothing has that
/// name, `notFile` for a folder, a FIFO, a device or the like, `tooLarge` when it holds more than
/// `limit` bytes, and `error` when it cannot be opened or read. Never blocks on a FIFO and never
/// reads more than `limit` + 1 bytes. Any thread.
Expected<std::vector<std::uint8_t>, ReadFailure> readRegularFile(const std::filesystem::path& path,
                                                                 std::size_t limit);

/// How writing, synchronising and closing a file ended.
struct FileWriteResult {
    /// The error number of the first step that failed; 0 when all three worked.
    int error = 0;
    /// Whether the system took every byte; false when writing itself failed part-way.
    bool allWritten = false;

    bool operator==(const FileWriteResult&) const = default;
};

/// Writes `bytes` to an open file, synchronises it to the device and closes it, whatever fails.
/// The step of a backup or an install that puts bytes on a device; tests give one that fails or
/// stores other bytes.
using FileWriter = std::function<FileWriteResult(int fd, std::span<const std::uint8_t> bytes)>;

/// The system's `FileWriter`: every byte, then fsync, then close. Any thread.
FileWriteResult writeSyncAndClose(int fd, std::span<const std::uint8_t> bytes);

/// Writes `bytes` as the new file `name` in `folder` through `writer`: first under a temporary
/// name, synchronised, then renamed into place without replacing, so the name either holds every
/// byte or does not exist. An existing file of that name is never replaced. Fails with a
/// user-facing text that names the file and the system's reason. Any thread.
Result<std::filesystem::path> writeNewFile(const std::filesystem::path& folder,
                                           const std::string& name,
                                           std::span<const std::uint8_t> bytes,
                                           const FileWriter& writer = writeSyncAndClose);

/// Synchronises the entries of `folder` (files made or renamed in it) to the device. Returns 0,
/// or the error number of the failure; a file system that can't synchronise folders is no
/// failure. Any thread.
int syncFolder(const std::filesystem::path& folder);

} // namespace veltoria
