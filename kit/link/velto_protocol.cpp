/*
 * Checks a raw byte against the protocol's message-type codes, and turns a received code into a
 * MessageType only when it is one the enumeration defines.
 */
#include "kit/link/velto_protocol.h"

namespace veltoria::VeltoProtocol {

std::optional<MessageType> messageType(std::uint8_t code) {
    // The enumeration's underlying type is a byte, so casting first is well defined. A code that
    // matches no case, such as 0x43, falls through to nothing.
    switch (static_cast<MessageType>(code)) {
    case MessageType::hello:
    case MessageType::getConfig:
    case MessageType::setConfig:
    case MessageType::action:
    case MessageType::telemetryStart:
    case MessageType::telemetryStop:
    case MessageType::getStatus:
    case MessageType::helloReply:
    case MessageType::config:
    case MessageType::actionAck:
    case MessageType::telemetryAck:
    case MessageType::status:
    case MessageType::telemetry:
    case MessageType::telemetryTouches:
    case MessageType::error:
        return static_cast<MessageType>(code);
    }
    return std::nullopt;
}

} // namespace veltoria::VeltoProtocol
