/*
 * Tests SensorPanelTexts, whose functions turn a TelemetryModel history, a single optional frame
 * or a touch list into what the sensor panels show. This covers the nine health rows, the event
 * totals and newest events, the touch strip's text and dots, and the lines about sensors that are
 * not available. Each test builds frames with the live_frames helpers and compares the results
 * with literal expected texts or shapes.
 */
#include "kit/live/sensor_panel_texts.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

namespace Texts = SensorPanelTexts;
using Row = Texts::Row;

// Copies whatever container healthRows returns into a vector, so it can be compared whole with
// EXPECT_EQ.
std::vector<Row> rows(const TelemetryModel& history, double now) {
    const auto all = Texts::healthRows(history, now);
    return {all.begin(), all.end()};
}

// With no frame in the history, every frame-derived row shows a dash, the rates and counts show
// zero, and "Last frame" shows "never".
TEST(HealthRows, BeforeAnyFrameShowDashesNeverAndZeroes) {
    const std::vector<Row> expected = {
        {"IMU", "\u2013"},
        {"Calibration", "\u2013"},
        {"IMU sample rate (device clock)", "\u2013"},
        {"Frames arriving (host clock)", "0.0 /s"},
        {"Last frame", "never"},
        {"Device time", "\u2013"},
        {"Frames received / missing", "0 / 0"},
        {"Skipped by device / dropped in app", "0 / 0"},
        {"Safe mode", "\u2013"},
    };
    EXPECT_EQ(rows(TelemetryModel(10, 1200), 5), expected);
}

// Sequence numbers 8 and 9 are missing between 7 and 10, giving "2 / 2". One gap of 0.25 s gives
// 4.0 /s. 21.75 − 20.25 gives 1.50 s ago, and 1500 − 1000 ms gives the device time of 0.500 s. 52
// IMU samples over that 0.5 s fit 104 Hz. The 3 dropped in the app come from the third argument of
// historyOf.
TEST(HealthRows, DescribeTheNewestFrameAndTheStream) {
    TelemetryFrame first = test::motionFrame(7);
    first.timeMs = 1000;
    TelemetryFrame second = test::motionFrame(10); // two frames missing before it
    second.timeMs = 1500;
    second.imuSamples = 52;
    second.skipped = 4;
    second.flags = TelemetryFrame::flagSafeMode; // neither valid motion nor calibrated
    second.imuStateCode = 3;                     // retrying
    const TelemetryModel history = test::historyOf({{first, 20.0}, {second, 20.25}}, 3);
    const std::vector<Row> expected = {
        {"IMU", "not detected / retrying (no valid data)"},
        {"Calibration", "Calibrating \u2013 keep still"},
        {"IMU sample rate (device clock)", "104 Hz"},
        {"Frames arriving (host clock)", "4.0 /s"},
        {"Last frame", "1.50 s ago"},
        {"Device time", "0.500 s (seq 10)"},
        {"Frames received / missing", "2 / 2"},
        {"Skipped by device / dropped in app", "4 / 3"},
        {"Safe mode", "YES \u2013 see Firmware tab"},
    };
    EXPECT_EQ(rows(history, 21.75), expected);

    // State code 4 with the valid-motion flag that motionFrame sets reads as disabled. The same
    // flags count as calibrated and not in safe mode.
    TelemetryFrame calm = test::motionFrame(1);
    calm.imuStateCode = 4; // disabled, with valid data
    const auto calmRows = rows(test::historyOf({{calm, 1.0}}), 1.0);
    EXPECT_EQ(calmRows[0].value, "disabled (safe mode)");
    EXPECT_EQ(calmRows[1].value, "Gyro bias calibrated");
    EXPECT_EQ(calmRows[8].value, "no");
}

// Tap and calibration counts are running totals, and events appear where a total rises between
// frames. At time 111.34, the tap of the frame at 109 is 2.34 s old, shown as 2.3 s. The frame at
// 105 adds both a tap and two calibrations, listed calibration first. Those two lines and the taps
// from 106 to 109 make the six newest.
TEST(EventsPanelTexts, ListTheSixNewestEventsNewestFirst) {
    // Nine frames, each adding one tap; the fifth also adds two calibrations.
    std::vector<TimedFrame> frames;
    for (int seq = 0; seq <= 9; ++seq) {
        TelemetryFrame frame = test::motionFrame(seq);
        frame.taps = seq;
        frame.calibrations = seq >= 5 ? 2 : 0;
        frames.push_back({frame, 100.0 + seq});
    }
    const TelemetryModel history = test::historyOf(frames);
    // The totals are the newest frame's counters, 9 taps and 2 calibrations, not a sum over
    // frames.
    EXPECT_EQ(Texts::eventTotals(history), "Taps: 9 \u00B7 Gyro calibrations: 2 (counted by the "
                                           "firmware since this view started)");
    const std::vector<std::string> expected = {
        "Tap \u00D71, 2.3 s ago", "Tap \u00D71, 3.3 s ago",         "Tap \u00D71, 4.3 s ago",
        "Tap \u00D71, 5.3 s ago", "Calibration \u00D72, 6.3 s ago", "Tap \u00D71, 6.3 s ago",
    };
    EXPECT_EQ(Texts::eventLines(history, 109 + 2.34), expected);

    // An empty history gives zero totals and no event lines.
    const TelemetryModel quiet(10, 1200);
    EXPECT_EQ(Texts::eventTotals(quiet), "Taps: 0 \u00B7 Gyro calibrations: 0 (counted by the "
                                         "firmware since this view started)");
    EXPECT_TRUE(Texts::eventLines(quiet, 5).empty());
}

