#pragma once

#include "kit/link/telemetry_frame.h"

#include <array>
#include <cstdint>
#include <vector>

namespace veltoria::test {

/// One contact on the touch strip, both values 14-bit fractions (0 to 16,383).
struct TouchPoint {
    int position = 0;
    int size = 0;
    bool operator==(const TouchPoint&) const = default;
};

/// The 54-byte sensor frame (type 0x50) the instrument sends for `frame` (its touch list travels
/// in a touch frame of its own). Signed values are written as 16-bit two's complement in
/// 2 + 7 + 7 bits; every field is masked to its width, so the bytes are always a well-formed
/// frame.
std::vector<std::uint8_t> encodeSensorFrame(const TelemetryFrame& frame);

/// The touch frame (type 0x51) listing `touches` for the sensor frame `seq`: 4n + 12 bytes.
/// The count byte is written as given, so a test can build frames with too many contacts.
std::vector<std::uint8_t> encodeTouchFrame(int seq, const std::vector<TouchPoint>& touches);

} // namespace veltoria::test
