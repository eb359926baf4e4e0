#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_model.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace veltoria::test {

/// A frame with valid, calibrated motion data: acceleration in milli-g, no rotation.
inline TelemetryFrame motionFrame(int seq, std::array<int, 3> accelMg = {0, 0, 1000}) {
    TelemetryFrame frame;
    frame.seq = seq;
    frame.timeMs = seq * 20;
    frame.flags = TelemetryFrame::flagIMUValid | TelemetryFrame::flagCalibrated;
    frame.imuStateCode = 2;
    frame.accelMg = accelMg;
    return frame;
}

/// A frame with valid motion data held at `pitch` and `roll` degrees.
inline TelemetryFrame poseFrame(double pitch, double roll) {
    TelemetryFrame frame = motionFrame(1);
    frame.pitchCdeg = static_cast<int>(std::lround(pitch * 100));
    frame.rollCdeg = static_cast<int>(std::lround(roll * 100));
    return frame;
}

/// The firmware defaults with the given values stored over them.
inline DeviceConfig configWith(std::initializer_list<std::pair<VeltoParam, int>> values) {
    DeviceConfig config;
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    return config;
}

/// A history window of the given points, appended as they stand (no sequence checks).
inline TelemetryModel::Points pointsOf(const std::vector<TelemetryPoint>& points) {
    TelemetryModel::Points window;
    for (const TelemetryPoint& point : points) {
        window.pushBack(point);
    }
    return window;
}

/// A history fed the frames in one batch.
inline TelemetryModel historyOf(const std::vector<TimedFrame>& frames, std::int64_t dropped = 0) {
    TelemetryModel model(10, 1200);
    model.apply(frames, dropped);
    return model;
}

} // namespace veltoria::test
