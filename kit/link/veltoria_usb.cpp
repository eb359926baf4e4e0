#include "kit/link/veltoria_usb.h"

#include "kit/base/format.h"

#include <algorithm>
#include <tuple>

namespace veltoria {
namespace {

constexpr int instrumentVendorID = 0x1209;

bool isInstrument(std::optional<int> vendorID, std::optional<int> productID) {
    return vendorID == instrumentVendorID && productID &&
           VeltoriaUSB::productIDs.contains(*productID);
}

} // namespace

VeltoriaUSB::Scan VeltoriaUSB::scan(const UsbRegistry& registry) {
    Scan result;
    for (const UsbDevice& device : registry.devices()) {
        if (!isInstrument(device.vendorID, device.productID)) {
            continue;
        }
        result.signature.push_back(device.entryID);
        if (!result.info) {
            result.info = HardwareSummary::USBInfo{
                instrumentVendorID, *device.productID, device.name.value_or(""), {}};
        }
    }
    std::sort(result.signature.begin(), result.signature.end());
    if (result.info) {
        result.info->ports = serialPorts(registry);
    }
    return result;
}

std::vector<HardwareSummary::Port> VeltoriaUSB::serialPorts(const UsbRegistry& registry) {
    std::vector<HardwareSummary::Port> ports;
    for (const UsbSerialPort& port : registry.serialPorts()) {
        if (isInstrument(port.vendorID, port.productID) && port.interfaceNumber &&
            *port.interfaceNumber >= 0) {
            ports.push_back({port.path, *port.interfaceNumber});
        }
    }
    std::stable_sort(ports.begin(), ports.end(),
                     [](const auto& a, const auto& b) { return a.interface < b.interface; });
    return ports;
}

std::vector<USBBoardInfo> USBBoardInfo::scan(const UsbRegistry& registry) {
    std::vector<USBBoardInfo> boards;
    for (const UsbDevice& device : registry.devices()) {
        if (device.vendorID && vendors.contains(*device.vendorID)) {
            boards.push_back(
                {*device.vendorID, device.productID.value_or(0), device.name.value_or("")});
        }
    }
    // Sorted by name; vendor and product only break ties so that the order never wavers.
    const auto key = [](const USBBoardInfo& b) {
        return std::tie(b.name, b.vendorID, b.productID);
    };
    std::sort(boards.begin(), boards.end(),
              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    boards.erase(std::unique(boards.begin(), boards.end()), boards.end());
    return boards;
}

std::string USBBoardInfo::summary() const {
    const auto vendor = vendors.find(vendorID);
    const std::string vendorName =
        vendor != vendors.end() ? vendor->second : cformat("vendor %04x", vendorID);
    return (name.empty() ? std::string("USB device") : name) + " (" + vendorName + " firmware)";
}

std::string USBBoardInfo::id() const {
    return cformat("%04x:%04x %s", vendorID, productID, name);
}

} // namespace veltoria
