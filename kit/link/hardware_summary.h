#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// What the system knows about the connected board, condensed into one value for the views.
struct HardwareSummary {
    // ---- Nested types -------------------------------------------------------------------------

    /// One serial port the instrument offers over USB.
    struct Port {
        /// What the firmware serves on a port, fixed by its USB interface number.
        enum class Role { diagnostics, microphonePCM, other };

        std::string path;  ///< the serial device, such as "/dev/ttyACM0"
        int interface = 0; ///< the USB interface number of the port's data interface

        /// Interface 1 carries diagnostics, interface 5 the microphone's PCM stream.
        static Role role(int interface);
        Role role() const { return role(interface); }

        bool operator==(const Port&) const = default;
    };

    /// The instrument as the USB registry shows it.
    struct USBInfo {
        int vendorID = 0;
        int productID = 0;
        std::string name;
        std::vector<Port> ports;

        /// Vendor and product id as four lower-case hex digits each, such as "1209:0003".
        std::string idString() const;
        /// The first port whose role is the microphone's PCM stream, or nothing.
        std::optional<Port> pcmPort() const;

        bool operator==(const USBInfo&) const = default;
    };
};

/// The raw text of a port role: "diagnostics", "microphonePCM" or "other".
std::string_view rawValue(HardwareSummary::Port::Role role);

} // namespace veltoria
