/*
 * Answers the handshake reply's feature questions by testing bits of its variant and capability
 * bytes. Most answers read a single bit. Strikes also need the config-pages bit, and the
 * motion-sensor and microphone answers depend on the board capability bit. pages() is built on
 * supportsStrikes and supportsConfigPages.
 */
#include "kit/link/velto_reply.h"

#include "kit/link/velto_protocol.h"

namespace veltoria {
namespace {

// True only when every bit of flag is set in bits; each flag used here is one bit.
constexpr bool has(std::uint8_t bits, std::uint8_t flag) {
    return (bits & flag) == flag;
}

using Hello = VeltoReply::Hello;
namespace P = VeltoProtocol;

} // namespace

bool Hello::isPCMSynthBuild() const {
    return has(variant, P::variantPCMSynth);
}
bool Hello::persistent() const {
    return has(capabilities, P::capPersistent);
}
bool Hello::supportsTelemetry() const {
    return has(capabilities, P::capTelemetry);
}
bool Hello::supportsMultiTouch() const {
    return has(variant, P::variantMultiTouch);
}
bool Hello::hasBLEMIDI() const {
    return has(variant, P::variantBLEMIDI);
}
bool Hello::supportsStatus() const {
    return has(variant, P::variantStatus);
}
bool Hello::supportsConfigPages() const {
    return has(capabilities, P::capConfigPages);
}
bool Hello::supportsStrikes() const {
    return supportsConfigPages() && has(capabilities, P::capStrikes);
}
bool Hello::hasMotionSensor() const {
    // Without the board bit the variant says nothing about the board, so the sensor counts as
    // present; with the board bit, the IMU bit decides.
    return !canEnterBootloader() || has(variant, P::variantIMU);
}
bool Hello::hasMicrophone() const {
    return canEnterBootloader() && has(variant, P::variantMic);
}
bool Hello::canEnterBootloader() const {
    return has(capabilities, P::capBoard);
}

// Example: capabilities 0x30 (config pages and strikes) give {0, 1, 2}, while 0x20 alone fails
// both checks and gives {0}.
std::set<int> Hello::pages() const {
    if (supportsStrikes()) {
        return {0, 1, 2};
    }
    if (supportsConfigPages()) {
        return {0, 1};
    }
    return {0};
}

} // namespace veltoria
