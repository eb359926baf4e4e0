/*
 * Drives ImpulseEngine through a Stream helper that feeds it accelerometer and gyroscope samples
 * 10 ms apart in device time and records every strike the engine returns. Each test first holds
 * the board at rest so the gravity estimate settles. It then injects pushes, swings, tap-counter
 * values, time gaps or clock steps, and checks the readout and the strikes. Pushes come from
 * TiltedBoard, which gives a tilted board's gravity and a push toward a compass angle of a given
 * size in g. Per-test ImpulseSettings cover ring thresholds, debounce, refractory time, mounting,
 * north offset, the velocity curve and tap assist.
 */
#include "kit/instrument/impulse_engine.h"
#include "tests/kit/instrument/motion_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace veltoria {
namespace {

using test::TiltedBoard;

// Feeds an engine at 100 samples a second and keeps the strikes it reports.
class Stream {
public:
    // The default start is 10 s of device time; the clock-step test starts at 600 s so it can jump
    // back to 0.1 s.
    explicit Stream(ImpulseSettings settings = ImpulseSettings(), double start = 10.0)
        : engine(settings), time(start) {}

    // The engine gets the current time before it is advanced by 0.01 s, so a strike's time is the
    // time of the sample that produced it. Taps stays empty unless a test exercises the tap
    // counter.
    std::optional<InstrumentStrike> sample(const Vec3& accel, const Vec3& gyro = {},
                                           std::optional<int> taps = std::nullopt) {
        const std::optional<InstrumentStrike> strike = engine.process(time, accel, gyro, taps);
        time += 0.01;
        if (strike) {
            strikes.push_back(*strike);
        }
        return strike;
    }

    void hold(const Vec3& accel, double seconds) {
        // The count is rounded rather than truncated because seconds × 100 may not land exactly on
        // a whole number; 0.03 still gives 3 samples.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i) {
            sample(accel);
        }
    }

    // A one-sample push followed by rest until the strike window closes.
    std::optional<InstrumentStrike> strike(const TiltedBoard& board, double angle, double g) {
        // Counting strikes before the push keeps an earlier strike from being returned again. The
        // three rest samples that follow give the window time to close.
        const std::size_t before = strikes.size();
        sample(board.push(angle, g));
        hold(board.gravity, 0.03);
        return strikes.size() > before ? std::optional(strikes.back()) : std::nullopt;
    }

    ImpulseEngine engine;
    double time;
    std::vector<InstrumentStrike> strikes;
};

// A 1.35 g reading is too far from 1 g to start the gravity estimate, so up and pose stay empty.
// The following 1.0 g sample starts it, and a flat board then reads zero tilt, the first ring and
// an armed engine.
TEST(ImpulseEngine, GravityStartsWithTheFirstSampleNearOneG) {
    Stream stream;
    stream.sample({0, 0, 1.35});
    EXPECT_FALSE(stream.engine.readout().gravityValid);
    EXPECT_EQ(stream.engine.upDirection(), std::nullopt);
    EXPECT_EQ(stream.engine.currentPoseAsUp(), std::nullopt);
    stream.sample({0, 0, 1.0});
    EXPECT_TRUE(stream.engine.readout().gravityValid);
    EXPECT_EQ(stream.engine.upDirection(), (Vec3{0, 0, 1}));
    EXPECT_EQ(stream.engine.currentPoseAsUp(), UpAxis::custom({0, 0, 1}));

    const ImpulseReadout& flat = stream.engine.readout();
    EXPECT_EQ(flat.tiltFromUp, 0);
    EXPECT_EQ(flat.tiltHeading, 0);
    EXPECT_EQ(flat.strength, 0);
    EXPECT_EQ(flat.ring, HandpanRing::first);
    EXPECT_TRUE(flat.armed);
}

