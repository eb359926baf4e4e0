/*
 * Sorts the running firmware into one of four cases by ordering its version against the carried
 * one.
 */
#include "kit/firmware/firmware_status.h"

namespace veltoria {

FirmwareStatus FirmwareStatus::compare(const FirmwareVersion& installed,
                                       const std::optional<FirmwareVersion>& bundled) {
    // Checked first: without a carried version no comparison is made.
    if (!bundled) {
        return noBundledFirmware();
    }
    if (installed < *bundled) {
        return updateAvailable(installed, *bundled);
    }
    if (installed > *bundled) {
        return newerThanApp(installed, *bundled);
    }
    return current();
}

} // namespace veltoria
