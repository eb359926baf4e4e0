#pragma once

#include "kit/platform/usb_registry.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace veltoria {

/// The USB registry read from the kernel's sysfs tree of USB devices and interfaces.
///
/// Devices are the entries of the root whose names have no colon ("1-1.2"), their location;
/// interfaces are the entries named "<device>:<configuration>.<interface>". Both are listed in
/// the plain text order of their names, which follows the bus and port a device is plugged into,
/// so two scans of an unchanged bus agree. A device's entry id is its bus number in the high 32
/// bits and its device number in the low ones: the kernel hands out a new device number whenever
/// a device enumerates, so a re-plugged board gets a new id. A device without a readable bus or
/// device number is left out, and so are its serial ports. Serial ports are the entries of an
/// interface's "tty" folder; they are looked for only under the devices asked about.
class SysfsUsbRegistry final : public UsbRegistry {
public:
    explicit SysfsUsbRegistry(std::filesystem::path root = "/sys/bus/usb/devices");

    std::vector<UsbDevice> devices() const override;
    std::vector<UsbSerialPort> serialPortsOf(std::span<const UsbDevice> devices) const override;

private:
    std::filesystem::path root_;
};

/// The interface number a CDC serial port is known by, which is that of its data interface,
/// given the number of the control interface its tty hangs under. `descriptors` is the device's
/// raw descriptor dump (the device descriptor, then each configuration with its subordinate
/// descriptors) and `configuration` the active configuration value. The data interface is the
/// first subordinate interface of the CDC union that names this control interface in the active
/// configuration; without such a union (or when the dump cannot be read) it is the next interface,
/// control + 1, as CDC devices lay them out. Never reads past `descriptors`.
int cdcDataInterface(int controlInterface, std::span<const std::uint8_t> descriptors,
                     std::optional<int> configuration);

} // namespace veltoria
