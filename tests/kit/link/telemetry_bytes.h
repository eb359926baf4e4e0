#pragma once

#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"
#include "tests/support/velto_stream_frames.h"

namespace veltoria::test {

/// A frame with the given sequence number and device clock, everything else zero.
inline TelemetryFrame frameAt(int seq, int timeMs = 0) {
    TelemetryFrame frame;
    frame.seq = seq;
    frame.timeMs = timeMs;
    return frame;
}

} // namespace veltoria::test
