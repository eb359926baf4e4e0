#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace veltoria {

/// The constants of the instrument's configuration protocol: the System Exclusive frame, message
/// types, variant and capability bits and the firmware that first offered each capability.
namespace VeltoProtocol {

inline constexpr std::uint8_t sysExStart = 0xF0;
inline constexpr std::uint8_t sysExEnd = 0xF7;
inline constexpr std::uint8_t manufacturerID = 0x7D;
inline constexpr std::array<std::uint8_t, 2> signature = {0x56, 0x4C}; // "VL"
inline constexpr std::uint8_t version = 1;
inline constexpr int headerLength = 7;
inline constexpr int minMessageLength = 8;
inline constexpr int maxMessageLength = 64;
inline constexpr int maxSetParams = 16;
inline constexpr double replyTimeout = 1.0;

// Variant bits: which hardware and firmware build the instrument is.
inline constexpr std::uint8_t variantPCMSynth = 0x01;
inline constexpr std::uint8_t variantIMU = 0x02;
inline constexpr std::uint8_t variantMic = 0x04;
inline constexpr std::uint8_t variantMultiTouch = 0x08;
inline constexpr std::uint8_t variantBLEMIDI = 0x10;
inline constexpr std::uint8_t variantStatus = 0x20;

// Capability bits: which protocol features the firmware offers.
inline constexpr std::uint8_t capSetConfig = 0x01;
inline constexpr std::uint8_t capActions = 0x02;
inline constexpr std::uint8_t capPersistent = 0x04;
inline constexpr std::uint8_t capTelemetry = 0x08;
inline constexpr std::uint8_t capConfigPages = 0x10;
inline constexpr std::uint8_t capStrikes = 0x20;
inline constexpr std::uint8_t capBoard = 0x40;

// The firmware that first offered a capability, quoted to the user as what a feature needs.
inline constexpr const char* telemetryMinimumFirmware = "0.3.0";
inline constexpr const char* configPagesMinimumFirmware = "0.4.0";
inline constexpr const char* strikesMinimumFirmware = "0.5.0";

enum class MessageType : std::uint8_t {
    hello = 0x01,
    getConfig = 0x02,
    setConfig = 0x03,
    action = 0x04,
    telemetryStart = 0x05,
    telemetryStop = 0x06,
    getStatus = 0x07,
    helloReply = 0x41,
    config = 0x42,
    actionAck = 0x44,
    telemetryAck = 0x45,
    status = 0x47,
    telemetry = 0x50,
    telemetryTouches = 0x51,
    error = 0x7F,
};

/// The message type with this code, or nothing for a code the protocol does not define.
std::optional<MessageType> messageType(std::uint8_t code);

inline constexpr std::uint8_t rawValue(MessageType type) {
    return static_cast<std::uint8_t>(type);
}

/// Whether a whole message of `length` bytes fits the frame (8 to 64 bytes).
inline constexpr bool isFrameLength(std::size_t length) {
    return length >= static_cast<std::size_t>(minMessageLength) &&
           length <= static_cast<std::size_t>(maxMessageLength);
}

} // namespace VeltoProtocol
} // namespace veltoria
