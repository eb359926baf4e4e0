#pragma once

#include "kit/platform/usb_registry.h"

#include <vector>

namespace veltoria::test {

/// A USB registry that lists exactly the devices and serial ports a test puts into it.
class FakeUsbRegistry final : public UsbRegistry {
public:
    std::vector<UsbDevice> deviceList;
    std::vector<UsbSerialPort> portList;

    std::vector<UsbDevice> devices() const override { return deviceList; }
    std::vector<UsbSerialPort> serialPorts() const override { return portList; }
};

} // namespace veltoria::test
