#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace veltoria::test {

/// One contact on the touch strip, both values 14-bit fractions (0 to 16,383).
struct TouchPoint {
    int position = 0;
    int size = 0;
    bool operator==(const TouchPoint&) const = default;
};

/// What one sensor frame reports, as the instrument writes it (raw integer units).
struct SensorFrameFields {
    int seq = 0;    // 14-bit, wraps
    int timeMs = 0; // 21-bit, wraps
    std::uint8_t flags = 0;
    int imuStateCode = 0;
    int veltoStateCode = 0;
    std::array<int, 3> accelMg = {0, 0, 0};
    std::array<int, 3> gyroDdps = {0, 0, 0};
    int pitchCdeg = 0;
    int rollCdeg = 0;
    int touchPos = 0;
    int touchSize = 0;
    int imuSamples = 0;
    int taps = 0;
    int calibrations = 0;
    int skipped = 0;
    int veltoFrames = 0;
};

/// The 54-byte sensor frame (type 0x50) for `fields`. Signed values are written as 16-bit
/// two's complement in 2 + 7 + 7 bits; every field is masked to its width, so the bytes are
/// always a well-formed frame.
std::vector<std::uint8_t> encodeSensorFrame(const SensorFrameFields& fields);

/// The touch frame (type 0x51) listing `touches` for the sensor frame `seq`: 4n + 12 bytes.
/// The count byte is written as given, so a test can build frames with too many contacts.
std::vector<std::uint8_t> encodeTouchFrame(int seq, std::span<const TouchPoint> touches);

} // namespace veltoria::test
