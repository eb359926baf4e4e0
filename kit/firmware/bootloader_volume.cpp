/*
 * Inspects a folder as a UF2 bootloader drive. inspect checks that the folder is a directory,
 * reads its information file with a size cap and maps the read outcome to Failure cases;
 * hasCurrentUF2 only tests whether the flash-dump name exists.
 */
#include "kit/firmware/bootloader_volume.h"

#include "kit/base/unicode.h"
#include "kit/firmware/drive_files.h"

#include <system_error>

namespace veltoria::BootloaderVolume {

std::string Failure::errorDescription() const {
    switch (case_) {
    case Case::notDirectory:
        return "The selected item is not a folder or mounted drive.";
    case Case::noInfo:
        return "No INFO_UF2.TXT: this is not a UF2 bootloader drive. Double-press RESET on the "
               "board and select the drive that appears.";
    case Case::unreadableInfo:
        return std::string(infoName) + " can't be read (" + reason_ + ").";
    }
    return {};
}

Expected<BootloaderInfo, Failure> inspect(const std::filesystem::path& drive) {
    std::error_code error;
    // A failed status query also leaves this false, so it is reported as notDirectory.
    if (!std::filesystem::is_directory(drive, error)) {
        return Failure::notDirectory();
    }
    const auto bytes = readRegularFile(drive / infoName, maxInfoSize);
    if (!bytes) {
        return bytes.failure().kind() == ReadFailure::Case::missing
                   ? Failure::noInfo()
                   : Failure::unreadableInfo(bytes.error());
    }
    // The bytes are repaired to valid UTF-8 before parsing, so a damaged file still yields its
    // readable fields.
    return BootloaderInfo(repairedUtf8(*bytes));
}

bool hasCurrentUF2(const std::filesystem::path& drive) {
    std::error_code error;
    // Any error reads as absent.
    return std::filesystem::exists(drive / currentName, error);
}

} // namespace veltoria::BootloaderVolume
