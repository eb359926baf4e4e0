#pragma once

#include "kit/base/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// The whole content of the regular file at `path`; nothing when it is not a regular file (a
/// folder, a FIFO, a device), cannot be read, or holds more than `limit` bytes. Never blocks on
/// a FIFO and never reads more than `limit` + 1 bytes. Any thread.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path,
                                                         std::size_t limit);

/// Writes `bytes` as the new file `name` in `folder`: first under a temporary name, synchronised,
/// then renamed into place without replacing, so the name either holds every byte or does not
/// exist. An existing file of that name is never replaced. Fails with a user-facing text that names
/// the file and the system's reason. Any thread.
Result<std::filesystem::path> writeNewFile(const std::filesystem::path& folder,
                                           const std::string& name,
                                           std::span<const std::uint8_t> bytes);

/// Writes every byte to `fd`, synchronises it to the device and closes it, whatever fails.
/// Returns 0, or the error number of the first step that failed. Any thread.
int writeSyncAndClose(int fd, std::span<const std::uint8_t> bytes);

} // namespace veltoria
