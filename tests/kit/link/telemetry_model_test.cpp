/*
 * Checks TelemetryModel by feeding it frames with host timestamps through apply, whose second
 * argument becomes the buffer-dropped count, and then reading back counters, the point buffer, tap
 * and calibration events, rates, staleness and copies. The helpers timed and fed build frames with
 * test::frameAt and push a whole list through one apply call. The tables pin the wrap rules at
 * their edges: sequence numbers and tap counts wrap at 16384, calibrations at 128 and the device
 * clock at 2097152 ms. A step past about half of a counter's range is read as going back, and the
 * exact boundary differs per counter as the cases show.
 */
#include "kit/link/telemetry_model.h"
#include "tests/kit/link/telemetry_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace veltoria {
namespace {

// Pairs test::frameAt's frame for sequence seq and device time timeMs, in milliseconds, with a
// host timestamp in seconds; timeMs defaults to 0, so frames built without it share one device
// time.
TimedFrame timed(int seq, double hostTime, int timeMs = 0) {
    return {test::frameAt(seq, timeMs), hostTime};
}

// Builds a model with the given window in seconds and point cap, then applies every frame in one
// batch with a buffer-dropped count of 0; each call starts from a fresh model.
TelemetryModel fed(std::vector<TimedFrame> frames, double window = 10, int maxPoints = 1200) {
    TelemetryModel model(window, maxPoints);
    model.apply(frames, 0);
    return model;
}

// Each case feeds two frames. A forward step of d counts d - 1 missing frames up to d = 8192,
// while 8193 and more read as a restart that leaves only the new frame; for example 10 then 13
// gives 2 missing and a gap.
TEST(TelemetryModel, SequenceNumbersCountMissingFramesGapsAndRestarts) {
    struct Case {
        const char* name;
        int first, second;
        std::int64_t received, missing;
        std::size_t points;
        bool gap;
        double lastDeviceTime;
        double lastHostTime;
    };
    // Second frame 10 s later on the device clock; a restart starts the device clock again.
    const Case cases[] = {
        {"in order", 10, 11, 2, 0, 2, false, 10.0, 2.0},
        {"wrap from 16383 to 0", 16383, 0, 2, 0, 2, false, 10.0, 2.0},
        {"two missing", 10, 13, 2, 2, 2, true, 10.0, 2.0},
        {"furthest forward jump", 0, 8192, 2, 8191, 2, true, 10.0, 2.0},
        {"duplicate leaves no trace", 10, 10, 1, 0, 1, false, 0.0, 1.0},
        {"nearest backward jump restarts", 0, 8193, 2, 0, 1, true, 0.0, 2.0},
        {"backwards restarts", 5000, 100, 2, 0, 1, true, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Device times of 50000 and 60000 ms put the second frame 10 s after the first; after a
        // restart the new frame becomes the time origin, so its device time is 0.
        const TelemetryModel model = fed({timed(c.first, 1.0, 50000), timed(c.second, 2.0, 60000)});
        EXPECT_EQ(model.framesReceived(), c.received);
        EXPECT_EQ(model.framesMissing(), c.missing);
        ASSERT_EQ(model.points().size(), c.points);
        // back() is the second frame unless it was a duplicate, which leaves the first frame alone
        // in the buffer with no gap and host time 1.0.
        EXPECT_EQ(model.points().back().gapBefore, c.gap);
        EXPECT_DOUBLE_EQ(model.points().back().deviceTime, c.lastDeviceTime);
        EXPECT_EQ(model.lastHostTime(), c.lastHostTime);
    }
}

// Frames 1 and 4 leave 2 missing and a tap step of 2; seq 2 then steps back and restarts the
// timeline. Received, missing, dropped and tapsTotal survive, while points, events, the time base
// and the first device time start over from the restart frame.
TEST(TelemetryModel, RestartKeepsTheHealthCountersButForgetsTheCounterBaselines) {
    TelemetryModel model(10, 1200);
    TimedFrame a = timed(1, 1.0, 1000);
    TimedFrame b = timed(4, 1.1, 1100);
    b.frame.taps = 2;
    TimedFrame restart = timed(2, 1.2, 0);
    restart.frame.taps = 9; // a fresh baseline, not seven new taps
    // The second argument, 3, is recorded as bufferDropped.
    model.apply(std::vector{a, b, restart}, 3);

    EXPECT_EQ(model.framesReceived(), 3);
    EXPECT_EQ(model.framesMissing(), 2);
    EXPECT_EQ(model.bufferDropped(), 3);
    EXPECT_EQ(model.tapsTotal(), 2);
    // The tap event from frame b goes with the restart, even though tapsTotal still counts its 2
    // taps.
    EXPECT_TRUE(model.events().empty());
    ASSERT_EQ(model.points().size(), 1u);
    EXPECT_EQ(model.points()[0].deviceTime, 0.0);
    EXPECT_EQ(model.timeBase(), 0.0);
    EXPECT_EQ(model.firstTimeMs(), 0);
    EXPECT_EQ(model.lastTaps(), 9);
}

// A step back of more than half the 2097152 ms range, 1048576 ms, is taken as a wrap and adds
// 2097.152 s to timeBase; a step back of exactly half or less stays a negative step. In the first
// case 2097.152 + (100 - 2097000) / 1000 = 0.252 s.
TEST(TelemetryModel, DeviceClockWrapKeepsDeviceTimeIncreasing) {
    struct Case {
        const char* name;
        int firstMs, secondMs;
        double timeBase, secondDeviceTime;
    };
    const Case cases[] = {
        {"wrap", 2097000, 100, 2097.152, 0.252},
        {"step back by exactly half the range", 1048676, 100, 0, -1048.576},
        {"step back by more than half", 1048677, 100, 2097.152, 2097.152 - 1048.577},
        {"small step back", 1000, 500, 0, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TelemetryModel model = fed({timed(1, 1.0, c.firstMs), timed(2, 1.1, c.secondMs)});
        EXPECT_DOUBLE_EQ(model.timeBase(), c.timeBase);
        // points()[1] is the second frame, whose device time is timeBase plus its millisecond
        // offset from the first frame.
        EXPECT_NEAR(model.points()[1].deviceTime, c.secondDeviceTime, 1e-9);
    }
}

// A counter step becomes an event stamped with the frame's host time and carrying the step. Taps
// are 14-bit, so 16380 to 2 is a step of 6; calibrations are 7-bit, so 127 to 1 is 2. Steps up to
// 8191 taps or 63 calibrations count, while 8192, 64 and any decrease add nothing.
TEST(TelemetryModel, CounterStepsBecomeTapAndCalibrationEvents) {
    struct Case {
        const char* name;
        int tapsBefore, tapsAfter, calsBefore, calsAfter;
        std::int64_t taps, calibrations; // events' counts; 0 for no event
    };
    const Case cases[] = {
        {"taps wrap", 16380, 2, 5, 5, 6, 0},
        {"calibrations wrap", 0, 0, 127, 1, 0, 2},
        {"largest step counted", 0, 8191, 0, 63, 8191, 63},
        {"larger steps read as going back", 0, 8192, 0, 64, 0, 0},
        {"counting back", 10, 9, 10, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimedFrame before = timed(1, 1.0);
        before.frame.taps = c.tapsBefore;
        before.frame.calibrations = c.calsBefore;
        TimedFrame after = timed(2, 1.5);
        after.frame.taps = c.tapsAfter;
        after.frame.calibrations = c.calsAfter;
        const TelemetryModel model = fed({before, after});

        // When one frame steps both counters, the tap event comes before the calibration event.
        std::vector<TelemetryEvent> expected;
        if (c.taps > 0) {
            expected.push_back({TelemetryEvent::Kind::tap, 1.5, c.taps});
        }
        if (c.calibrations > 0) {
            expected.push_back({TelemetryEvent::Kind::calibration, 1.5, c.calibrations});
        }
        EXPECT_EQ(std::vector(model.events().begin(), model.events().end()), expected);
        EXPECT_EQ(model.tapsTotal(), c.taps);
        EXPECT_EQ(model.calibrationsTotal(), c.calibrations);
    }
    // rawValue names the event kinds with these strings.
    EXPECT_EQ(rawValue(TelemetryEvent::Kind::tap), "tap");
    EXPECT_EQ(rawValue(TelemetryEvent::Kind::calibration), "calibration");
}

// The first frame only sets the counter baselines, so 40 taps and 3 calibrations produce no event
// and no total.
TEST(TelemetryModel, FirstCountersSeenAddNoEvent) {
    TimedFrame first = timed(1, 1.0);
    first.frame.taps = 40;
    first.frame.calibrations = 3;
    const TelemetryModel model = fed({first});
    EXPECT_TRUE(model.events().empty());
    EXPECT_EQ(model.tapsTotal(), 0);
}

TEST(TelemetryModel, WindowKeepsPointsExactlyTheWindowOld) {
    // Taps 0, 1, 2, 3: a tap event with every frame after the first.
    std::vector<TimedFrame> frames = {timed(1, 99.0), timed(2, 100.0), timed(3, 100.5),
                                      timed(4, 110.5)};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].frame.taps = static_cast<int>(i);
    }
    const TelemetryModel model = fed(frames);

    ASSERT_EQ(model.points().size(), 2u);
    EXPECT_EQ(model.points()[0].hostTime, 100.5); // 10.5 s older is cut, exactly 10 s stays
    ASSERT_EQ(model.events().size(), 2u);
    EXPECT_EQ(model.events()[0].hostTime, 100.5);
    EXPECT_EQ(model.events()[1].hostTime, 110.5);
}

// With the newest time at 60.0 the cut-off is 50.0. The events sit at 40.0, 55.0 and 60.0, and the
// one at 40.0 is removed; points are trimmed from the front only until one is kept, so the point
// at 40.0 stays behind the kept 50.0.
TEST(TelemetryModel, EventsBehindTheCutOffGoEvenOutOfOrder) {
    // Host times need not rise: an event stamped earlier than its predecessor still expires.
    std::vector<TimedFrame> frames = {timed(1, 50.0), timed(2, 40.0), timed(3, 55.0),
                                      timed(4, 60.0)};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].frame.taps = static_cast<int>(i);
    }
    const TelemetryModel model = fed(frames);
    ASSERT_EQ(model.events().size(), 2u);
    EXPECT_EQ(model.events()[0].hostTime, 55.0);
    EXPECT_EQ(model.events()[1].hostTime, 60.0);
    EXPECT_EQ(model.points().front().hostTime, 50.0); // points stop at the first one kept
}

