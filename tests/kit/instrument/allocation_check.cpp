// Checks that a sensor frame passes through the note runner without allocating once warmed up.
// The allocation counter replaces the global operator new, which is why this file builds into an
// executable of its own.

#include "kit/instrument/handpan_instrument.h"
#include "kit/instrument/instrument_runner.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

using test::allocationsDuring;

// A frame with valid, new motion: at rest, or with a push of 1.2 g along +X every 60th frame.
TelemetryFrame frame(int n) {
    TelemetryFrame f;
    f.flags = TelemetryFrame::flagIMUValid | TelemetryFrame::flagIMUNew;
    f.timeMs = n * 10;
    f.accelMg = {n % 60 == 30 ? 1200 : 0, 0, 1000};
    f.taps = 7;
    return f;
}

// A runner on Kurd whose delayed Note Offs wait in virtual time.
struct Rig {
    test::VirtualClock clock;
    test::VirtualScheduler noteOffs{clock};
    InstrumentRunner runner{
        ImpulseSettings(),
        HandpanInstrument(HandpanScale::all()[0], std::nullopt, HandpanLayout::clockwise),
        noteOffs};
};

// Where the self-test's allocation goes: written through a volatile pointer, it escapes, so the
// compiler may not leave the allocation out as it may one that nothing reads.
int* volatile escaped = nullptr;

TEST(Allocation, TheCounterSeesAllocations) {
    EXPECT_EQ(allocationsDuring([] { escaped = new int(1); }), 1);
    delete escaped;
    escaped = nullptr;
}

TEST(Allocation, FramesWithStrikesPassThroughTheRunnerWithoutAllocating) {
    Rig rig;
    InstrumentRunner& runner = rig.runner;
    int n = 0;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            runner.handle(frame(n), 1000.0 + n * 0.01);
        }
    };
    // Warm up past the three seconds of history and the twelve recent strikes.
    frames(1200);
    const std::int64_t strikesBefore = runner.snapshot().strikes;

    EXPECT_EQ(allocationsDuring([&] { frames(600); }), 0);
    EXPECT_EQ(runner.snapshot().strikes - strikesBefore, 10);
}

TEST(Allocation, FramesAtRestWithASendFunctionAllocateNothing) {
    Rig rig;
    InstrumentRunner& runner = rig.runner;
    int sent = 0;
    runner.setSend([&sent](std::span<const std::uint8_t>) { ++sent; });
    TelemetryFrame rest = frame(0);
    const auto frames = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            rest.timeMs = i * 10;
            runner.handle(rest, 1000.0 + i * 0.01);
        }
    };
    frames(0, 400);

    EXPECT_EQ(allocationsDuring([&] { frames(400, 300); }), 0);
    EXPECT_EQ(sent, 0);
}

} // namespace
} // namespace veltoria
