#include "kit/link/hardware_summary.h"

#include "kit/base/format.h"

namespace veltoria {

// ---- Port ---------------------------------------------------------------------------------------

HardwareSummary::Port::Role HardwareSummary::Port::role(int interface) {
    switch (interface) {
    case 1:
        return Role::diagnostics;
    case 5:
        return Role::microphonePCM;
    default:
        return Role::other;
    }
}

std::string_view rawValue(HardwareSummary::Port::Role role) {
    switch (role) {
    case HardwareSummary::Port::Role::diagnostics:
        return "diagnostics";
    case HardwareSummary::Port::Role::microphonePCM:
        return "microphonePCM";
    case HardwareSummary::Port::Role::other:
        break;
    }
    return "other";
}

// ---- USBInfo ------------------------------------------------------------------------------------

std::string HardwareSummary::USBInfo::idString() const {
    return cformat("%04x:%04x", vendorID, productID);
}

std::optional<HardwareSummary::Port> HardwareSummary::USBInfo::pcmPort() const {
    for (const Port& port : ports) {
        if (port.role() == Port::Role::microphonePCM) {
            return port;
        }
    }
    return std::nullopt;
}

} // namespace veltoria
