#pragma once

#include "kit/link/velto_protocol.h"

#include <cstdint>
#include <vector>

namespace veltoria::test {

/// A whole protocol message of `type` with `id` and `payload`, framed as the instrument frames
/// its replies; nothing is checked, so tests can build malformed messages too.
inline std::vector<std::uint8_t> veltoFrame(std::uint8_t type, std::uint8_t id,
                                            const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> bytes = {VeltoProtocol::sysExStart,
                                       VeltoProtocol::manufacturerID,
                                       VeltoProtocol::signature[0],
                                       VeltoProtocol::signature[1],
                                       VeltoProtocol::version,
                                       type,
                                       id};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.push_back(VeltoProtocol::sysExEnd);
    return bytes;
}

inline std::vector<std::uint8_t> veltoFrame(VeltoProtocol::MessageType type, std::uint8_t id,
                                            const std::vector<std::uint8_t>& payload) {
    return veltoFrame(VeltoProtocol::rawValue(type), id, payload);
}

} // namespace veltoria::test
