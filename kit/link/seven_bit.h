#pragma once

#include "kit/link/velto_protocol.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Reading the 7-bit number encodings inside the protocol's System Exclusive messages. Callers
// check the message length before calling; these helpers read exactly the bytes they are given.
namespace veltoria::seven_bit {

/// Whether a message of at least 6 bytes is one of the instrument's own and carries `type`.
inline bool hasType(std::span<const std::uint8_t> bytes, VeltoProtocol::MessageType type) {
    return bytes.size() >= 6 && bytes[0] == VeltoProtocol::sysExStart &&
           bytes[1] == VeltoProtocol::manufacturerID && bytes[2] == VeltoProtocol::signature[0] &&
           bytes[3] == VeltoProtocol::signature[1] && bytes[5] == VeltoProtocol::rawValue(type);
}

/// Whether every byte of the range is a 7-bit value.
inline bool allSevenBit(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        if (byte >= 0x80) {
            return false;
        }
    }
    return true;
}

/// Two 7-bit bytes, high part first: 0 to 16,383.
inline int u14(const std::uint8_t* p) {
    return p[0] * 128 + p[1];
}

/// Three 7-bit bytes, high part first: 0 to 2,097,151.
inline int u21(const std::uint8_t* p) {
    return p[0] * 16384 + p[1] * 128 + p[2];
}

/// Three 7-bit bytes holding a 16-bit two's-complement number (2 + 7 + 7 bits): the low 16 bits
/// of the 21-bit value, read as signed.
inline int s16(const std::uint8_t* p) {
    const auto pattern = static_cast<std::uint16_t>(u21(p) & 0xFFFF);
    return static_cast<std::int16_t>(pattern);
}

} // namespace veltoria::seven_bit