TEST(ImpulseEngine, TiltedBoardLeansEastAndPushesKeepTheirDirection) {
    const TiltedBoard board(12);
    Stream stream;
    // Half a second at rest settles the estimate; a 12° board reads its lean toward east, heading
    // 90°.
    stream.hold(board.gravity, 0.5);
    const ImpulseReadout& r = stream.engine.readout();
    EXPECT_NEAR(r.tiltFromUp, 12, 1e-9);
    EXPECT_NEAR(r.tilt, 12, 1e-9);
    EXPECT_NEAR(r.tiltHeading, 90, 1e-9);

    // With default settings a 1.2 g push reads strength 2, as 0.72 g reads 1.2 further down. A
    // push 30° east of north splits into east 2·sin 30° = 1 and north 2·cos 30° ≈ 1.73.
    stream.sample(board.push(30, 1.2));
    EXPECT_NEAR(stream.engine.readout().strength, 2, 1e-9);
    EXPECT_NEAR(stream.engine.readout().push.east, 2 * std::sin(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(stream.engine.readout().push.north, 2 * std::cos(std::numbers::pi / 6), 1e-9);
}

// Strikes toward every sector's centre, on a board tilted for each ring.
TEST(ImpulseEngine, StrikesLandInEverySectorAndRing) {
    // The tilts 0°, 40° and 70° fall on either side of the default ring thresholds. The ding has
    // no sectors, so a strike there is expected with an empty sector.
    const struct {
        double tilt;
        HandpanRing ring;
    } rings[] = {{0, HandpanRing::first}, {40, HandpanRing::second}, {70, HandpanRing::ding}};
    for (const auto& r : rings) {
        for (int sector = 0; sector < 8; ++sector) {
            SCOPED_TRACE(testing::Message() << "tilt " << r.tilt << ", sector " << sector);
            const TiltedBoard board(r.tilt);
            Stream stream;
            stream.hold(board.gravity, 0.5);
            EXPECT_EQ(stream.engine.readout().ring, r.ring);
            const std::optional<InstrumentStrike> strike = stream.strike(board, sector * 45.0, 1.2);
            ASSERT_TRUE(strike.has_value());
            EXPECT_EQ(strike->ring, r.ring);
            EXPECT_NEAR(strike->angle, sector * 45.0, 1e-6);
            EXPECT_EQ(strike->sector,
                      r.ring == HandpanRing::ding ? std::nullopt : std::optional(sector));
            EXPECT_NEAR(strike->strength, 2, 1e-9);
            // Strength 2 maps to velocity 72 on the default curve, as the velocity table below
            // also lists.
            EXPECT_EQ(strike->velocity, 72);
            EXPECT_NEAR(strike->tilt, r.tilt, 1e-9);
            EXPECT_FALSE(strike->fromTapCounter);
        }
    }
}

TEST(ImpulseEngine, RingsFollowTheTiltThresholds) {
    ImpulseSettings settings;
    settings.ring2Tilt = 30;
    settings.dingTilt = 60;
    const struct {
        double tilt;
        HandpanRing ring;
    } cases[] = {{29.9, HandpanRing::first},
                 {30.0001, HandpanRing::second},
                 {59.9, HandpanRing::second},
                 {60.0001, HandpanRing::ding}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tilt);
        Stream stream(settings);
        stream.hold(TiltedBoard(c.tilt).gravity, 0.1);
        EXPECT_EQ(stream.engine.readout().ring, c.ring);
    }
    // With dingTilt at 90, even an 89° board stays on the second ring.
    settings.dingTilt = 90;
    Stream noDing(settings);
    noDing.hold(TiltedBoard(89).gravity, 0.1);
    EXPECT_EQ(noDing.engine.readout().ring, HandpanRing::second);
}

TEST(ImpulseEngine, TheStrongestSampleOfTheWindowMakesTheStrike) {
    const TiltedBoard flat;
    Stream stream;
    stream.hold(flat.gravity, 0.5);
    const double start = stream.time;
    EXPECT_FALSE(stream.sample(flat.push(90, 0.72))); // strength 1.2 opens the window
    EXPECT_FALSE(stream.engine.readout().armed);
    EXPECT_FALSE(stream.sample(flat.push(180, 1.5))); // strength 2.5, the best
    // 0.02 s after the start a weak sample closes the window with the best one.
    const std::optional<InstrumentStrike> strike = stream.sample(flat.push(0, 0.06));
    ASSERT_TRUE(strike.has_value());
    // The strike carries the best sample's own time, start + 0.01, not the time of the weak sample
    // that closed the window. Its 180° angle lands in sector 4 (180 / 45).
    EXPECT_DOUBLE_EQ(strike->time, start + 0.01);
    EXPECT_NEAR(strike->angle, 180, 1e-6);
    EXPECT_EQ(strike->sector, 4);
    EXPECT_NEAR(strike->strength, 2.5, 1e-9);
    EXPECT_EQ(strike->velocity, 87);
}

TEST(ImpulseEngine, NoDebounceFiresAtOnce) {
    ImpulseSettings settings;
    settings.debounce = 0;
    const TiltedBoard flat;
    Stream stream(settings);
    stream.hold(flat.gravity, 0.5);
    // With debounce 0 the push sample itself returns the strike; a 0.9 g push has strength 1.5,
    // and 270° is sector 6.
    const std::optional<InstrumentStrike> strike = stream.sample(flat.push(270, 0.9));
    ASSERT_TRUE(strike.has_value());
    EXPECT_EQ(strike->sector, 6);
}

TEST(ImpulseEngine, RefractoryPeriodAndRearmingGateTheNextStrike) {
    const TiltedBoard flat;
    Stream stream;
    stream.hold(flat.gravity, 0.5);
    ASSERT_TRUE(stream.strike(flat, 0, 1.2));
    // 0.05 s after the strike fired: still refractory.
    stream.hold(flat.gravity, 0.02);
    // Neither the push nor the rest after it yields a strike, so the count stays at 1.
    EXPECT_FALSE(stream.strike(flat, 90, 1.2));
    EXPECT_EQ(stream.strikes.size(), 1u);
    // Rest re-arms once the refractory time is over; then a push strikes again.
    stream.hold(flat.gravity, 0.2);
    EXPECT_TRUE(stream.engine.readout().armed);
    EXPECT_TRUE(stream.strike(flat, 90, 1.2));
}

TEST(ImpulseEngine, AHeldPushStrikesOnceBecauseTheEngineNeverRearms) {
    Stream stream;
    stream.hold({0, 0, 1}, 0.5);
    // The engine re-arms only after rest, so 2 s of a constant push yields one strike and leaves
    // it disarmed.
    stream.hold({0.9, 0, 1}, 2.0); // strength 1.5 throughout
    EXPECT_EQ(stream.strikes.size(), 1u);
    EXPECT_FALSE(stream.engine.readout().armed);
}

TEST(ImpulseEngine, MostlyVerticalPushesAreRejected) {
    Stream stream;
    stream.hold({0, 0, 1}, 0.5);
    // Compared with rest this sample changes 0.3 g horizontally and 0.7 g vertically. It is
    // dropped as a whole, zeroing both strength and push, and no strike follows the rest.
    stream.sample({0.3, 0, 1.7});
    EXPECT_EQ(stream.engine.readout().strength, 0);
    EXPECT_EQ(stream.engine.readout().push, (ImpulseReadout::Push{0, 0}));
    stream.hold({0, 0, 1}, 0.1);
    EXPECT_TRUE(stream.strikes.empty());
}

TEST(ImpulseEngine, NorthOffsetTurnsTheCompassClockwise) {
    const struct {
        int offset;
        int sector; // of a push toward the board's −Y, east without offset
    } cases[] = {{0, 2}, {2, 0}, {-1, 3}, {7, 3}, {1, 1}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ImpulseSettings settings;
        settings.northOffset = c.offset;
        Stream stream(settings);
        stream.hold({0, 0, 1}, 0.5);
        stream.sample({0, -0.9, 1});
        stream.hold({0, 0, 1}, 0.03);
        ASSERT_EQ(stream.strikes.size(), 1u);
        EXPECT_EQ(stream.strikes[0].sector, c.sector);
    }
}

TEST(ImpulseEngine, UpsideDownHasHysteresis) {
    Stream stream;
    const struct {
        double tiltFromUp;
        bool upsideDown;
        double tilt;
    } steps[] = {{95, false, 95}, {110, true, 70}, {85, true, 95}, {79, false, 79}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tiltFromUp);
        // A fresh estimate each time: a board held in the new pose for a while.
        stream.hold(TiltedBoard(s.tiltFromUp).gravity, 5.0);
        EXPECT_NEAR(stream.engine.readout().tiltFromUp, s.tiltFromUp, 1e-3);
        EXPECT_EQ(stream.engine.readout().upsideDown, s.upsideDown);
        EXPECT_NEAR(stream.engine.readout().tilt, s.tilt, 1e-3);
    }
}

