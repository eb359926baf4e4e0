#include "kit/instrument/handpan_instrument.h"
#include "kit/instrument/instrument_runner.h"
#include "kit/platform/scheduler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>

namespace {

using namespace veltoria;

// Drops delayed work: the benchmark measures the receive thread, not the Note Offs.
class DiscardingScheduler final : public Scheduler {
public:
    using Scheduler::post;
    void post(double, std::function<void()>) override {}
};

// The 100 Hz stream of a board held on a stick and struck every 0.6 s, turning round the compass.
TelemetryFrame streamFrame(int n) {
    TelemetryFrame f;
    f.flags = TelemetryFrame::flagIMUValid | TelemetryFrame::flagIMUNew;
    f.timeMs = (n * 10) % 2097152;
    const int phase = n % 60;
    const int direction = n / 60 % 8;
    static constexpr std::array<std::array<int, 2>, 8> pushes = {{{1000, 0},
                                                                  {700, -700},
                                                                  {0, -1000},
                                                                  {-700, -700},
                                                                  {-1000, 0},
                                                                  {-700, 700},
                                                                  {0, 1000},
                                                                  {700, 700}}};
    const bool push = phase == 0;
    f.accelMg = {push ? pushes[direction][0] : n % 7 - 3, push ? pushes[direction][1] : 208 + n % 5,
                 978};
    f.gyroDdps = {n % 11 - 5, 83, 391};
    f.taps = n / 600 % 16384;
    return f;
}

// One sensor frame through the runner on the receive thread: clock, strike detection, snapshot
// bookkeeping and, every 60th frame, a strike with its Note On.
void BM_InstrumentRunnerFrame(benchmark::State& state) {
    DiscardingScheduler noteOffs;
    InstrumentRunner runner(
        ImpulseSettings(),
        HandpanInstrument(HandpanScale::all()[0], std::nullopt, HandpanLayout::clockwise),
        noteOffs);
    int sent = 0;
    runner.setSend([&sent](std::span<const std::uint8_t>) { ++sent; });
    std::array<TelemetryFrame, 600> frames;
    for (int n = 0; n < static_cast<int>(frames.size()); ++n) {
        frames[static_cast<std::size_t>(n)] = streamFrame(n);
    }
    int n = 0;
    double hostTime = 1000.0;
    for (auto _ : state) {
        TelemetryFrame& frame = frames[static_cast<std::size_t>(n % 600)];
        frame.timeMs = (n * 10) % 2097152;
        runner.handle(frame, hostTime);
        hostTime += 0.01;
        ++n;
    }
    benchmark::DoNotOptimize(sent);
    state.counters["strikes"] = static_cast<double>(runner.snapshot().strikes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstrumentRunnerFrame);

} // namespace
