/*
 * Compares each new USB signature or hello boot id with the remembered one and stores it, so only
 * a later, differing value reports a change.
 */
#include "kit/link/device_change_detector.h"

#include <utility>

namespace veltoria {

bool DeviceChangeDetector::usbChanged(std::vector<std::uint64_t> signature) {
    const bool changed = usbSignature.has_value() && *usbSignature != signature;
    usbSignature = std::move(signature);
    return changed;
}

bool DeviceChangeDetector::helloChanged(int newBootID) {
    const bool changed = bootID.has_value() && *bootID != newBootID;
    bootID = newBootID;
    return changed;
}

} // namespace veltoria
