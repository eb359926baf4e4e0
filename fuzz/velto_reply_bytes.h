/*
 * Builds reply messages byte by byte the way the instrument would send them, and produces
 * well-formed replies from fuzzer choices. encodeReply asks replyType for the message type that
 * matches the payload's variant alternative. It writes the codec header with that type and the
 * request id, appends the bytes from replyPayload, and closes with the SysEx end byte. readReply
 * picks one of six reply kinds from FuzzInput and keeps each field within what the encoding can
 * carry, so encodeReply on its result gives a message the decoder should accept.
 */
#pragma once

#include "fuzz/fuzz_input.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_reply.h"

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

// The instrument's side of the replies, written independently of the decoder so that the two
// check each other, and a way to pick a well-formed reply from fuzzer decisions.
namespace veltoria::fuzz {

namespace detail {

// Writes a value as two 7-bit bytes, high part first, and drops bits above the fourteenth; 300
// gives 0x02 then 0x2C.
inline void putU14(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>((value >> 7) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}

inline std::vector<std::uint8_t> replyPayload(const VeltoReply::Payload& payload) {
    std::vector<std::uint8_t> out;
    // Keeps only the low seven bits, so every payload byte stays below 0x80 as SysEx data must.
    const auto u7 = [&out](int value) { out.push_back(static_cast<std::uint8_t>(value & 0x7F)); };
    std::visit(
        [&](const auto& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, VeltoReply::Hello>) {
                u7(body.protocolVersion);
                u7(static_cast<int>(body.firmware.major));
                u7(static_cast<int>(body.firmware.minor));
                u7(static_cast<int>(body.firmware.patch));
                u7(body.variant);
                u7(body.capabilities);
                u7(body.maxMessageLength);
                u7(body.paramCount);
                // Uptime takes 21 bits: the top seven go here and the low fourteen follow through
                // putU14, so 20000 gives 1, 28, 32, and 0x1FFFFF is the largest value that
                // survives.
                u7(body.uptimeSeconds >> 14);
                putU14(out, body.uptimeSeconds);
                putU14(out, body.bootID);
            } else if constexpr (std::is_same_v<T, VeltoReply::Config>) {
                putU14(out, body.generation);
                u7(body.persistent ? 1 : 0);
                // Only the parameters of the reply's page are written, each as its raw id byte
                // followed by its 14-bit value, in the order params() gives them.
                for (VeltoParam p : VeltoParams::params(body.page)) {
                    u7(rawValue(p));
                    putU14(out, body.configuration[p]);
                }
            } else if constexpr (std::is_same_v<T, VeltoReply::ActionAck>) {
                u7(rawValue(body.action));
            } else if constexpr (std::is_same_v<T, VeltoReply::TelemetryAck>) {
                u7(body.rateHz);
                u7(body.leaseSeconds);
                u7(body.frameLength);
                u7(body.format);
            } else if constexpr (std::is_same_v<T, VeltoReply::Error>) {
                u7(body.code);
                u7(body.detail);
            } else {
                // The last alternative, the status, contributes its own payload unchanged.
                const auto bytes = body.status.payload();
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        },
        payload);
    return out;
}

inline VeltoProtocol::MessageType replyType(const VeltoReply::Payload& payload) {
    using VeltoProtocol::MessageType;
    // Entries follow the order of the alternatives in VeltoReply::Payload, because index() selects
    // the entry; the static_assert catches a change in count but not a reordering.
    static constexpr MessageType types[] = {MessageType::helloReply, MessageType::config,
                                            MessageType::actionAck,  MessageType::telemetryAck,
                                            MessageType::error,      MessageType::status};
    static_assert(std::variant_size_v<VeltoReply::Payload> == std::size(types));
    return types[payload.index()];
}

} // namespace detail

/// The whole message the instrument sends for `reply`: a settings page in table order, the
/// persistence flag as 0 or 1. Decoding it gives `reply` back for every reply the decoder makes.
inline std::vector<std::uint8_t> encodeReply(const VeltoReply& reply) {
    std::vector<std::uint8_t> bytes =
        VeltoCodec::header(detail::replyType(reply.payload), reply.requestID);
    const std::vector<std::uint8_t> payload = detail::replyPayload(reply.payload);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.push_back(VeltoProtocol::sysExEnd);
    return bytes;
}

/// A well-formed reply with request id `id`, its kind and fields chosen by `in`.
inline VeltoReply readReply(FuzzInput& in, std::uint8_t id) {
    // Starts as an Error so the reply exists before the kind is chosen; every case replaces the
    // payload.
    VeltoReply reply{id, VeltoReply::Error{}};
    // Six kinds; 5 falls to the default case, the status.
    switch (in.range(0, 5)) {
    case 0: {
        VeltoReply::Hello h;
        // Mostly the protocol version this application speaks, so the handshake goes on.
        h.protocolVersion = in.range(0, 7) == 0 ? in.range(0, 0x7F) : VeltoProtocol::version;
        h.firmware = {in.range(0, 0x7F), in.range(0, 0x7F), in.range(0, 0x7F)};
        h.variant = static_cast<std::uint8_t>(in.range(0, 0x7F));
        h.capabilities = static_cast<std::uint8_t>(in.range(0, 0x7F));
        h.maxMessageLength = in.range(0, 0x7F);
        h.paramCount = in.range(0, 0x7F);
        // These limits match the widths the encoder writes: 21 bits for uptime, 14 for the boot
        // id.
        h.uptimeSeconds = in.range(0, 0x1FFFFF);
        h.bootID = in.range(0, 0x3FFF);
        reply.payload = h;
        break;
    }
    case 1: {
        VeltoReply::Config c;
        c.generation = in.range(0, 0x3FFF);
        c.persistent = in.flag();
        // Any page from 0 to pageCount - 1; the loop below fills only that page's parameters.
        c.page = in.range(0, VeltoParams::pageCount - 1);
        for (VeltoParam p : VeltoParams::params(c.page)) {
            // set() keeps the value within what the parameter accepts.
            c.configuration.set(p, in.range(range(p).low, range(p).high));
        }
        reply.payload = c;
        break;
    }
    case 2: {
        const auto& actions = VeltoActions::allCases;
        // Index of the last action, so range(0, last) can pick any action.
        const int last = static_cast<int>(actions.size()) - 1;
        reply.payload = VeltoReply::ActionAck{actions[static_cast<std::size_t>(in.range(0, last))]};
        break;
    }
    case 3:
        reply.payload = VeltoReply::TelemetryAck{in.range(0, 0x7F), in.range(0, 0x7F),
                                                 in.range(0, 0x7F), in.range(0, 0x7F)};
        break;
    case 4:
        reply.payload = VeltoReply::Error{static_cast<std::uint8_t>(in.range(0, 0x7F)),
                                          static_cast<std::uint8_t>(in.range(0, 0x7F))};
        break;
    default: {
        std::vector<std::uint8_t> payload = in.bytes(DeviceStatus::payloadLength);
        // Makes the length exactly payloadLength, whatever in.bytes returned, so the indexing
        // below stays in bounds.
        payload.resize(DeviceStatus::payloadLength);
        // The format byte is forced and every byte masked to seven bits; the dereference below
        // relies on fromPayload accepting any such payload.
        payload[0] = DeviceStatus::format;
        for (std::uint8_t& b : payload) {
            b &= 0x7F;
        }
        reply.payload = VeltoReply::Status{*DeviceStatus::fromPayload(payload)};
        break;
    }
    }
    return reply;
}

} // namespace veltoria::fuzz
