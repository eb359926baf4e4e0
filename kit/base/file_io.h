#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace veltoria {

/// The system's text for an error number, such as "No such file or directory". Any thread.
std::string systemErrorText(int error);

/// Writes every byte to `fd`, going on after interruptions; false with errno set when a write
/// fails. Any thread.
bool writeAll(int fd, std::span<const std::uint8_t> bytes);
inline bool writeAll(int fd, std::string_view bytes) {
    return writeAll(fd,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

/// Renames `from` to `to` unless something named `to` exists; false with errno set otherwise
/// (EEXIST when `to` exists). On a file system without a no-replace rename, a hard link
/// followed by removing `from` does the same. Any thread.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace veltoria
