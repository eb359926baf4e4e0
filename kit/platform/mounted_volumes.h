#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltoria {

/// A mounted volume the user could browse to.
struct MountedVolume {
    std::filesystem::path path; ///< where it is mounted
    std::string name;           ///< the last part of `path`, as a file manager names it

    bool operator==(const MountedVolume&) const = default;
};

/// Lists the mounted volumes.
class MountedVolumes {
public:
    virtual ~MountedVolumes() = default;

    /// Every mounted volume, in the order the system lists them; an empty list when the list
    /// can't be read. Any thread.
    virtual std::vector<MountedVolume> volumes() const = 0;
};

} // namespace veltoria
