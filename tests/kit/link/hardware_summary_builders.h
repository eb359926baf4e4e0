#pragma once

#include "kit/link/hardware_summary.h"
#include "kit/link/velto_protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace veltoria::test {

namespace P = VeltoProtocol;

/// A hello of firmware 0.5.0, protocol 1, boot id 42, with the given variant and capability bits.
inline VeltoReply::Hello helloWith(std::uint8_t variant, std::uint8_t capabilities) {
    VeltoReply::Hello hello;
    hello.protocolVersion = 1;
    hello.firmware = {0, 5, 0};
    hello.variant = variant;
    hello.capabilities = capabilities;
    hello.bootID = 42;
    return hello;
}

/// A board reporting itself with the motion sensor and microphone.
inline VeltoReply::Hello boardHello(std::uint8_t extraVariant = 0) {
    return helloWith(P::variantIMU | P::variantMic | extraVariant, P::capBoard | P::capTelemetry);
}

inline TelemetryFrame frameWith(SensorState imu, int veltoStateCode, bool calibrated = true) {
    TelemetryFrame frame;
    frame.imuStateCode = rawValue(imu);
    frame.veltoStateCode = veltoStateCode;
    frame.flags = calibrated ? TelemetryFrame::flagCalibrated : 0;
    return frame;
}

inline DeviceStatus statusWith(DeviceStatus::Battery battery) {
    DeviceStatus status;
    status.battery = battery;
    return status;
}

/// The arguments of a summary, with the central model's defaults: USB transport, no extras.
struct SummaryInput {
    std::optional<VeltoReply::Hello> hello;
    std::optional<TelemetryFrame> telemetry;
    std::optional<HardwareSummary::USBInfo> usb;
    bool microphoneOn = false;
    HardwareSummary::Extras extras;
    std::optional<DeviceStatus> status;

    HardwareSummary build() const {
        return HardwareSummary(hello, telemetry, usb, "USB", microphoneOn, extras, status);
    }
};

/// A summary on USB without USB details or a running microphone.
inline HardwareSummary summaryOf(std::optional<VeltoReply::Hello> hello,
                                 std::optional<TelemetryFrame> telemetry = std::nullopt,
                                 HardwareSummary::Extras extras = {},
                                 std::optional<DeviceStatus> status = std::nullopt) {
    return HardwareSummary(hello, telemetry, std::nullopt, "USB", false, extras, status);
}

/// The value of the row with this label, or nothing when there is no such row.
inline std::optional<std::string> rowValue(const HardwareSummary& summary,
                                           const std::string& label) {
    for (HardwareSummary::Row& row : summary.rows()) {
        if (row.label == label) {
            return std::move(row.value);
        }
    }
    return std::nullopt;
}

} // namespace veltoria::test