TEST(ImpulseEngine, TapCounterStrikesWithTheRecentDirection) {
    const TiltedBoard flat;
    Stream stream;
    stream.sample(flat.gravity, {}, 16383);
    stream.hold(flat.gravity, 0.3);
    stream.sample(flat.gravity, {}, 16383);
    // A push too weak to strike by itself, then the counter wraps from 16383 to 2.
    stream.sample(flat.push(90, 0.3), {}, 16383);
    // The jump from 16383 to 2 is 3 modulo 16384 and counts as a tap. The strike takes the
    // direction of the weak 90° push (sector 2), strength 1, the minimum velocity 24, and the time
    // of the sample that carried the new count.
    const std::optional<InstrumentStrike> strike = stream.sample(flat.gravity, {}, 2);
    ASSERT_TRUE(strike.has_value());
    EXPECT_TRUE(strike->fromTapCounter);
    EXPECT_EQ(strike->sector, 2);
    EXPECT_EQ(strike->strength, 1);
    EXPECT_EQ(strike->velocity, 24);
    EXPECT_DOUBLE_EQ(strike->time, stream.time - 0.01);
}

TEST(ImpulseEngine, TapCounterJumpsOutsideOneTo63TriggerNothing) {
    // No change, a jump of 64, a step back by one (16383 modulo 16384) and half the counter's
    // range all lie outside 1 to 63.
    for (const int next : {100, 100 + 64, 99, 100 + 16384 / 2}) {
        SCOPED_TRACE(next);
        Stream stream;
        stream.sample({0, 0, 1}, {}, 100);
        stream.hold({0, 0, 1}, 0.3);
        stream.sample({0, 0, 1}, {}, 100);
        EXPECT_FALSE(stream.sample({0, 0, 1}, {}, next));
    }
}

