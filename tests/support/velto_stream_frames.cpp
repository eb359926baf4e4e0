/*
 * Builds telemetry stream frames for tests: each encoder starts from streamHeader, appends fields
 * in wire order and closes with the end byte. Multi-byte fields are split into 7-bit groups,
 * highest first, so every data byte stays below 0x80 as MIDI SysEx data requires.
 */
#include "tests/support/velto_stream_frames.h"

#include "kit/link/velto_protocol.h"

namespace veltoria::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Masks any int to its low seven bits, so oversized or negative values are truncated rather than
// rejected.
std::uint8_t low7(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

void putU7(Bytes& out, int value) {
    out.push_back(low7(value));
}

// High seven bits first: 300 gives 0x02 then 0x2C; any bits above 14 are dropped.
void putU14(Bytes& out, int value) {
    out.push_back(low7(value >> 7));
    out.push_back(low7(value));
}

void putU21(Bytes& out, int value) {
    out.push_back(low7(value >> 14));
    out.push_back(low7(value >> 7));
    out.push_back(low7(value));
}

// A signed 16-bit value as 2 + 7 + 7 bits, high part first.
void putS16(Bytes& out, int value) {
    // Negative values become their 16-bit two's complement: -2 gives 0xFFFE, written as 0x03,
    // 0x7F, 0x7E.
    const int pattern = value & 0xFFFF;
    out.push_back(static_cast<std::uint8_t>((pattern >> 14) & 0x03));
    out.push_back(low7(pattern >> 7));
    out.push_back(low7(pattern));
}

Bytes streamHeader(VeltoProtocol::MessageType type) {
    return {VeltoProtocol::sysExStart,
            VeltoProtocol::manufacturerID,
            VeltoProtocol::signature[0],
            VeltoProtocol::signature[1],
            VeltoProtocol::version,
            VeltoProtocol::rawValue(type),
            0x00,  // stream frames answer no request
            0x01}; // format
}

} // namespace

std::vector<std::uint8_t> encodeSensorFrame(const TelemetryFrame& f) {
    Bytes out = streamHeader(VeltoProtocol::MessageType::telemetry);
    putU14(out, f.seq);
    putU21(out, f.timeMs);
    putU7(out, f.flags);
    putU7(out, f.imuStateCode);
    putU7(out, f.veltoStateCode);
    for (int v : f.accelMg) {
        putS16(out, v);
    }
    for (int v : f.gyroDdps) {
        putS16(out, v);
    }
    putS16(out, f.pitchCdeg);
    putS16(out, f.rollCdeg);
    putU14(out, f.touchPos);
    putU14(out, f.touchSize);
    putU14(out, f.imuSamples);
    putU14(out, f.taps);
    putU7(out, f.calibrations);
    putU14(out, f.skipped);
    putU14(out, f.veltoFrames);
    out.push_back(VeltoProtocol::sysExEnd);
    return out;
}

std::vector<std::uint8_t> encodeTouchFrame(int seq, const std::vector<TouchPoint>& touches) {
    Bytes out = streamHeader(VeltoProtocol::MessageType::telemetryTouches);
    putU14(out, seq);
    // The count is masked like any 7-bit field, so 130 contacts would be written as 2.
    putU7(out, static_cast<int>(touches.size()));
    for (const TouchPoint& t : touches) {
        putU14(out, t.position);
        putU14(out, t.size);
    }
    out.push_back(VeltoProtocol::sysExEnd);
    return out;
}

} // namespace veltoria::test
