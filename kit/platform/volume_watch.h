#pragma once

#include <functional>

namespace veltoria {

/// Tells when the set of mounted volumes may have changed, so that whoever lists them can look
/// again.
class VolumeWatch {
public:
    virtual ~VolumeWatch() = default;

    /// From now on calls `changed` on the main thread after each mount or unmount, for as long
    /// as the watch exists; replaces the function given before. A watch that can't see the
    /// system's mounts never calls it. Main thread only.
    virtual void watch(std::function<void()> changed) = 0;
};

} // namespace veltoria
