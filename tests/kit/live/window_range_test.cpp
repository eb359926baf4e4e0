#include "kit/live/window_range.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace veltoria {
namespace {

/// An acceleration point at 50 Hz: swinging and jittering, now and then without valid motion
/// data, and a knock at 105.6 s.
TelemetryPoint pointAt(int i) {
    TelemetryFrame frame = test::motionFrame(i % 16384);
    frame.flags = i % 37 == 0 ? 0 : frame.flags;
    const auto swing = static_cast<int>(std::lround(900 * std::sin(i * 0.013)));
    const auto jitter = static_cast<int>(static_cast<std::uint32_t>(i) * 2654435761u >> 24);
    frame.accelMg = {i == 280 ? 3000 : swing + jitter, -swing / 2, 1000 - jitter};
    const double time = 100 + i * 0.02;
    return {time - 50, time, i % 101 == 0, frame};
}

TEST(WindowRange, FollowsTheHistoryAsScanningItWholeDoes) {
    const ChartDefinition acceleration = SensorCharts::acceleration();
    const ChartDefinition rotation = SensorCharts::rotationRate();
    // A history keeping 16 s, longer than the 10 s window.
    TelemetryModel::Points history;
    WindowRange tracked;
    int next = 0;
    double end = 100;
    // Ticks of a few points each, with a paused display, a window that moves back, a reset and
    // a chart of other series in between.
    for (int tick = 0; tick < 1500; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        const bool paused = tick >= 400 && tick < 450;
        if (!paused) {
            for (const int last = next + 1 + tick % 3; next < last; ++next) {
                history.pushBack(pointAt(next));
            }
            while (history.front().hostTime < history.back().hostTime - 16) {
                history.popFront();
            }
            end = history.back().hostTime + 0.005;
        }
        if (tick == 450) {
            end -= 4; // the window moves back over the knock it had left behind
        }
        if (tick == 900) {
            history.clear();
        }
        const ChartDefinition& chart = tick >= 1200 && tick < 1210 ? rotation : acceleration;
        const ValueRange expected =
            LineChartPlot::range(history, chart.series, end, 10, chart.minSpan, chart.fixed);
        const ValueRange range =
            tracked.update(history, chart.series, end, 10, chart.minSpan, chart.fixed);
        ASSERT_EQ(range, expected);
    }
    const ChartDefinition orientation = SensorCharts::orientation();
    EXPECT_EQ(tracked.update(history, orientation.series, end, 10, orientation.minSpan,
                             orientation.fixed),
              (ValueRange{-180, 180}));
}

} // namespace
} // namespace veltoria