TEST(ImpulseEngine, WeakTapStrikePlaysTheDing) {
    const TiltedBoard flat;
    Stream stream;
    stream.sample(flat.gravity, {}, 5);
    stream.hold(flat.gravity, 0.3);
    // The recent push direction has strength 0.2 only, so the tap strike lands on the ding with no
    // sector, still at velocity 24.
    stream.sample(flat.push(0, 0.12), {}, 5); // strength 0.2
    const std::optional<InstrumentStrike> strike = stream.sample(flat.gravity, {}, 6);
    ASSERT_TRUE(strike.has_value());
    EXPECT_EQ(strike->ring, HandpanRing::ding);
    EXPECT_EQ(strike->sector, std::nullopt);
    EXPECT_EQ(strike->velocity, 24);
}

TEST(ImpulseEngine, TapAssistOffIgnoresTheCounter) {
    ImpulseSettings settings;
    settings.tapAssist = false;
    Stream stream(settings);
    stream.sample({0, 0, 1}, {}, 5);
    stream.hold({0, 0, 1}, 0.3);
    stream.sample({0, 0, 1}, {}, 5);
    // With tapAssist off, the same 5 → 6 step that strikes in the test above is ignored.
    EXPECT_FALSE(stream.sample({0, 0, 1}, {}, 6));
}

