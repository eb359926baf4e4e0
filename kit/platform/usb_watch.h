#pragma once

#include <functional>

namespace veltoria {

/// Tells when a device on USB may have been plugged in, unplugged or re-enumerated, so that
/// whoever lists the devices need only look again then.
class UsbWatch {
public:
    /// Seconds after which whoever lists the devices looks again although an active watch
    /// heard nothing: a watch may open and yet never hear a change (a sandbox whose network
    /// namespace gets no device announcements), or miss one.
    static constexpr double missedChangeInterval = 30;

    virtual ~UsbWatch() = default;

    /// Whether the watch hears the system's USB changes. A watch that doesn't never calls
    /// back, and whoever lists the devices has to look again from time to time. Main thread
    /// only.
    virtual bool active() const = 0;

    /// From now on calls `changed` on the main thread after changes on USB, for as long as the
    /// watch exists; several changes in a row may give one call. Replaces the function given
    /// before. Main thread only.
    virtual void watch(std::function<void()> changed) = 0;
};

} // namespace veltoria
