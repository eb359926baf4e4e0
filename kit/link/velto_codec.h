#pragma once

#include "kit/link/velto_action.h"
#include "kit/link/velto_param.h"
#include "kit/link/velto_protocol.h"
#include "kit/link/velto_reply.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltoria {

/// Builds the System Exclusive bytes of each request and decodes the instrument's replies;
/// pure functions that any thread may call. Request ids are written masked to 7 bits.
namespace VeltoCodec {

using Bytes = std::vector<std::uint8_t>;

/// F0 7D "V" "L" 01, the type's code and the id: the seven bytes before every payload.
Bytes header(VeltoProtocol::MessageType type, int id);

/// The handshake, carrying this application's protocol version.
Bytes hello(int id);
/// Reads the settings without naming a page; the instrument answers with page 0.
Bytes getConfig(int id);
/// Reads one settings page.
Bytes getConfig(int id, int page);
/// Writes the pairs in the order given. Nothing unless there are 1 to 16 pairs, no parameter
/// repeats and every value is one the parameter `accepts`.
std::optional<Bytes> setConfig(int id, std::span<const ParamValue> pairs);
Bytes action(int id, VeltoAction a);
/// Starts or renews the sensor stream; nothing unless 1 <= rateHz <= 100.
std::optional<Bytes> telemetryStart(int id, int rateHz);
Bytes telemetryStop(int id);
Bytes getStatus(int id);

/// Whether the bytes start like a message of this protocol (F0 7D "V" "L"); the end, the
/// length and the version are not looked at.
bool isVeltoSysEx(std::span<const std::uint8_t> bytes);

/// The reply these bytes carry, or nothing when they are not a well-formed reply: wrong frame,
/// manufacturer, signature or version, a byte above 0x7F inside the frame, a length outside
/// 8 to 64, a request or stream type, or a payload the type does not allow.
std::optional<VeltoReply> decodeReply(std::span<const std::uint8_t> bytes);

} // namespace VeltoCodec
} // namespace veltoria
