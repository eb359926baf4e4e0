#pragma once

#include "kit/platform/mounted_volumes.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// One line of a mountinfo table, its escapes decoded.
struct MountinfoEntry {
    std::string root;       ///< the folder of the file system mounted here
    std::string mountPoint; ///< where it is mounted
    std::string fsType;
    std::string source; ///< the device or other source, such as "/dev/sdb1"

    bool operator==(const MountinfoEntry&) const = default;
};

/// The entries of a mountinfo table, in its order. Fields are split at single spaces, so an empty
/// field stays empty; octal escapes ("\040" for a space) are decoded; a line without the
/// separator "-" or with too few fields is skipped. Pure.
std::vector<MountinfoEntry> parseMountinfo(std::string_view text);

/// The volumes of a mountinfo table a user could browse to: those backed by a device node
/// ("/dev/…"), mounted at an absolute path with no hidden ("."-prefixed) folder. Pure.
std::vector<MountedVolume> mountedVolumes(std::string_view mountinfo);

/// The mounted volumes read from the kernel's mountinfo table of this process.
class MountinfoVolumes final : public MountedVolumes {
public:
    explicit MountinfoVolumes(std::filesystem::path table = "/proc/self/mountinfo");

    std::vector<MountedVolume> volumes() const override;

private:
    std::filesystem::path table_;
};

} // namespace veltoria
