#include "kit/instrument/device_clock.h"
#include "kit/instrument/instrument_runner.h"
#include "tests/kit/instrument/motion_stream.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TiltedBoard;

HandpanInstrument kurd(std::optional<int> ding = std::nullopt) {
    return HandpanInstrument(HandpanScale::all()[0], ding, HandpanLayout::clockwise);
}

// Kurd on D3, clockwise: north plays A3, east C4, south E4; the ding is D3.
constexpr std::uint8_t a3 = 57;
constexpr std::uint8_t c4 = 60;

struct Played {
    double time;
    Bytes bytes;
    bool operator==(const Played&) const = default;
};

// A runner fed at 100 samples a second in virtual time; its delayed Note Offs run as the
// virtual clock passes them, and every message sent is kept with the host time it was sent at.
class RunnerRig {
public:
    explicit RunnerRig(ImpulseSettings settings = ImpulseSettings())
        : runner(std::make_unique<InstrumentRunner>(settings, kurd(), noteOffs)) {
        runner->setSend(recorder());
    }

    InstrumentRunner::SendFunction recorder() {
        return [this](std::span<const std::uint8_t> bytes) {
            played.push_back({clock.now(), Bytes(bytes.begin(), bytes.end())});
        };
    }

    void sample(const Vec3& accel) {
        runner->process(deviceTime, accel, {}, std::nullopt, clock.now());
        deviceTime += 0.01;
        noteOffs.advance(0.01);
    }

    void hold(const Vec3& accel, double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i) {
            sample(accel);
        }
    }

    // A push toward `angle` and rest until the strike has fired; the host time of the Note On.
    double strike(double angle) {
        sample(board.push(angle, 1.2));
        sample(board.gravity);
        const double fired = clock.now();
        sample(board.gravity);
        return fired;
    }

    test::VirtualClock clock{1000.0};
    test::VirtualScheduler noteOffs{clock};
    std::unique_ptr<InstrumentRunner> runner;
    std::vector<Played> played;
    double deviceTime = 10.0;
    TiltedBoard board;
};

TelemetryFrame motionFrame(int timeMs, std::array<int, 3> accelMg = {0, 0, 1000}) {
    TelemetryFrame frame;
    frame.flags = TelemetryFrame::flagIMUValid | TelemetryFrame::flagIMUNew;
    frame.timeMs = timeMs;
    frame.accelMg = accelMg;
    return frame;
}

TEST(DeviceClock, UnwrapsTheCounterAndLetsSmallStepsBackStand) {
    const struct {
        std::vector<int> ms;
        std::vector<double> seconds;
    } cases[] = {
        {{2'097'000, 100}, {2097.0, 2097.252}},
        {{5'000, 4'990}, {5.0, 4.99}},
        {{1'048'577, 0}, {1048.577, 2097.152}},
        {{1'048'576, 0}, {1048.576, 0.0}},
        {{2'097'151, 0, 2'097'151, 0}, {2097.151, 2097.152, 4194.303, 4194.304}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms.front());
        DeviceClock clock;
        EXPECT_EQ(clock.current(), std::nullopt);
        for (std::size_t i = 0; i < c.ms.size(); ++i) {
            EXPECT_NEAR(clock.seconds(c.ms[i]), c.seconds[i], 1e-9);
            EXPECT_NEAR(*clock.current(), c.seconds[i], 1e-9);
        }
    }
}

TEST(InstrumentRunner, FramesWithoutNewValidMotionChangeNothing) {
    RunnerRig rig;
    for (const std::uint8_t flags :
         {std::uint8_t{0}, TelemetryFrame::flagIMUValid, TelemetryFrame::flagIMUNew}) {
        TelemetryFrame frame = motionFrame(1000);
        frame.flags = flags;
        rig.runner->handle(frame, 1000);
    }
    EXPECT_EQ(rig.runner->snapshot(), InstrumentRunner::Snapshot());

    rig.runner->handle(motionFrame(1000), 1000);
    EXPECT_EQ(rig.runner->snapshot().framesSeen, 1);
    EXPECT_TRUE(rig.runner->snapshot().readout.gravityValid);
}

