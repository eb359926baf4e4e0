/*
 * Decodes the 54-byte sensor System Exclusive message into a `TelemetryFrame` and turns its
 * fixed-point fields into physical units. `decode` checks the whole shape first, then reads fields
 * at fixed offsets with the seven_bit helpers. The accessors scale the raw integers to g, degrees
 * per second, degrees and 0-to-1 fractions. `isTelemetry` only classifies by type, so a message
 * can be recognised as a sensor frame and still fail to decode.
 */
#include "kit/link/telemetry_frame.h"

#include "kit/link/seven_bit.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_protocol.h"

namespace veltoria {
namespace {

using namespace seven_bit;

// The 14-bit maximum, so a raw 16,383 maps to exactly 1.0 and 8,192 to about 0.5.
constexpr double fractionScale = 16383.0;

// Whether the fixed parts of a sensor frame are in place; the caller has checked the length.
bool hasSensorFrameShape(std::span<const std::uint8_t> bytes) {
    // The 7-bit check covers indices 2 to 52, everything after the manufacturer byte up to the end
    // byte.
    return VeltoCodec::isVeltoSysEx(bytes) &&
           bytes[TelemetryFrame::length - 1] == VeltoProtocol::sysExEnd &&
           bytes[4] == VeltoProtocol::version &&
           bytes[5] == VeltoProtocol::rawValue(VeltoProtocol::MessageType::telemetry) &&
           allSevenBit(bytes.subspan(2, TelemetryFrame::length - 3)) &&
           bytes[7] == TelemetryFrame::format;
}

// Three signed values packed in three bytes each, at p, p + 3 and p + 6.
std::array<int, 3> readTriple(const std::uint8_t* p) {
    return {s16(p), s16(p + 3), s16(p + 6)};
}

} // namespace

// Hot: on the receive path, kept with its other code (see MIDIClient::receive).
[[gnu::hot]] std::optional<TelemetryFrame>
TelemetryFrame::decode(std::span<const std::uint8_t> bytes) {
    // Length comes first because the shape check indexes up to byte 53 without bounds checks.
    if (bytes.size() != static_cast<std::size_t>(length) || !hasSensorFrameShape(bytes)) {
        return std::nullopt;
    }
    const std::uint8_t* b = bytes.data();
    TelemetryFrame frame;
    // Fields sit at fixed offsets up to byte 52. For example, sequence bytes 0x01 0x02 give 1 ×
    // 128 + 2 = 130.
    frame.seq = u14(b + 8);
    frame.timeMs = u21(b + 10);
    frame.flags = b[13];
    frame.imuStateCode = b[14];
    frame.veltoStateCode = b[15];
    frame.accelMg = readTriple(b + 16);
    frame.gyroDdps = readTriple(b + 25);
    frame.pitchCdeg = s16(b + 34);
    frame.rollCdeg = s16(b + 37);
    frame.touchPos = u14(b + 40);
    frame.touchSize = u14(b + 42);
    frame.imuSamples = u14(b + 44);
    frame.taps = u14(b + 46);
    frame.calibrations = b[48];
    frame.skipped = u14(b + 49);
    frame.veltoFrames = u14(b + 51);
    return frame;
}

// Hot: on the receive path, kept with its other code (see MIDIClient::receive).
[[gnu::hot]] bool TelemetryFrame::isTelemetry(std::span<const std::uint8_t> bytes) {
    return hasType(bytes, VeltoProtocol::MessageType::telemetry);
}

// Codes outside 0 to 5 fall back to off instead of failing.
SensorState TelemetryFrame::imuState() const {
    return sensorState(imuStateCode).value_or(SensorState::off);
}

SensorState TelemetryFrame::veltoState() const {
    return sensorState(veltoStateCode).value_or(SensorState::off);
}

// For example, 981 milli-g gives 0.981 g, and a gyro reading of −125 gives −12.5 degrees per
// second.
std::array<double, 3> TelemetryFrame::accel() const {
    return {accelMg[0] / 1000.0, accelMg[1] / 1000.0, accelMg[2] / 1000.0};
}

std::array<double, 3> TelemetryFrame::gyro() const {
    return {gyroDdps[0] / 10.0, gyroDdps[1] / 10.0, gyroDdps[2] / 10.0};
}

// `touchPos` keeps whatever raw value the frame carried; it is only hidden while the touch flag is
// clear.
std::optional<double> TelemetryFrame::touchPosition() const {
    if (!touching()) {
        return std::nullopt;
    }
    return touchPos / fractionScale;
}

std::optional<double> TelemetryFrame::touchContact() const {
    if (!touching()) {
        return std::nullopt;
    }
    return touchSize / fractionScale;
}

// A joined but empty list still wins, so a touch frame with no contacts hides the strip contact.
TouchList TelemetryFrame::displayTouches() const {
    if (multiTouches) {
        return *multiTouches;
    }
    if (touching()) {
        return TouchList{{touchPos / fractionScale, touchSize / fractionScale}};
    }
    return {};
}

} // namespace veltoria
