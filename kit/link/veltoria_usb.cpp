/*
 * Finds instruments and other development boards in a USB registry listing. Instruments are picked
 * by vendor and product id. scan turns them into a sorted signature of entry ids plus a summary
 * taken from the first one. Both scan and serialPorts look up the instruments' serial ports and
 * order them by interface number through the same helper. USBBoardInfo::scan filters devices by
 * vendor, then sorts and deduplicates them; its summary and id format one board for display.
 */
#include "kit/link/veltoria_usb.h"

#include "kit/base/format.h"

#include <algorithm>
#include <tuple>

namespace veltoria {
namespace {

constexpr int instrumentVendorID = 0x1209;

// A device missing either id is never an instrument. Comparing the optional vendor id to a number
// is false when it is empty.
bool isInstrument(std::optional<int> vendorID, std::optional<int> productID) {
    return vendorID == instrumentVendorID && productID &&
           VeltoriaUSB::productIDs.contains(*productID);
}

// The instruments among the devices, in the registry's order.
std::vector<UsbDevice> instruments(std::span<const UsbDevice> devices) {
    std::vector<UsbDevice> found;
    for (const UsbDevice& device : devices) {
        if (isInstrument(device.vendorID, device.productID)) {
            found.push_back(device);
        }
    }
    return found;
}

// The instrument ports whose interface number is known, by interface number.
std::vector<HardwareSummary::Port> ports(const std::vector<UsbSerialPort>& serialPorts) {
    std::vector<HardwareSummary::Port> kept;
    for (const UsbSerialPort& port : serialPorts) {
        // Ports with no interface number, or a negative one, are dropped before sorting.
        if (isInstrument(port.vendorID, port.productID) && port.interfaceNumber &&
            *port.interfaceNumber >= 0) {
            kept.push_back({port.path, *port.interfaceNumber});
        }
    }
    // stable_sort keeps the registry's order among equal numbers: two ports both on interface 0
    // stay as listed.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.interface < b.interface; });
    return kept;
}

} // namespace

VeltoriaUSB::Scan VeltoriaUSB::scan(const UsbRegistry& registry) {
    return scan(registry, registry.devices());
}

VeltoriaUSB::Scan VeltoriaUSB::scan(const UsbRegistry& registry,
                                    std::span<const UsbDevice> devices) {
    Scan result;
    const std::vector<UsbDevice> found = instruments(devices);
    for (const UsbDevice& device : found) {
        result.signature.push_back(device.entryID);
    }
    // Sorting makes the signature independent of the registry's order, so two scans of the same
    // devices compare equal through Scan's operator==.
    std::sort(result.signature.begin(), result.signature.end());
    // With no instrument found, info stays empty and signature is empty.
    if (!found.empty()) {
        const UsbDevice& first = found.front();
        // productID is present because isInstrument required it. The ports belong to every
        // instrument found, not only the first.
        result.info =
            HardwareSummary::USBInfo{instrumentVendorID, *first.productID, first.name.value_or(""),
                                     ports(registry.serialPortsOf(found))};
    }
    return result;
}

std::vector<HardwareSummary::Port> VeltoriaUSB::serialPorts(const UsbRegistry& registry) {
    return ports(registry.serialPortsOf(instruments(registry.devices())));
}

std::vector<USBBoardInfo> USBBoardInfo::scan(const UsbRegistry& registry) {
    return scan(registry.devices());
}

std::vector<USBBoardInfo> USBBoardInfo::scan(std::span<const UsbDevice> devices) {
    std::vector<USBBoardInfo> boards;
    for (const UsbDevice& device : devices) {
        if (device.vendorID && vendors.contains(*device.vendorID)) {
            boards.push_back(
                {*device.vendorID, device.productID.value_or(0), device.name.value_or("")});
        }
    }
    // Sorted by name; vendor and product only break ties so that the order never wavers.
    const auto key = [](const USBBoardInfo& b) {
        return std::tie(b.name, b.vendorID, b.productID);
    };
    // std::unique removes only adjacent duplicates, so the sort must come first. Boards with the
    // same name, vendor and product land next to each other, and operator== compares exactly those
    // fields.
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