// A swing is the change of the gyroscope's rate between two samples: 0 to 300 °/s about +Y.
TEST(ImpulseEngine, SwingCountsOnAStickOrHangingButNeverWhenFree) {
    const Vec3 swing{0, 300, 0}; // strength 2.5 with the default threshold
    for (const Mounting mounting : {Mounting::stick, Mounting::hanging, Mounting::free}) {
        SCOPED_TRACE(std::string(rawValue(mounting)));
        ImpulseSettings settings;
        settings.mounting = mounting;
        Stream stream(settings);
        stream.hold({0, 0, 1}, 0.5);
        // Only this first sample changes the rate from rest; the three repeats add no change, so
        // exactly one strike is expected.
        stream.sample({0, 0, 1}, swing);
        const double strength = stream.engine.readout().strength;
        for (int i = 0; i < 3; ++i) {
            stream.sample({0, 0, 1}, swing); // a steady rate swings no further
        }
        if (mounting == Mounting::free) {
            EXPECT_LT(strength, 0.2); // only the small push of the turning estimate
            EXPECT_TRUE(stream.strikes.empty());
            continue;
        }
        EXPECT_NEAR(strength, 2.5, 1e-9);
        ASSERT_EQ(stream.strikes.size(), 1u);
        // The swing × gravity points north (+X) on a stick, south when hanging.
        EXPECT_EQ(stream.strikes[0].sector, mounting == Mounting::stick ? 0 : 4);
    }
}

TEST(ImpulseEngine, NoSwingIsMeasuredAcrossAGap) {
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap);
        Stream stream;
        stream.hold({0, 0, 1}, 0.5);
        stream.sample({0, 0, 1}, {0, 300, 0});
        if (gap) {
            // Adding 0.29 s to the sample's own 0.01 s step makes a 0.3 s gap. Across that gap the
            // change from 300 to 0 °/s is not read as a swing.
            stream.time += 0.29; // the next sample comes 0.3 s later
        }
        stream.sample({0, 0, 1}, {0, 0, 0});
        if (gap) {
            EXPECT_LT(stream.engine.readout().strength, 0.2);
        } else {
            EXPECT_NEAR(stream.engine.readout().strength, 2.5, 1e-9);
        }
    }
}

TEST(ImpulseEngine, RollIntegratesTheRateAboutUpWithAGapLimitedStep) {
    Stream stream;
    stream.hold({0, 0, 1}, 0.5);
    // 100 samples of 90 °/s at 0.01 s each integrate to 90°.
    for (int i = 0; i < 100; ++i) {
        stream.sample({0, 0, 1}, {0, 0, 90});
    }
    EXPECT_NEAR(stream.engine.readout().roll, 90, 1e-6);
    // Below the dead band nothing accumulates.
    for (int i = 0; i < 100; ++i) {
        stream.sample({0, 0, 1}, {0, 0, 1.5});
    }
    EXPECT_NEAR(stream.engine.readout().roll, 90, 1e-6);
    // A sample 0.3 s after the last advances by 0.25 s only.
    stream.time += 0.29;
    stream.sample({0, 0, 1}, {0, 0, 100});
    // The step is capped at 0.25 s: 0.25 × 100 °/s = 25°, so roll goes from 90 to 115.
    EXPECT_NEAR(stream.engine.readout().roll, 115, 1e-6);
    // A step back in time adds nothing.
    stream.time -= 1;
    stream.sample({0, 0, 1}, {0, 0, 100});
    EXPECT_NEAR(stream.engine.readout().roll, 115, 1e-6);
}

