#pragma once

#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace veltoria::test {

/// Encoders for the instrument's side of the sensor stream: the bytes a frame arrives as.
inline void putU14(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>((value >> 7) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}

inline void putU21(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>((value >> 14) & 0x7F));
    putU14(out, value & 0x3FFF);
}

inline void putS16(std::vector<std::uint8_t>& out, int value) {
    const int pattern = value & 0xFFFF;
    out.push_back(static_cast<std::uint8_t>(pattern >> 14));
    putU14(out, pattern & 0x3FFF);
}

/// The 54-byte sensor message of `frame` (its `multiTouches` is not part of it).
inline std::vector<std::uint8_t> sensorFrameBytes(const TelemetryFrame& frame) {
    std::vector<std::uint8_t> out = {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00, 0x01};
    putU14(out, frame.seq);
    putU21(out, frame.timeMs);
    out.push_back(frame.flags);
    out.push_back(static_cast<std::uint8_t>(frame.imuStateCode));
    out.push_back(static_cast<std::uint8_t>(frame.veltoStateCode));
    for (int v : frame.accelMg) {
        putS16(out, v);
    }
    for (int v : frame.gyroDdps) {
        putS16(out, v);
    }
    putS16(out, frame.pitchCdeg);
    putS16(out, frame.rollCdeg);
    putU14(out, frame.touchPos);
    putU14(out, frame.touchSize);
    putU14(out, frame.imuSamples);
    putU14(out, frame.taps);
    out.push_back(static_cast<std::uint8_t>(frame.calibrations));
    putU14(out, frame.skipped);
    putU14(out, frame.veltoFrames);
    out.push_back(0xF7);
    return out;
}

/// A touch message for `seq` with contacts given as raw 14-bit (position, size) pairs.
inline std::vector<std::uint8_t> touchFrameBytes(int seq,
                                                 const std::vector<std::pair<int, int>>& contacts) {
    std::vector<std::uint8_t> out = {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x51, 0x00, 0x01};
    putU14(out, seq);
    out.push_back(static_cast<std::uint8_t>(contacts.size()));
    for (const auto& [position, size] : contacts) {
        putU14(out, position);
        putU14(out, size);
    }
    out.push_back(0xF7);
    return out;
}

/// A frame with the given sequence number and device clock, everything else zero.
inline TelemetryFrame frameAt(int seq, int timeMs = 0) {
    TelemetryFrame frame;
    frame.seq = seq;
    frame.timeMs = timeMs;
    return frame;
}

} // namespace veltoria::test