TelemetryFrame stripFrame(int state, TouchList touches) {
    TelemetryFrame frame = test::motionFrame(1);
    frame.veltoStateCode = state;
    frame.multiTouches = touches;
    return frame;
}

// Strip state 2 means running, while 1 (starting) and 5 (not fitted) give the not-detected texts.
// "quiet" is true only for no data and no touch. With two or more touches, the text lists each
// touch but the accessibility label only counts them.
TEST(TouchPanelTexts, SayWhatTheStripReports) {
    using Kind = Texts::Touch::Kind;
    struct Case {
        const char* name;
        std::optional<TelemetryFrame> frame;
        Kind kind;
        std::string text;
        bool quiet;
        std::string accessibility;
    };
    const Case cases[] = {
        {"no frame", std::nullopt, Kind::noData, "No data yet", true, "Linear sensor, no data yet"},
        {"strip not fitted", stripFrame(5, {}), Kind::notDetected,
         "Linear sensor not detected (not fitted on this board)", false,
         "Linear sensor not detected"},
        {"strip starting", stripFrame(1, {}), Kind::notDetected,
         "Linear sensor not detected (starting)", false, "Linear sensor not detected"},
        {"no touch", stripFrame(2, {}), Kind::strip, "No touch", true, "Linear sensor, no touch"},
        {"one touch", stripFrame(2, {{0.5, 0.125}}), Kind::strip,
         "Touch at 0.500, contact size 0.125", false,
         "Linear sensor, touch at 0.500, contact size 0.125"},
        {"two touches", stripFrame(2, {{0.25, 0.1}, {0.75, 0.5}}), Kind::strip,
         "1: 0.250 (0.100)  \u00B7  2: 0.750 (0.500)", false, "Linear sensor, 2 touches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts::Touch touch = Texts::touch(c.frame);
        EXPECT_EQ(touch.kind, c.kind);
        EXPECT_EQ(touch.text, c.text);
        EXPECT_EQ(touch.quiet, c.quiet);
        EXPECT_EQ(touch.accessibilityLabel, c.accessibility);
    }
}

// With a width of 200, x is position × 200. The diameters fit 10 + 30 × contact size: 0.1 gives
// 13, 0.5 gives 25 and 0 gives 10. The first dot is opaque and every later one has opacity 0.7.
TEST(TouchPanelTexts, DotsGrowWithContactSizeAndFadeAfterTheFirst) {
    const std::vector<Texts::Dot> expected = {{50, 13, 1}, {150, 25, 0.7}, {200, 10, 0.7}};
    const std::vector<Texts::Dot> dots =
        Texts::dots(TouchList{{0.25, 0.1}, {0.75, 0.5}, {1.0, 0}}, 200);
    ASSERT_EQ(dots.size(), expected.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(dots[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(dots[i].diameter, expected[i].diameter, 1e-9);
        EXPECT_DOUBLE_EQ(dots[i].opacity, expected[i].opacity);
    }
}

// The given lines come first, then the battery line unless the second argument is true, and the
// heading line is always last.
TEST(UnavailableLines, BatteryLineOnlyWhileNoStatusIsReported) {
    const std::string battery =
        "Battery: not measured \u2013 this firmware has no battery-voltage reading.";
    const std::string heading = "Heading (yaw): no magnetometer on the XIAO nRF52840 Sense.";
    EXPECT_EQ(Texts::unavailableLines({}, false), (std::vector<std::string>{battery, heading}));
    EXPECT_EQ(Texts::unavailableLines({"Linear sensor: not attached."}, false),
              (std::vector<std::string>{"Linear sensor: not attached.", battery, heading}));
    // Firmware that reports its status tells the battery elsewhere; the line would be wrong.
    EXPECT_EQ(Texts::unavailableLines({"Linear sensor: not attached."}, true),
              (std::vector<std::string>{"Linear sensor: not attached.", heading}));
}

} // namespace
} // namespace veltoria