// Five frames against a cap of 3 keep seqs 2, 3 and 4, the newest. A cap of 0 keeps no points and
// leaves latest() empty even though frames arrived.
TEST(TelemetryModel, KeepsAtMostMaxPointsNewestFirst) {
    std::vector<TimedFrame> frames;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(timed(i, i * 0.01));
    }
    const TelemetryModel model = fed(frames, 10, 3);
    ASSERT_EQ(model.points().size(), 3u);
    EXPECT_EQ(model.points().front().frame.seq, 2);
    EXPECT_EQ(model.latest()->seq, 4);
    EXPECT_EQ(fed(frames, 10, 0).points().size(), 0u);
    EXPECT_FALSE(fed(frames, 10, 0).latest());
}

TEST(TelemetryModel, RatesComeFromTheFirstAndLastPoint) {
    struct Case {
        const char* name;
        double host1, host2;
        int ms1, ms2, samples1, samples2;
        double frameRate, imuRate;
    };
    const Case cases[] = {
        {"0.1 s apart", 0, 0.1, 0, 500, 0, 50, 10, 100},
        {"sample counter wraps", 0, 0.5, 0, 500, 16380, 46, 2, 100},
        {"device span of 0.2 s", 0, 0.5, 0, 200, 0, 50, 2, 0},
        {"host span of 30 s", 0, 30, 0, 30000, 0, 50, 1.0 / 30, 0},
        {"no host span", 5, 5, 0, 500, 0, 50, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimedFrame a = timed(1, c.host1, c.ms1);
        a.frame.imuSamples = c.samples1;
        TimedFrame b = timed(2, c.host2, c.ms2);
        b.frame.imuSamples = c.samples2;
        const TelemetryModel model = fed({a, b}, 100);
        EXPECT_DOUBLE_EQ(model.frameRate(), c.frameRate);
        EXPECT_DOUBLE_EQ(model.imuRate(), c.imuRate);
    }
    // A single point gives no span, so both rates are 0.
    const TelemetryModel single = fed({timed(1, 0)});
    EXPECT_EQ(single.frameRate(), 0);
    EXPECT_EQ(single.imuRate(), 0);
}

// An empty model counts as stale and has no age. After a frame at 10.0, the allowance is three
// frame periods with a half-second floor: 0.5 s at 100 Hz and 1.5 s at 2 Hz. At 1.9, 1 and 0 Hz
// the table allows 3 s, and an age equal to the allowance is not stale.
TEST(TelemetryModel, StalenessAllowsThreeFramePeriodsAndHalfASecond) {
    TelemetryModel model(10, 1200);
    EXPECT_TRUE(model.isStale(0, 50));
    EXPECT_FALSE(model.age(0));
    model.apply(std::vector{timed(1, 10.0)}, 0);
    EXPECT_EQ(model.age(10.25), 0.25);

    struct Case {
        double now, rateHz;
        bool stale;
    };
    const Case cases[] = {
        {10.5, 100, false}, {10.51, 100, true}, {13.0, 1, false},
        {13.01, 1, true},   {13.0, 0, false},   {13.01, 0, true},
        {13.0, 1.9, false}, {11.5, 2, false},   {11.51, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " s at " << c.rateHz << " Hz");
        EXPECT_EQ(model.isStale(c.now, c.rateHz), c.stale);
    }
}

// apply({}, 4) sets a nonzero drop count just before reset so that its clearing shows; the window
// of 7 and cap of 9 must survive.
TEST(TelemetryModel, ResetKeepsOnlyTheLimits) {
    TelemetryModel model = fed({timed(1, 1.0, 5), timed(3, 1.1, 10)}, 7, 9);
    model.apply({}, 4);
    model.reset();
    EXPECT_EQ(model.window(), 7);
    EXPECT_EQ(model.maxPoints(), 9);
    EXPECT_TRUE(model.points().empty());
    EXPECT_EQ(model.framesReceived(), 0);
    EXPECT_EQ(model.framesMissing(), 0);
    EXPECT_EQ(model.bufferDropped(), 0);
    EXPECT_FALSE(model.lastSeq());
    EXPECT_FALSE(model.firstTimeMs());
    EXPECT_FALSE(model.lastHostTime());
    // reset also forgets the last sequence number, so seq 3 counts as a new frame.
    model.apply(std::vector{timed(3, 2.0, 10)}, 0); // not a duplicate any more
    EXPECT_EQ(model.framesReceived(), 1);
}

// Copying a model shares its storage chunks. The test checks that appends and front cuts on the
// live model do not show through a copy taken earlier, and that changes to a later copy stay out
// of the live model.
TEST(TelemetryModel, PublishedCopyStaysFrozenWhileTheLiveModelMovesOn) {
    TelemetryModel live(1.0, 1200); // 128 frames a second, times exact in binary
    int seq = 0;
    auto tick = [&](int frames) {
        std::vector<TimedFrame> batch;
        for (int i = 0; i < frames; ++i, ++seq) {
            // Frame seq arrives at host time seq / 128 s and device time seq * 8 ms, and the tap
            // count rises every seventh frame.
            TimedFrame item = timed(seq, seq / 128.0, seq * 8);
            item.frame.taps = seq / 7; // an event now and then
            batch.push_back(item);
        }
        live.apply(batch, 0);
    };
    tick(150);
    const TelemetryModel published = live;
    const std::vector<TelemetryPoint> frozen(published.points().begin(), published.points().end());
    const std::vector<TelemetryEvent> frozenEvents(published.events().begin(),
                                                   published.events().end());
    for (int i = 0; i < 40; ++i) {
        tick(3); // appends into the shared tail chunk and cuts shared front chunks
    }
    EXPECT_EQ(std::vector(published.points().begin(), published.points().end()), frozen);
    EXPECT_EQ(std::vector(published.events().begin(), published.events().end()), frozenEvents);
    // After 150 + 40 * 3 = 270 frames the newest is seq 269; a 1 s window at 128 frames a second
    // keeps seqs 141 to 269, which is 129 points.
    EXPECT_EQ(live.points().back().frame.seq, 269);
    EXPECT_EQ(live.points().size(), 129u);

    TelemetryModel copy = live;
    const auto liveBefore = std::vector(live.points().begin(), live.points().end());
    // seq is 270 here, one past the last frame ticked.
    copy.apply(std::vector{timed(seq, seq / 128.0)}, 0); // changing the copy leaves the original
    EXPECT_EQ(std::vector(live.points().begin(), live.points().end()), liveBefore);
    EXPECT_EQ(copy.points().back().frame.seq, 270);
}

} // namespace
} // namespace veltoria
