/*
 * Builds request frames and decodes reply frames of the instrument's System Exclusive protocol.
 * Every request is the seven-byte header from header, an optional payload and 0xF7. decodeReply
 * first checks the shared frame with isReplyFrame, then maps byte 5 to a message type and hands
 * the payload between the id byte and the final 0xF7 to that type's decoder. Each body decoder
 * returns nothing on a wrong length or value, and any such failure makes the whole reply nothing.
 */
#include "kit/link/velto_codec.h"

#include "kit/link/seven_bit.h"

#include <algorithm>
#include <bitset>

namespace veltoria::VeltoCodec {
namespace {

using VeltoProtocol::MessageType;

Bytes request(MessageType type, int id, std::initializer_list<std::uint8_t> payload = {}) {
    Bytes bytes = header(type, id);
    // Reserving room for the payload and the end byte lets the insert and push_back run without a
    // further reallocation.
    bytes.reserve(bytes.size() + payload.size() + 1);
    bytes.insert(bytes.end(), payload);
    bytes.push_back(VeltoProtocol::sysExEnd);
    return bytes;
}

std::uint8_t sevenBits(int value) {
    // Keeps the low seven bits, so an id of 130 is sent as 2 and ids repeat every 128.
    return static_cast<std::uint8_t>(value & 0x7F);
}

using Payload = std::span<const std::uint8_t>;
using Body = std::optional<VeltoReply::Payload>;

// Each decoder below checks the payload's length before it reads any byte.

Body decodeHello(Payload p) {
    // Thirteen bytes: version, three firmware bytes, variant, capabilities, maximum length,
    // parameter count, a 21-bit uptime in three bytes and a 14-bit boot id in two.
    if (p.size() != 13) {
        return std::nullopt;
    }
    VeltoReply::Hello h;
    h.protocolVersion = p[0];
    h.firmware = FirmwareVersion{p[1], p[2], p[3]};
    h.variant = p[4];
    h.capabilities = p[5];
    h.maxMessageLength = p[6];
    h.paramCount = p[7];
    h.uptimeSeconds = seven_bit::u21(&p[8]);
    h.bootID = seven_bit::u14(&p[11]);
    return h;
}

using ParamSet = std::bitset<VeltoParams::allCases.size() + 1>; // indexed by parameter number

ParamSet pageSet(int page) {
    ParamSet set;
    for (VeltoParam param : VeltoParams::params(page)) {
        set.set(rawValue(param));
    }
    return set;
}

// A settings reply must carry exactly one whole page: numbers this application does not know
// are skipped (newer firmware may add some), but a repeated parameter or a value the
// parameter does not accept makes the whole reply untrustworthy.
Body decodeConfig(Payload p) {
    // After the two generation bytes and the persistent flag comes a run of three-byte triples. A
    // 9-byte payload holds two triples, while an 8-byte one is rejected.
    if (p.size() < 3 || (p.size() - 3) % 3 != 0) {
        return std::nullopt;
    }
    VeltoReply::Config c;
    c.generation = seven_bit::u14(&p[0]);
    c.persistent = p[2] != 0;
    ParamSet received;
    std::optional<int> firstPage;
    for (std::size_t i = 3; i + 3 <= p.size(); i += 3) {
        const std::optional<VeltoParam> param = VeltoParams::fromRaw(p[i]);
        if (!param) {
            continue;
        }
        const int value = seven_bit::u14(&p[i + 1]);
        // The repeat test runs before the bit is set, so a second triple for the same parameter
        // finds its bit already set and fails the reply.
        if (!accepts(*param, value) || received.test(rawValue(*param))) {
            return std::nullopt;
        }
        received.set(rawValue(*param));
        // The page of the first known parameter decides which page the whole reply must cover.
        firstPage = firstPage.value_or(page(*param));
        c.configuration.set(*param, value);
    }
    // The comparison is exact: a missing parameter of that page, or a known one from another page,
    // fails. A run that is empty or holds only unknown numbers leaves firstPage empty and fails
    // too.
    if (!firstPage || received != pageSet(*firstPage)) {
        return std::nullopt;
    }
    c.page = *firstPage;
    return c;
}

Body decodeActionAck(Payload p) {
    if (p.size() != 1) {
        return std::nullopt;
    }
    const std::optional<VeltoAction> a = VeltoActions::fromRaw(p[0]);
    if (!a) {
        return std::nullopt;
    }
    return VeltoReply::ActionAck{*a};
}

Body decodeTelemetryAck(Payload p) {
    if (p.size() != 4) {
        return std::nullopt;
    }
    return VeltoReply::TelemetryAck{p[0], p[1], p[2], p[3]};
}

Body decodeStatus(Payload p) {
    const std::optional<DeviceStatus> status = DeviceStatus::fromPayload(p);
    if (!status) {
        return std::nullopt;
    }
    return VeltoReply::Status{*status};
}

Body decodeError(Payload p) {
    if (p.size() != 2) {
        return std::nullopt;
    }
    return VeltoReply::Error{p[0], p[1]};
}

Body decodeBody(MessageType type, Payload p) {
    switch (type) {
    case MessageType::helloReply:
        return decodeHello(p);
    case MessageType::config:
        return decodeConfig(p);
    case MessageType::actionAck:
        return decodeActionAck(p);
    case MessageType::telemetryAck:
        return decodeTelemetryAck(p);
    case MessageType::status:
        return decodeStatus(p);
    case MessageType::error:
        return decodeError(p);
    default:
        // Requests and stream frames are not replies.
        return std::nullopt;
    }
}

// The frame every reply shares: F0 7D "VL" 01 type id payload F7, 8 to 64 bytes, 7-bit inside.
bool isReplyFrame(std::span<const std::uint8_t> bytes) {
    // bytes[4] and back() are read only after isFrameLength and isVeltoSysEx have passed, which
    // guarantee enough bytes.
    if (!VeltoProtocol::isFrameLength(bytes.size()) || !isVeltoSysEx(bytes) ||
        bytes.back() != VeltoProtocol::sysExEnd || bytes[4] != VeltoProtocol::version) {
        return false;
    }
    return seven_bit::allSevenBit(bytes.subspan(1, bytes.size() - 2));
}

} // namespace

Bytes header(MessageType type, int id) {
    return {VeltoProtocol::sysExStart,
            VeltoProtocol::manufacturerID,
            VeltoProtocol::signature[0],
            VeltoProtocol::signature[1],
            VeltoProtocol::version,
            VeltoProtocol::rawValue(type),
            sevenBits(id)};
}

Bytes hello(int id) {
    return request(MessageType::hello, id, {VeltoProtocol::version});
}

Bytes getConfig(int id) {
    return request(MessageType::getConfig, id);
}

Bytes getConfig(int id, int page) {
    return request(MessageType::getConfig, id, {sevenBits(page)});
}

std::optional<Bytes> setConfig(int id, std::span<const ParamValue> pairs) {
    if (pairs.empty() || pairs.size() > static_cast<std::size_t>(VeltoProtocol::maxSetParams)) {
        return std::nullopt;
    }
    // Uses the same indexing as ParamSet, so a repeated parameter is caught by its bit before any
    // of its bytes are written.
    std::bitset<VeltoParams::allCases.size() + 1> seen;
    Bytes bytes = header(MessageType::setConfig, id);
    for (const auto& [param, value] : pairs) {
        if (seen.test(rawValue(param)) || !accepts(param, value)) {
            return std::nullopt;
        }
        seen.set(rawValue(param));
        // Every accepted value fits 14 bits: high 7 bits first.
        bytes.insert(bytes.end(), {rawValue(param), sevenBits(value >> 7), sevenBits(value)});
    }
    bytes.push_back(VeltoProtocol::sysExEnd);
    return bytes;
}

Bytes action(int id, VeltoAction a) {
    return request(MessageType::action, id, {rawValue(a)});
}

std::optional<Bytes> telemetryStart(int id, int rateHz) {
    // The rate travels as a single byte, so this range also keeps it within 7 bits.
    if (rateHz < 1 || rateHz > 100) {
        return std::nullopt;
    }
    return request(MessageType::telemetryStart, id, {static_cast<std::uint8_t>(rateHz)});
}

Bytes telemetryStop(int id) {
    return request(MessageType::telemetryStop, id);
}

Bytes getStatus(int id) {
    return request(MessageType::getStatus, id);
}

// Hot: on the receive path, kept with its other code (see MIDIClient::receive).
[[gnu::hot]] bool isVeltoSysEx(std::span<const std::uint8_t> bytes) {
    // Only the first four bytes are compared, and the size test comes first so that all four are
    // in range.
    return bytes.size() >= 4 && bytes[0] == VeltoProtocol::sysExStart &&
           bytes[1] == VeltoProtocol::manufacturerID && bytes[2] == VeltoProtocol::signature[0] &&
           bytes[3] == VeltoProtocol::signature[1];
}

std::optional<VeltoReply> decodeReply(std::span<const std::uint8_t> bytes) {
    if (!isReplyFrame(bytes)) {
        return std::nullopt;
    }
    const std::optional<MessageType> type = VeltoProtocol::messageType(bytes[5]);
    if (!type) {
        return std::nullopt;
    }
    // Byte 6 is the id. The payload runs from index 7 up to the final 0xF7 but not including it,
    // so an 8-byte frame has an empty payload.
    Body body = decodeBody(*type, bytes.subspan(7, bytes.size() - 8));
    if (!body) {
        return std::nullopt;
    }
    // The reply carries the id byte exactly as received at index 6.
    return VeltoReply{bytes[6], std::move(*body)};
}

} // namespace veltoria::VeltoCodec
