#include "kit/instrument/instrument_demo.h"
#include "kit/instrument/instrument_runner.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace veltoria {
namespace {

constexpr double tiltSin = 0.20791169081775931;
constexpr double tiltCos = 0.9781476007338057;

Vec3 push(double strength, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {strength * std::cos(a), tiltSin - tiltCos * strength * std::sin(a),
            tiltCos + tiltSin * strength * std::sin(a)};
}

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(InstrumentDemo, EachCycleHoldsAPushAWobbleAndARest) {
    const Vec3 rest{0, tiltSin, tiltCos};
    const auto wobble = [](double d) {
        const double m = 0.35 * std::exp(-12 * (d - 0.6 * std::floor(d / 0.6)));
        return Vec3{m * std::cos(40 * d), tiltSin + m * std::sin(40 * d), tiltCos};
    };
    const struct {
        double d;
        Vec3 accel;
    } cases[] = {
        {-1.5, rest},             // before the start the board lies still
        {0, rest},                // the start itself is not yet a push
        {0.005, push(1.0, 0)},    // first push: strength 1.0 toward north
        {0.0199, push(1.0, 0)},   // pushes last 20 ms
        {0.1, wobble(0.1)},       // then the wobble
        {0.2999, wobble(0.2999)}, // until 0.3 s into the cycle
        {0.35, rest},             // then rest
        {0.61, push(1.6, 45)},    // second push: stronger, a sector further clockwise
        {1.81, push(2.8, 135)},   // fourth: the strongest
        {2.41, push(1.0, 180)},   // fifth: strength starts over, direction goes on
        {4.81, push(1.0, 0)},     // ninth: back to north
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const InstrumentDemo::Sample s = InstrumentDemo::sample(c.d);
        expectNear(s.accel, c.accel);
        // A steady 40 °/s about the up direction, whatever the accelerometer reads.
        expectNear(s.gyro, Vec3{0, 40 * tiltSin, 40 * tiltCos});
    }
}

// Kurd on D3, clockwise, fed by the demonstration in virtual time.
struct DemoRig {
    DemoRig() : runner(ImpulseSettings(), kurd(), noteOffs) {}

    static HandpanInstrument kurd() {
        return HandpanInstrument(HandpanScale::all()[0], std::nullopt, HandpanLayout::clockwise);
    }

    test::VirtualClock clock{500.0};
    test::VirtualScheduler noteOffs{clock};
    InstrumentRunner runner;
    InstrumentDemo demo{clock.now() - 1.5, clock.now(), 100, 0};
};

TEST(InstrumentDemo, CatchesUpWithTheClockInSamples10MillisecondsApart) {
    DemoRig rig;
    rig.demo.step(rig.clock.now(), rig.runner);
    // The 1.5 s before the start in one go (the sum of 150 steps of 0.01 may fall just short).
    const std::int64_t atStart = rig.runner.snapshot().framesSeen;
    EXPECT_TRUE(atStart == 150 || atStart == 151) << atStart;
    EXPECT_GE(rig.demo.t(), rig.clock.now());

    const double before = rig.demo.t();
    rig.clock.advance(0.035);
    rig.demo.step(rig.clock.now(), rig.runner);
    const InstrumentRunner::Snapshot snap = rig.runner.snapshot();
    const std::int64_t processed = snap.framesSeen - atStart;
    EXPECT_TRUE(processed == 3 || processed == 4) << processed;
    ASSERT_GE(snap.historyTimes.size(), 4u);
    for (std::size_t i = snap.historyTimes.size() - static_cast<std::size_t>(processed);
         i < snap.historyTimes.size(); ++i) {
        EXPECT_NEAR(snap.historyTimes[i] - snap.historyTimes[i - 1], 0.01, 1e-9);
    }
    EXPECT_NEAR(rig.demo.t(), before + 0.01 * static_cast<double>(processed), 1e-9);
    EXPECT_GE(rig.demo.t(), rig.clock.now());

    // A step into the past does nothing.
    rig.demo.step(rig.clock.now() - 1, rig.runner);
    EXPECT_EQ(rig.runner.snapshot().framesSeen, snap.framesSeen);
}

TEST(InstrumentDemo, StrikesOncePerPushRoundTheCompass) {
    DemoRig rig;
    std::vector<std::vector<std::uint8_t>> played;
    rig.runner.setSend([&](std::span<const std::uint8_t> message) {
        played.emplace_back(message.begin(), message.end());
    });
    for (int tick = 0; tick < 150; ++tick) { // 5 s at 30 ticks a second
        rig.clock.advance(1.0 / 30);
        rig.noteOffs.runDue();
        rig.demo.step(rig.clock.now(), rig.runner);
    }

    const InstrumentRunner::Snapshot snap = rig.runner.snapshot();
    ASSERT_EQ(snap.strikes, 9); // pushes at 0, 0.6, … 4.8 s
    const std::vector<InstrumentStrike>& strikes = snap.recentStrikes;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strikes[i].sector, static_cast<int>(i % 8));
        EXPECT_EQ(strikes[i].ring, HandpanRing::first); // tilted 12°, below the second ring
    }
    // Four strengths in turn: softer to harder, then soft again.
    EXPECT_LT(strikes[0].velocity, strikes[1].velocity);
    EXPECT_LT(strikes[1].velocity, strikes[2].velocity);
    EXPECT_LT(strikes[2].velocity, strikes[3].velocity);
    EXPECT_EQ(strikes[4].velocity, strikes[0].velocity);

    // North first: A3, then B♭3 to the north-east; each note ended a gate later.
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0][0], 0x90);
    EXPECT_EQ(played[0][1], 57);
    EXPECT_EQ(played[1], (std::vector<std::uint8_t>{0x80, 57, 0}));
    EXPECT_EQ(played[2][1], 58);
}

} // namespace
} // namespace veltoria
