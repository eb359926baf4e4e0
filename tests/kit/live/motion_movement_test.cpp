/*
 * Checks how one motion frame becomes a Movement with shake and turning, the still/moving and
 * calibration badges, the two meter readings and their drawn layout. Frames come from
 * test::motionFrame with acceleration in milli-g and gyro readings in tenths of a degree per
 * second, and each expected value is worked out from those.
 */
#include "kit/live/motion_movement.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltoria {
namespace {

TelemetryFrame moving(std::array<int, 3> accelMg, std::array<int, 3> gyroDdps) {
    TelemetryFrame frame = test::motionFrame(1, accelMg);
    frame.gyroDdps = gyroDdps;
    return frame;
}

TEST(Movement, TurningAndShakeDecideWhetherTheBoardIsStill) {
    const Movement rest = Movement::of(moving({0, 0, 1020}, {5, -3, 2}));
    // Shake is how far the acceleration's size lies from 1 g, so 1020 milli-g gives 0.02; turning
    // is the size of the gyro vector in degrees per second, here (0.5, −0.3, 0.2).
    EXPECT_NEAR(rest.shake, 0.02, 1e-9);
    EXPECT_NEAR(rest.turning, std::sqrt(0.25 + 0.09 + 0.04), 1e-9);
    EXPECT_EQ(rest.stillness(), (SymbolText{"pause.circle", "Still"}));

    const struct {
        const char* name;
        std::array<int, 3> accelMg;
        std::array<int, 3> gyroDdps;
        bool still;
    } cases[] = {
        {"turning exactly at the limit", {0, 0, 1000}, {40, 0, 0}, false},
        {"turning just under it", {0, 0, 1000}, {39, 0, 0}, true},
        {"shaken at the limit", {0, 0, 1050}, {0, 0, 0}, false},
        {"lighter than one g counts too", {0, 0, 900}, {0, 0, 0}, false},
        {"free fall", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Movement m = Movement::of(moving(c.accelMg, c.gyroDdps));
        EXPECT_EQ(m.still(), c.still);
        EXPECT_EQ(m.stillness().text, c.still ? "Still" : "Moving");
    }
}

TEST(Movement, CalibrationFollowsTheFlag) {
    TelemetryFrame frame = test::motionFrame(1);
    EXPECT_EQ(Movement::of(frame).calibration(), (SymbolText{"checkmark.seal", "Gyro calibrated"}));
    // motionFrame sets both the valid and calibrated flags; keeping only the valid flag shows the
    // calibrating badge.
    frame.flags = TelemetryFrame::flagIMUValid;
    EXPECT_EQ(Movement::of(frame).calibration(),
              (SymbolText{"hourglass", "Calibrating: hold still"}));
}

TEST(MovementMeters, MeasureAgainstTheSoundsThresholds) {
    // Acceleration (0, 0.6, 0.8) g has size exactly 1, so shake is 0, and 3600 tenths make 360
    // °/s.
    const Movement movement = Movement::of(moving({0, 600, 800}, {3600, 0, 0}));
    const auto meters = movementMeters(movement, DeviceConfig());
    EXPECT_EQ(meters[0], (MeterReading{"Turning", 360, 360, "360 \u00B0/s", std::nullopt}));
    EXPECT_EQ(meters[1].title, "Shake / impact");
    EXPECT_NEAR(meters[1].value, 0, 1e-12);
    EXPECT_DOUBLE_EQ(meters[1].full, 0.8);
    EXPECT_EQ(meters[1].text, "0.00 g");
    // The shake meter's mark of 1.0 is a fraction of its full value, as the layout test shows.
    EXPECT_EQ(meters[1].mark, 1.0);
}

TEST(MeterLayout, FullScaleStandsAtTwoThirdsAndTheColourTurnsThere) {
    const struct {
        const char* name;
        MeterReading reading;
        MeterLayout layout;
    } cases[] = {
        {"turning at full scale", {"Turning", 360, 360, "", {}}, {200, true, {}}},
        {"just under it", {"Turning", 359.9, 360, "", {}}, {359.9 * 300 / 540, false, {}}},
        {"impact mark at the threshold", {"Shake", 0.4, 0.8, "", 1.0}, {100, false, 200.0}},
        {"at rest the fill keeps its least width", {"Shake", 0, 0.8, "", 1.0}, {4, false, 200.0}},
        {"beyond the bar it stops at the end", {"Turning", 2000, 360, "", {}}, {300, true, {}}},
        {"no scale", {"Turning", 50, 0, "", 1.0}, {4, true, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeterLayout layout = MeterLayout::make(c.reading, 300);
        EXPECT_NEAR(layout.fillWidth, c.layout.fillWidth, 1e-9);
        EXPECT_EQ(layout.full, c.layout.full);
        EXPECT_EQ(layout.markX.has_value(), c.layout.markX.has_value());
        if (layout.markX && c.layout.markX) {
            EXPECT_NEAR(*layout.markX, *c.layout.markX, 1e-9);
        }
    }
}

} // namespace
} // namespace veltoria