// Frames every 10 ms of device time from `fromMs`, the counter wrapping at 2²¹, with a 1.2 g
// push along north at the given counter values; the strikes' device times.
std::vector<double> strikesOfFrames(InstrumentRunner& runner, int fromMs, int count,
                                    std::vector<int> pushesAt) {
    std::vector<double> times;
    std::int64_t strikes = runner.snapshot().strikes;
    for (int i = 0; i < count; ++i) {
        const int ms = (fromMs + i * 10) % 2'097'152;
        const bool push = std::find(pushesAt.begin(), pushesAt.end(), ms) != pushesAt.end();
        runner.handle(motionFrame(ms, {push ? 1200 : 0, 0, 1000}), 1000 + i * 0.01);
        const InstrumentRunner::Snapshot snapshot = runner.snapshot();
        if (snapshot.strikes != strikes) {
            strikes = snapshot.strikes;
            times.push_back(snapshot.lastStrike->time);
        }
    }
    return times;
}

TEST(InstrumentRunner, RefractoryHoldsAcrossTheCounterWrap) {
    test::VirtualClock clock;
    test::VirtualScheduler noteOffs(clock);
    InstrumentRunner runner(ImpulseSettings(), kurd(), noteOffs);
    // A strike at 2,097,102 ms; 70 ms later, just after the wrap, a push is still too soon;
    // one at 300 ms after the wrap plays.
    const std::vector<double> times = strikesOfFrames(runner, 2'096'152, 200, {2'097'102, 20, 300});
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 2097.102, 1e-9);
    EXPECT_NEAR(times[1], 2097.152 + 0.300, 1e-9);
}

// Regression: after the device clock stepped back (the board restarted), the refractory time
// stayed on the old timeline and no strike played until the old time came round again.
TEST(InstrumentRunner, StrikesPlayAgainRightAfterTheDeviceClockStepsBack) {
    test::VirtualClock clock;
    test::VirtualScheduler noteOffs(clock);
    InstrumentRunner runner(ImpulseSettings(), kurd(), noteOffs);
    ASSERT_EQ(strikesOfFrames(runner, 599'000, 120, {600'000}).size(), 1u);

    const std::vector<double> afterRestart = strikesOfFrames(runner, 100, 60, {300});
    ASSERT_EQ(afterRestart.size(), 1u);
    EXPECT_NEAR(afterRestart[0], 0.300, 1e-9);
    // The clock itself keeps reading the counter as it is.
    EXPECT_NEAR(runner.snapshot().lastStrike->time, 0.300, 1e-9);
}

TEST(InstrumentRunner, NoteOffFollowsTheGate) {
    for (const double gate : {0.4, 0.25}) {
        SCOPED_TRACE(gate);
        RunnerRig rig;
        rig.runner->setGate(gate);
        rig.hold(rig.board.gravity, 0.5);
        const double on = rig.strike(0);
        rig.hold(rig.board.gravity, gate - 0.02);
        ASSERT_EQ(rig.played.size(), 1u);
        EXPECT_EQ(rig.played[0], (Played{on, {0x90, a3, 72}}));
        rig.hold(rig.board.gravity, 0.03);
        ASSERT_EQ(rig.played.size(), 2u);
        EXPECT_EQ(rig.played[1].bytes, (Bytes{0x80, a3, 0}));
        EXPECT_NEAR(rig.played[1].time - on, gate, 1e-9);
    }
}

TEST(InstrumentRunner, ARepeatedNoteIsCutAndEndsOneGateAfterItsLastStrike) {
    ImpulseSettings quick;
    quick.refractory = 0.05;
    RunnerRig rig(quick);
    rig.hold(rig.board.gravity, 0.5);
    const double first = rig.strike(0);
    rig.hold(rig.board.gravity, 0.07);
    const double second = rig.strike(0);
    EXPECT_NEAR(second - first, 0.1, 1e-9);
    rig.hold(rig.board.gravity, 1.0);

    const std::vector<Played> expected = {{first, {0x90, a3, 72}},
                                          {second, {0x80, a3, 0}},
                                          {second, {0x90, a3, 72}},
                                          {second + 0.4, {0x80, a3, 0}}};
    ASSERT_EQ(rig.played.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rig.played[i].time, expected[i].time, 1e-9);
        EXPECT_EQ(rig.played[i].bytes, expected[i].bytes);
    }
}

// Regression: a channel change while a note sounded sent its Note Off on the new channel and
// left the note stuck.
TEST(InstrumentRunner, NoteOffsGoToTheChannelTheirNoteOnUsed) {
    ImpulseSettings quick;
    quick.refractory = 0.05;
    RunnerRig rig(quick);
    rig.hold(rig.board.gravity, 0.5);
    rig.strike(0);
    rig.runner->setChannel(3);
    rig.hold(rig.board.gravity, 0.07);
    rig.strike(0); // cuts the first A3 on its own channel
    rig.hold(rig.board.gravity, 0.07);
    rig.strike(90); // C4 on channel 3
    rig.runner->setChannel(9);
    rig.hold(rig.board.gravity, 1.0);

    std::vector<Bytes> bytes;
    for (const Played& p : rig.played) {
        bytes.push_back(p.bytes);
    }
    EXPECT_EQ(bytes, (std::vector<Bytes>{{0x90, a3, 72},
                                         {0x80, a3, 0},
                                         {0x93, a3, 72},
                                         {0x93, c4, 72},
                                         {0x83, a3, 0},
                                         {0x83, c4, 0}}));
}

