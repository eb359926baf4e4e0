#include "kit/platform/linux/udev_usb_monitor.h"

#include <libudev.h>
#include <system_error>

namespace veltoria {

std::unique_ptr<UdevUsbMonitor> UdevUsbMonitor::open(const std::filesystem::path& control) {
    // Without the daemon the "udev" source stays silent for good: better to say so and let
    // the caller look from time to time.
    std::error_code error;
    if (!std::filesystem::exists(control, error)) {
        return nullptr;
    }
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr) {
        udev_unref(context);
        return nullptr;
    }
    std::unique_ptr<UdevUsbMonitor> opened(new UdevUsbMonitor(context, monitor));
    // Devices and their interfaces, and the serial ports that hang under them, which come a
    // moment after their device.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0 || udev_monitor_get_fd(monitor) < 0) {
        return nullptr;
    }
    return opened;
}

UdevUsbMonitor::UdevUsbMonitor(udev* context, udev_monitor* monitor)
    : context_(context), monitor_(monitor) {
}

UdevUsbMonitor::~UdevUsbMonitor() {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int UdevUsbMonitor::descriptor() const {
    return udev_monitor_get_fd(monitor_);
}

bool UdevUsbMonitor::drain() {
    // The socket is non-blocking: receiving ends when nothing more waits.
    bool any = false;
    errno = 0;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        any = true;
        errno = 0;
    }
    // Announcements that overflowed the socket's buffer are lost, and with them perhaps a
    // change: better to look once too often.
    return any || errno == ENOBUFS;
}

} // namespace veltoria
