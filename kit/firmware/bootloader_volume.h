#pragma once

#include "kit/base/expected.h"
#include "kit/firmware/bootloader_info.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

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
    enum class Case { notDirectory, noInfo, unreadableInfo };

    static Failure notDirectory() { return Failure(Case::notDirectory); }
    static Failure noInfo() { return Failure(Case::noInfo); }
    /// The information file is there but is no file that can be read; `reason` says why.
    static Failure unreadableInfo(std::string reason) {
        return Failure(Case::unreadableInfo, std::move(reason));
    }

    Case kind() const { return case_; }
    std::string errorDescription() const;

    bool operator==(const Failure&) const = default;

private:
    explicit Failure(Case kind, std::string reason = {})
        : case_(kind), reason_(std::move(reason)) {}
    Case case_;
    std::string reason_;
};

/// The parsed information file of `drive`. Fails with `notDirectory` when `drive` is not a
/// folder, with `noInfo` when it has no "INFO_UF2.TXT", and with `unreadableInfo` when that is
/// not a regular file, can't be read or is longer than `maxInfoSize`. Never waits on a FIFO.
/// Blocks on file reads; any thread.
Expected<BootloaderInfo, Failure> inspect(const std::filesystem::path& drive);

/// Whether something named "CURRENT.UF2" exists directly inside `drive`; its content is not
/// looked at. Any thread.
bool hasCurrentUF2(const std::filesystem::path& drive);

} // namespace BootloaderVolume
} // namespace veltoria