TEST(InstrumentRunner, ClearingTheSendFunctionSilencesWhatSoundsThroughTheOldOne) {
    RunnerRig rig;
    rig.hold(rig.board.gravity, 0.5);
    rig.strike(0);
    rig.runner->setChannel(5);
    rig.hold(rig.board.gravity, 0.2);
    rig.strike(90);
    rig.runner->setSend(nullptr);
    EXPECT_FALSE(rig.runner->hasSend());
    rig.hold(rig.board.gravity, 1.0);

    ASSERT_EQ(rig.played.size(), 4u);
    EXPECT_EQ(rig.played[2].bytes, (Bytes{0x80, a3, 0}));
    EXPECT_EQ(rig.played[3].bytes, (Bytes{0x85, c4, 0}));
    EXPECT_EQ(rig.played[2].time, rig.played[3].time);
    EXPECT_EQ(rig.noteOffs.pending(), 0u);

    // Replacing one function by another keeps the notes sounding for the new one to end.
    rig.runner->setSend(rig.recorder());
    rig.strike(180);
    rig.runner->setSend(rig.recorder());
    rig.hold(rig.board.gravity, 0.5);
    ASSERT_EQ(rig.played.size(), 6u);
    EXPECT_EQ(rig.played[5].bytes, (Bytes{0x85, 64, 0}));
}

// Regression: when the send function was cleared between a strike taking its copy and sending
// the Note On, the clearing's Note Offs went out first and the note was left sounding.
TEST(InstrumentRunner, ANoteOnOvertakenBySwitchingOffIsSwitchedOffToo) {
    RunnerRig rig;
    const InstrumentRunner::SendFunction record = rig.recorder();
    bool switchedOff = false;
    // The first message clears the send function before it arrives, as the main thread would
    // when it wins the race.
    rig.runner->setSend([&](std::span<const std::uint8_t> bytes) {
        if (!switchedOff) {
            switchedOff = true;
            rig.runner->setSend(nullptr);
        }
        record(bytes);
    });
    rig.hold(rig.board.gravity, 0.5);
    rig.strike(0);
    rig.hold(rig.board.gravity, 1.0);

    std::vector<Bytes> bytes;
    for (const Played& p : rig.played) {
        bytes.push_back(p.bytes);
    }
    EXPECT_EQ(bytes, (std::vector<Bytes>{{0x80, a3, 0}, {0x90, a3, 72}, {0x80, a3, 0}}));
}

TEST(InstrumentRunner, WithoutASendFunctionStrikesAreOnlyRecorded) {
    RunnerRig rig;
    rig.runner->setSend(nullptr);
    rig.hold(rig.board.gravity, 0.5);
    const double on = rig.strike(90);
    const InstrumentRunner::Snapshot snapshot = rig.runner->snapshot();
    EXPECT_TRUE(rig.played.empty());
    EXPECT_EQ(rig.noteOffs.pending(), 0u);
    EXPECT_EQ(snapshot.strikes, 1);
    ASSERT_TRUE(snapshot.lastStrike.has_value());
    EXPECT_EQ(snapshot.lastStrike->sector, 2);
    EXPECT_EQ(snapshot.lastNote, SpelledNote::parse("C4"));
    EXPECT_EQ(snapshot.lastStrikeHostTime, on);
    EXPECT_EQ(snapshot.strikeTimes, std::vector<double>{on});
    EXPECT_EQ(snapshot.recentStrikes.size(), 1u);
}

TEST(InstrumentRunner, DingStrikesAndNotesOutsideTheMidiRange) {
    RunnerRig rig;
    // Tilted past the ding angle: a strike without a sector plays the ding.
    rig.board = TiltedBoard(70);
    rig.hold(rig.board.gravity, 0.5);
    rig.strike(0);
    EXPECT_EQ(rig.runner->snapshot().lastNote, SpelledNote::parse("D3"));
    EXPECT_EQ(rig.played.front().bytes, (Bytes{0x90, 50, 72}));

    // A ding so high that the first ring lies above MIDI 127: recorded, never sent.
    RunnerRig high;
    high.runner->setInstrument(kurd(121));
    high.hold(high.board.gravity, 0.5);
    high.strike(0);
    high.hold(high.board.gravity, 1.0);
    EXPECT_EQ(high.runner->snapshot().lastNote->midi(), 128);
    EXPECT_EQ(high.runner->snapshot().strikes, 1);
    EXPECT_TRUE(high.played.empty());
    EXPECT_EQ(high.noteOffs.pending(), 0u);
}

