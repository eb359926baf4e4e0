#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// A device on USB as the registry lists it.
struct UsbDevice {
    /// Identifies this plug-in of the device: it stays the same while the device stays attached
    /// and changes when the device is re-plugged or re-enumerates.
    std::uint64_t entryID = 0;
    std::optional<int> vendorID;     ///< missing when the registry gives none or it does not parse
    std::optional<int> productID;    ///< missing when the registry gives none or it does not parse
    std::optional<std::string> name; ///< the product string, when the device offers one
    /// Where the registry keeps the device, so that its serial ports are found without walking
    /// the others again (sysfs: the device's folder name, such as "1-1.2").
    std::string location{};

    bool operator==(const UsbDevice&) const = default;
};

/// A serial port offered by a device on USB.
struct UsbSerialPort {
    std::string path; ///< the device node, such as "/dev/ttyACM0"
    std::uint64_t deviceEntryID = 0;
    std::optional<int> vendorID;
    std::optional<int> productID;
    /// The number of the port's data interface; missing when the registry does not give it.
    std::optional<int> interfaceNumber;

    bool operator==(const UsbSerialPort&) const = default;
};

/// Lists the devices on USB and the serial ports they offer.
class UsbRegistry {
public:
    virtual ~UsbRegistry() = default;

    /// Every device on USB, in an order that stays the same from call to call while nothing is
    /// plugged or unplugged. Gives an empty list when the registry cannot be read. Any thread.
    virtual std::vector<UsbDevice> devices() const = 0;

    /// The serial ports offered by `devices`, entries of a listing by `devices()`, ordered by
    /// device as given and then by interface; only these devices are looked at. A device that
    /// is gone by now offers none, and an unreadable registry gives an empty list. Any thread.
    virtual std::vector<UsbSerialPort> serialPortsOf(std::span<const UsbDevice> devices) const = 0;

    /// Every serial port of every device, as `serialPortsOf(devices())`. Any thread.
    std::vector<UsbSerialPort> serialPorts() const { return serialPortsOf(devices()); }
};

} // namespace veltoria
