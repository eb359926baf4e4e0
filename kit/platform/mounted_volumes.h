#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// Tells one mount from another: a drive unmounted and mounted again at the same place is
/// another mount, with another id and often another device.
struct MountIdentity {
    std::uint64_t id = 0; ///< the system's id of the mount, never reused while it is listed
    unsigned major = 0;   ///< the device number of what is mounted
    unsigned minor = 0;

    bool operator==(const MountIdentity&) const = default;
};

/// A mounted volume the user could browse to.
struct MountedVolume {
    std::filesystem::path path; ///< where it is mounted
    std::string name;           ///< the last part of `path`, as a file manager names it
    /// Which mount it is; none when the system does not say.
    std::optional<MountIdentity> mount = std::nullopt;

    bool operator==(const MountedVolume&) const = default;
};

/// Lists the mounted volumes.
class MountedVolumes {
public:
    virtual ~MountedVolumes() = default;

    /// Every mounted volume, in the order the system lists them; an empty list when the list
    /// can't be read. Any thread.
    virtual std::vector<MountedVolume> volumes() const = 0;

    /// Whether `mount` is still mounted and the device it mounts is still there. Unlike a look
    /// at the volume's files, which a mount that outlives its device may still serve from the
    /// system's cache, this asks the system's own tables. False when they can't be read. Any
    /// thread.
    virtual bool stillMounted(const MountIdentity& mount) const = 0;
};

} // namespace veltoria
