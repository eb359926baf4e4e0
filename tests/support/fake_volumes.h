#pragma once

#include "kit/platform/mounted_volumes.h"
#include "kit/platform/volume_watch.h"
#include "tests/support/fake_watch.h"

#include <algorithm>
#include <vector>

namespace veltoria::test {

/// Mounted volumes that are exactly the ones a test lists; a mount is still there while a listed
/// volume has its identity and its device is not among the removed ones.
class FakeMountedVolumes final : public MountedVolumes {
public:
    std::vector<MountedVolume> list;
    /// Listed mounts whose device was removed: the table keeps them, the device is gone.
    std::vector<MountIdentity> removedDevices;

    std::vector<MountedVolume> volumes() const override { return list; }
    bool stillMounted(const MountIdentity& mount) const override {
        return std::any_of(list.begin(), list.end(),
                           [&](const MountedVolume& v) { return v.mount == mount; }) &&
               std::find(removedDevices.begin(), removedDevices.end(), mount) ==
                   removedDevices.end();
    }
};

/// A volume watch that reports a mount or unmount when the test calls `notify`.
class FakeVolumeWatch final : public FakeWatch<VolumeWatch> {};

} // namespace veltoria::test