TEST(InstrumentRunner, KeepsTheLastTwelveStrikesAndThreeSecondsOfHistory) {
    RunnerRig rig;
    rig.runner->setSend(nullptr);
    rig.hold(rig.board.gravity, 0.5);
    for (int i = 0; i < 15; ++i) {
        rig.strike(i * 45.0);
        rig.hold(rig.board.gravity, 0.2);
    }
    const InstrumentRunner::Snapshot snapshot = rig.runner->snapshot();
    EXPECT_EQ(snapshot.strikes, 15);
    ASSERT_EQ(snapshot.recentStrikes.size(), 12u);
    EXPECT_EQ(snapshot.recentStrikes.back(), *snapshot.lastStrike);
    EXPECT_EQ(snapshot.recentStrikes.front().sector, 3); // the fourth strike's

    const double latest = snapshot.historyTimes.back();
    EXPECT_EQ(snapshot.history.size(), snapshot.historyTimes.size());
    EXPECT_NEAR(static_cast<double>(snapshot.history.size()), 301, 1);
    EXPECT_GE(snapshot.historyTimes.front(), latest - 3.0);
    EXPECT_TRUE(std::is_sorted(snapshot.historyTimes.begin(), snapshot.historyTimes.end()));
    ASSERT_FALSE(snapshot.strikeTimes.empty());
    EXPECT_GE(snapshot.strikeTimes.front(), latest - 3.0);
    EXPECT_LT(snapshot.strikeTimes.size(), 15u);
    EXPECT_EQ(snapshot.framesSeen, 50 + 15 * 23);
}

TEST(InstrumentRunner, ChannelAndGateAreHeldToTheirRanges) {
    RunnerRig rig;
    const struct {
        int written;
        int stored;
    } channels[] = {{20, 15}, {-3, 0}, {7, 7}};
    for (const auto& c : channels) {
        rig.runner->setChannel(c.written);
        EXPECT_EQ(rig.runner->channel(), c.stored) << c.written;
    }
    const struct {
        double written;
        double stored;
    } gates[] = {{10, 4.0}, {0.01, 0.02}, {0, 0.02}, {0.5, 0.5}, {std::nan(""), 0.02}};
    for (const auto& g : gates) {
        rig.runner->setGate(g.written);
        EXPECT_EQ(rig.runner->gate(), g.stored) << g.written;
    }
}

TEST(InstrumentRunner, DelayedNoteOffsOutliveTheRunnerHarmlessly) {
    RunnerRig rig;
    rig.hold(rig.board.gravity, 0.5);
    rig.strike(0);
    ASSERT_EQ(rig.noteOffs.pending(), 1u);
    rig.runner.reset();
    rig.noteOffs.advance(1.0);
    EXPECT_EQ(rig.played.size(), 1u);
}

TEST(InstrumentRunner, SettingsInstrumentRollAndPoseGoThroughTheLock) {
    RunnerRig rig;
    EXPECT_EQ(rig.runner->currentPoseAsUp(), std::nullopt);
    rig.hold(rig.board.gravity, 0.2);
    for (int i = 0; i < 10; ++i) {
        rig.runner->process(rig.deviceTime, rig.board.gravity, {0, 0, 90}, std::nullopt,
                            rig.clock.now());
        rig.deviceTime += 0.01;
    }
    EXPECT_NEAR(rig.runner->snapshot().readout.roll, 9, 1e-9);
    rig.runner->resetRoll();
    EXPECT_EQ(rig.runner->snapshot().readout.roll, 0);
    EXPECT_EQ(rig.runner->currentPoseAsUp(), UpAxis::custom({0, 0, 1}));

    ImpulseSettings settings;
    settings.northOffset = 2;
    rig.runner->setSettings(settings);
    EXPECT_EQ(rig.runner->settings(), settings);
    rig.runner->setInstrument(kurd(45));
    EXPECT_EQ(rig.runner->instrument(), kurd(45));
    // North now lies on the board's former east; A Kurd puts E3 in the north.
    rig.hold(rig.board.gravity, 0.2);
    rig.strike(90);
    EXPECT_EQ(rig.runner->snapshot().lastNote, SpelledNote::parse("E3"));
}

} // namespace
} // namespace veltoria
