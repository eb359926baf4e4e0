#pragma once

#include "kit/platform/mounted_volumes.h"
#include "kit/platform/volume_watch.h"

#include <functional>
#include <utility>
#include <vector>

namespace veltoria::test {

/// Mounted volumes that are exactly the ones a test lists.
class FakeMountedVolumes final : public MountedVolumes {
public:
    std::vector<MountedVolume> list;

    std::vector<MountedVolume> volumes() const override { return list; }
};

/// A volume watch that reports a change when the test says one happened.
class FakeVolumeWatch final : public VolumeWatch {
public:
    void watch(std::function<void()> changed) override { changed_ = std::move(changed); }

    /// A mount or unmount, as the system would report it.
    void notify() const {
        if (changed_) {
            changed_();
        }
    }
    bool watched() const { return static_cast<bool>(changed_); }

private:
    std::function<void()> changed_;
};

} // namespace veltoria::test
