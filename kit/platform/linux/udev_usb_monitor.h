#pragma once

#include <filesystem>
#include <memory>

struct udev;
struct udev_monitor;

namespace veltoria {

/// The kernel's announcements of USB devices, interfaces and serial ports coming and going, as
/// the udev daemon passes them on over netlink once it has set the device up.
///
/// Whoever owns it waits until `descriptor()` is readable and then calls `drain()`. One
/// thread at a time.
class UdevUsbMonitor {
public:
    /// Where the udev daemon listens while it runs.
    static constexpr const char* daemonControl = "/run/udev/control";

    /// Opens the monitor; null when no udev daemon runs (`control` does not exist), so that
    /// nothing would ever be announced, or when the netlink socket can't be opened.
    static std::unique_ptr<UdevUsbMonitor>
    open(const std::filesystem::path& control = daemonControl);
    ~UdevUsbMonitor();
    UdevUsbMonitor(const UdevUsbMonitor&) = delete;
    UdevUsbMonitor& operator=(const UdevUsbMonitor&) = delete;

    /// Readable while announcements wait; non-blocking.
    int descriptor() const;

    /// Reads every waiting announcement; true when there was at least one, or when some were
    /// lost because too many came at once. Never blocks.
    bool drain();

private:
    UdevUsbMonitor(udev* context, udev_monitor* monitor);

    udev* context_;
    udev_monitor* monitor_;
};

} // namespace veltoria
