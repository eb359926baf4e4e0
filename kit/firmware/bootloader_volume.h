#pragma once

#include "kit/base/expected.h"
#include "kit/firmware/bootloader_info.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace veltoria {

/// Reads a UF2 bootloader drive (or any folder standing in for one): its information file and
/// whether it offers a dump of the flash.
namespace BootloaderVolume {

inline constexpr const char* infoName = "INFO_UF2.TXT";
inline constexpr const char* currentName = "CURRENT.UF2";
/// The largest information file read.
inline constexpr std::size_t maxInfoSize = 65535;

/// Why a folder could not be inspected, with the text the user sees.
class Failure {
public:
    enum class Case { notDirectory, noInfo };

    static Failure notDirectory() { return Failure(Case::notDirectory); }
    static Failure noInfo() { return Failure(Case::noInfo); }

    Case kind() const { return case_; }
    std::string errorDescription() const;

    bool operator==(const Failure&) const = default;

private:
    explicit Failure(Case kind) : case_(kind) {}
    Case case_;
};

/// The parsed information file of `drive`. Fails with `notDirectory` when `drive` is not a
/// folder, and with `noInfo` when its "INFO_UF2.TXT" is missing, not a regular file, unreadable
/// or longer than `maxInfoSize`. Blocks on file reads; any thread.
Expected<BootloaderInfo, Failure> inspect(const std::filesystem::path& drive);

/// Whether something named "CURRENT.UF2" exists directly inside `drive`; its content is not
/// looked at. Any thread.
bool hasCurrentUF2(const std::filesystem::path& drive);

} // namespace BootloaderVolume
} // namespace veltoria
