/*
 * Decodes the instrument's touch-frame System Exclusive message into a TelemetryTouches. decode
 * rejects a wrong frame, then reads the sequence number and each contact's two 14-bit values,
 * scaled to 0 to 1.
 */
#include "kit/link/telemetry_touches.h"

#include "kit/link/seven_bit.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_protocol.h"

namespace veltoria {
namespace {

using namespace seven_bit;

// Offsets from the 0xF0: the payload starts with the format byte, then the sequence number,
// then the contact count, then four bytes per contact.
constexpr std::size_t minLength = 12;
// Index 7 follows the seven header bytes (F0, manufacturer, two signature bytes, version, type and
// id), so the payload starts with the format byte.
constexpr std::size_t payloadStart = 7;
constexpr std::size_t payloadHeader = 4;
constexpr std::size_t bytesPerContact = 4;

} // namespace

std::optional<TelemetryTouches> TelemetryTouches::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < minLength || !isTouches(bytes) || bytes.back() != VeltoProtocol::sysExEnd ||
        !allSevenBit(bytes.subspan(1, bytes.size() - 2))) {
        return std::nullopt;
    }
    const auto payload = bytes.subspan(payloadStart, bytes.size() - payloadStart - 1);
    if (payload.size() < payloadHeader || payload[0] != format) {
        return std::nullopt;
    }
    const std::size_t count = payload[3];
    // For example, a count of 2 needs a payload of 4 + 4 * 2 = 12 bytes, so the whole message is 7
    // + 12 + 1 = 20 bytes; any other length fails.
    if (count > static_cast<std::size_t>(maxTouches) ||
        payload.size() != payloadHeader + bytesPerContact * count) {
        return std::nullopt;
    }
    TelemetryTouches result;
    result.seq = u14(payload.data() + 1);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* contact = payload.data() + payloadHeader + bytesPerContact * k;
        // Dividing by 16383, the largest 14-bit value, maps each raw position and size onto 0 to
        // 1. append cannot refuse here because count was already checked against the capacity.
        result.touches.append({u14(contact) / 16383.0, u14(contact + 2) / 16383.0});
    }
    return result;
}

bool TelemetryTouches::isTouches(std::span<const std::uint8_t> bytes) {
    return hasType(bytes, VeltoProtocol::MessageType::telemetryTouches);
}

} // namespace veltoria
