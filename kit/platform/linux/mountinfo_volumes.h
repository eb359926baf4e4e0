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
    /// The mount's id and the device number of what it mounts.
    MountIdentity identity = {};

    bool operator==(const MountinfoEntry&) const = default;
};

/// The entries of a mountinfo table, in its order. Fields are split at single spaces, so an empty
/// field stays empty; octal escapes ("\040" for a space) are decoded; a line without the
/// separator "-", with too few fields, or whose id or device number is no number is skipped.
/// Pure.
std::vector<MountinfoEntry> parseMountinfo(std::string_view text);

/// The volumes of a mountinfo table a user could browse to: those backed by a device node
/// ("/dev/…"), mounted at an absolute path with no hidden ("."-prefixed) folder, each with its
/// identity. Pure.
std::vector<MountedVolume> mountedVolumes(std::string_view mountinfo);

/// Whether `mountinfo` still lists `mount` and the block device it mounts is still in the sysfs
/// tree at `sysfs` ("dev/block/MAJOR:MINOR"). A mount of no block device (major 0, such as a
/// FUSE file system) is judged by the table alone. Reads `sysfs`; any thread.
bool stillMounted(std::string_view mountinfo, const MountIdentity& mount,
                  const std::filesystem::path& sysfs);

/// The mounted volumes read from the kernel's mountinfo table of this process, and the devices
/// they mount from its sysfs tree.
class MountinfoVolumes final : public MountedVolumes {
public:
    explicit MountinfoVolumes(std::filesystem::path table = "/proc/self/mountinfo",
                              std::filesystem::path sysfs = "/sys");

    std::vector<MountedVolume> volumes() const override;
    bool stillMounted(const MountIdentity& mount) const override;

private:
    /// The table's text, within a bound; empty when it can't be read.
    std::string readTable() const;

    std::filesystem::path table_;
    std::filesystem::path sysfs_;
};

} // namespace veltoria
