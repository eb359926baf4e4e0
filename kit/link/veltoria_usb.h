#pragma once

#include "kit/link/hardware_summary.h"
#include "kit/platform/usb_registry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// Finds the instrument on USB (vendor 0x1209 of the pid.codes range) with its serial ports.
class VeltoriaUSB {
public:
    VeltoriaUSB() = delete;

    /// The instrument's product ids under vendor 0x1209; 3 also offers the microphone's port.
    inline static const std::set<int> productIDs{2, 3};

    /// What one look at the registry found.
    struct Scan {
        /// The first instrument the registry lists, with the ports of every instrument.
        std::optional<HardwareSummary::USBInfo> info;
        /// The entry ids of every instrument found, ascending; a re-plug changes it.
        std::vector<std::uint64_t> signature;

        bool operator==(const Scan&) const = default;
    };

    /// Looks for instruments; an unreadable registry gives a scan that found none. Runs on the
    /// caller's thread.
    static Scan scan(const UsbRegistry& registry);
    /// The same among `devices`, a listing the caller already took from `registry` (so that
    /// several scans share one look at the bus); only the instruments' serial ports are then
    /// looked for in the registry.
    static Scan scan(const UsbRegistry& registry, std::span<const UsbDevice> devices);

    /// The serial ports of every instrument, by interface number (equal numbers keep the
    /// registry's order). Ports whose interface number is unknown are left out; an unreadable
    /// registry gives none. Runs on the caller's thread.
    static std::vector<HardwareSummary::Port> serialPorts(const UsbRegistry& registry);
};

/// Another development board on USB, listed by its vendor so that its firmware can be named.
struct USBBoardInfo {
    int vendorID = 0;  ///< one of the keys of `vendors`
    int productID = 0; ///< 0 when the registry gives none
    std::string name;  ///< the product name, empty when the registry gives none

    /// The only vendors whose boards are listed, with the names shown for them.
    inline static const std::map<int, std::string> vendors{
        {0x2886, "Seeed Studio"}, {0x2fe3, "Zephyr"}, {0x239a, "Adafruit"}};

    /// The boards of the listed vendors, each distinct board once, sorted by name. An unreadable
    /// registry gives none. Runs on the caller's thread.
    static std::vector<USBBoardInfo> scan(const UsbRegistry& registry);
    /// The same among `devices`, a listing the caller already took. Pure.
    static std::vector<USBBoardInfo> scan(std::span<const UsbDevice> devices);

    /// Such as "Feather (Adafruit firmware)"; "USB device" stands in for an empty name.
    std::string summary() const;
    /// Vendor and product id as four lower-case hex digits each, then the name: "239a:8029 X".
    std::string id() const;

    bool operator==(const USBBoardInfo&) const = default;
};

} // namespace veltoria

template <> struct std::hash<veltoria::USBBoardInfo> {
    std::size_t operator()(const veltoria::USBBoardInfo& board) const noexcept {
        const std::hash<int> h;
        return h(board.vendorID) ^ (h(board.productID) * 31) ^
               (std::hash<std::string>()(board.name) * 961);
    }
};