TEST(ImpulseEngine, ChangingTheUpAxisClearsTheRollButOtherSettingsKeepState) {
    const TiltedBoard flat;
    Stream stream;
    stream.hold(flat.gravity, 0.5);
    // 10 samples × 50 °/s × 0.01 s = 5°.
    for (int i = 0; i < 10; ++i) {
        stream.sample(flat.gravity, {0, 0, 50});
    }
    ASSERT_NEAR(stream.engine.readout().roll, 5, 1e-9);

    // Mid-window, only the threshold changes: the roll stays and the window still fires.
    stream.sample(flat.push(0, 1.2));
    ImpulseSettings lower = stream.engine.settings();
    lower.accelThreshold = 0.5;
    // A settings change that keeps the up axis leaves roll untouched, and the lowered threshold
    // does not cancel the window already under way.
    stream.engine.setSettings(lower);
    EXPECT_NEAR(stream.engine.readout().roll, 5, 1e-9);
    stream.hold(flat.gravity, 0.02);
    EXPECT_EQ(stream.strikes.size(), 1u);

    ImpulseSettings flipped = lower;
    flipped.up = UpAxis::minusZ();
    // A new up axis clears roll at once. resetRoll clears it again after a sample has turned about
    // the new axis.
    stream.engine.setSettings(flipped);
    EXPECT_EQ(stream.engine.readout().roll, 0);
    stream.sample(flat.gravity, {0, 0, 50});
    stream.engine.resetRoll();
    EXPECT_EQ(stream.engine.readout().roll, 0);
}

TEST(ImpulseReadout, RollTurnsTruncateTowardZero) {
    const struct {
        double roll;
        ImpulseReadout::RollTurns turns;
    } cases[] = {{725, {2, 5}}, {-370, {-1, -10}}, {359, {0, 359}}, {-360, {-1, 0}}, {0, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roll);
        ImpulseReadout readout;
        readout.roll = c.roll;
        EXPECT_EQ(readout.rollTurns(), c.turns);
    }
}

// A roll that is not a number used to be converted to int, which is undefined behaviour.
TEST(ImpulseReadout, RollThatIsNotANumberMakesNoWholeTurn) {
    ImpulseReadout readout;
    readout.roll = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(readout.rollTurns().turns, 0);
    EXPECT_TRUE(std::isnan(readout.rollTurns().degrees));
    readout.roll = std::numeric_limits<double>::infinity();
    // Infinity yields INT_MAX turns rather than an out-of-range conversion.
    EXPECT_EQ(readout.rollTurns().turns, INT_MAX);
}

TEST(ImpulseEngine, VelocityCurve) {
    const struct {
        int minVelocity;
        double fullRatio;
        double strength;
        int velocity;
    } cases[] = {{24, 4, 1, 24},  {24, 4, 1.5, 53}, {24, 4, 2, 72},      {24, 4, 2.5, 87},
                 {24, 4, 3, 102}, {24, 4, 4, 127},  {24, 4, 9, 127},     {24, 4, 0.5, 24},
                 {0, 4, 2, 59},   {200, 4, 1, 127}, {24, 1, 1.001, 127}, {24, 0.5, 1.5, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.minVelocity << " " << c.fullRatio << " " << c.strength);
        ImpulseSettings settings;
        settings.minVelocity = c.minVelocity;
        settings.fullVelocityRatio = c.fullRatio;
        EXPECT_EQ(ImpulseEngine(settings).velocity(c.strength), c.velocity);
    }
}

TEST(ImpulseEngine, ShiftedTimersFollowAClockThatSteppedBack) {
    const TiltedBoard flat;
    Stream stream(ImpulseSettings(), 600.0);
    stream.hold(flat.gravity, 0.5);
    ASSERT_TRUE(stream.strike(flat, 0, 1.2));
    // The device restarted: its clock now reads 0.1 s. Without the shift the refractory time
    // would last until 600 s came round again.
    const double step = 0.1 - stream.time;
    // shiftTimers moves the engine's stored times by the same step as the clock. The refractory
    // deadline set near 600 s therefore falls near 0.1 s and has passed after 0.3 s of rest.
    stream.engine.shiftTimers(step);
    stream.time += step;
    stream.hold(flat.gravity, 0.3);
    EXPECT_TRUE(stream.strike(flat, 90, 1.2));
}

} // namespace
} // namespace veltoria
