#pragma once

#include "kit/link/device_config.h"
#include "kit/link/device_status.h"
#include "kit/link/firmware_version.h"
#include "kit/link/velto_action.h"

#include <cstdint>
#include <set>
#include <string>
#include <variant>

namespace veltoria {

/// One decoded reply of the instrument: the id of the request it answers and what it says.
struct VeltoReply {
    /// What the instrument says about itself in its handshake reply.
    struct Hello {
        int protocolVersion = 0;
        FirmwareVersion firmware;
        std::uint8_t variant = 0;      // which hardware and build, VeltoProtocol::variant*
        std::uint8_t capabilities = 0; // which protocol features, VeltoProtocol::cap*
        int maxMessageLength = 0;
        int paramCount = 0;
        int uptimeSeconds = 0;
        int bootID = 0; // changes when the instrument restarts

        /// Such as "0.5.0".
        std::string firmwareString() const { return firmware.description(); }
        bool isPCMSynthBuild() const;
        bool persistent() const;
        bool supportsTelemetry() const;
        bool supportsMultiTouch() const;
        bool hasBLEMIDI() const;
        bool supportsStatus() const;
        bool supportsConfigPages() const;
        /// Strikes need the config-pages capability as well as the strikes one.
        bool supportsStrikes() const;
        /// Firmware without the board capability does not report the board in its variant
        /// bits; such a board always has the motion sensor and never a microphone.
        bool hasMotionSensor() const;
        bool hasMicrophone() const;
        bool canEnterBootloader() const;
        /// The settings pages the firmware offers: {0}, {0, 1} or {0, 1, 2}.
        std::set<int> pages() const;

        bool operator==(const Hello&) const = default;
    };

    /// One whole settings page; the other pages hold firmware defaults.
    struct Config {
        int generation = 0;
        bool persistent = false;
        int page = 0;
        DeviceConfig configuration;
        bool operator==(const Config&) const = default;
    };

    struct ActionAck {
        VeltoAction action = VeltoAction::panic;
        bool operator==(const ActionAck&) const = default;
    };

    /// The stream lease granted (or, with rate 0, ended).
    struct TelemetryAck {
        int rateHz = 0;
        int leaseSeconds = 0;
        int frameLength = 0;
        int format = 0;
        bool operator==(const TelemetryAck&) const = default;
    };

    /// A refusal; the code is kept raw because the firmware may send codes this
    /// application does not know (see VeltoErrorCodes::fromRaw).
    struct Error {
        std::uint8_t code = 0;
        std::uint8_t detail = 0;
        bool operator==(const Error&) const = default;
    };

    struct Status {
        DeviceStatus status;
        bool operator==(const Status&) const = default;
    };

    using Payload = std::variant<Hello, Config, ActionAck, TelemetryAck, Error, Status>;

    std::uint8_t requestID = 0;
    Payload payload;

    bool operator==(const VeltoReply&) const = default;
};

} // namespace veltoria
