#pragma once

#include "kit/platform/usb_registry.h"
#include "kit/platform/usb_watch.h"
#include "tests/support/fake_watch.h"

#include <cstdint>
#include <vector>

namespace veltoria::test {

/// A USB registry that lists exactly the devices and serial ports a test puts into it; a
/// port belongs to the device with its entry id.
class FakeUsbRegistry final : public UsbRegistry {
public:
    std::vector<UsbDevice> deviceList;
    std::vector<UsbSerialPort> portList;
    /// How often the devices were listed, and the entry ids of each port query.
    mutable int listings = 0;
    mutable std::vector<std::vector<std::uint64_t>> portQueries;

    std::vector<UsbDevice> devices() const override {
        ++listings;
        return deviceList;
    }
    std::vector<UsbSerialPort> serialPortsOf(std::span<const UsbDevice> devices) const override {
        portQueries.emplace_back();
        for (const UsbDevice& device : devices) {
            portQueries.back().push_back(device.entryID);
        }
        std::vector<UsbSerialPort> ports;
        for (const UsbDevice& device : devices) {
            for (const UsbSerialPort& port : portList) {
                if (port.deviceEntryID == device.entryID) {
                    ports.push_back(port);
                }
            }
        }
        return ports;
    }
};

/// A USB watch that reports a plug-in, unplug or re-enumeration when the test calls `notify`;
/// one that does not hear (`hears` false) stands for a system without a monitor.
class FakeUsbWatch final : public FakeWatch<UsbWatch> {
public:
    bool hears = true;

    bool active() const override { return hears; }
};

} // namespace veltoria::test
