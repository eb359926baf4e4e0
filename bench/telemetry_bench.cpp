#include "kit/link/telemetry_buffer.h"
#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_model.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace veltoria;

// Feeds a model the way the stream does: one frame every 1/rate s with moving counters.
class StreamFeed {
public:
    explicit StreamFeed(int rateHz) : rateHz_(rateHz) {}

    TimedFrame next() {
        TimedFrame item;
        TelemetryFrame& f = item.frame;
        f.seq = n_ % 16384;
        f.timeMs = (n_ * 1000 / rateHz_) % 2097152;
        const int touch = n_ % 50 < 20 ? TelemetryFrame::flagTouch : 0;
        f.flags = static_cast<std::uint8_t>(TelemetryFrame::flagIMUValid |
                                            TelemetryFrame::flagIMUNew | touch);
        f.imuStateCode = 2;
        f.accelMg = {n_ % 200 - 100, 15, 990};
        f.gyroDdps = {n_ % 31, -7, 3};
        f.pitchCdeg = n_ % 9000;
        f.rollCdeg = -(n_ % 4500);
        f.touchPos = n_ * 37 % 16384;
        f.touchSize = 2000;
        f.imuSamples = n_ * 2 % 16384;
        f.taps = n_ / 300 % 16384;
        item.hostTime = 1000.0 + static_cast<double>(n_) / rateHz_;
        ++n_;
        return item;
    }

    // A model whose 10 s window is already full.
    TelemetryModel fullModel() {
        TelemetryModel model(10, 1200);
        std::vector<TimedFrame> batch;
        for (int i = 0; i < rateHz_ * 12; ++i) {
            batch.push_back(next());
        }
        model.apply(batch, 0);
        return model;
    }

private:
    int rateHz_;
    int n_ = 0;
};

// One 30 Hz tick: the frames that came since the last tick go into the live model, which is
// then published into the model the views draw.
void BM_TelemetryTickWithPublish(benchmark::State& state) {
    const int rateHz = static_cast<int>(state.range(0));
    StreamFeed feed(rateHz);
    TelemetryModel live = feed.fullModel();
    TelemetryModel published = live;
    std::vector<TimedFrame> batch;
    int tick = 0;
    for (auto _ : state) {
        batch.clear();
        const int frames = (rateHz * (tick + 1)) / 30 - (rateHz * tick) / 30;
        for (int i = 0; i < frames; ++i) {
            batch.push_back(feed.next());
        }
        ++tick;
        live.apply(batch, 0);
        published = live;
        benchmark::DoNotOptimize(published.points().size());
    }
    state.counters["points"] = static_cast<double>(live.points().size());
}
BENCHMARK(BM_TelemetryTickWithPublish)->Arg(100)->Arg(120);

void BM_TelemetryCsvFullWindow(benchmark::State& state) {
    StreamFeed feed(120);
    const TelemetryModel model = feed.fullModel();
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.csv());
    }
    state.counters["points"] = static_cast<double>(model.points().size());
}
BENCHMARK(BM_TelemetryCsvFullWindow)->Unit(benchmark::kMicrosecond);

// The receive thread's part: a 54-byte sensor message decoded and handed to the buffer, with a
// listener installed as in the application. The buffer is drained now and then, as ticks do.
void BM_DecodeAndBufferSensorFrame(benchmark::State& state) {
    const std::array<std::uint8_t, 54> bytes = {
        0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00, 0x01, 0x12, 0x34, 0x01, 0x02, 0x03, 0x0B,
        0x02, 0x02, 0x00, 0x07, 0x68, 0x03, 0x7F, 0x7F, 0x03, 0x70, 0x18, 0x00, 0x00, 0x7B,
        0x01, 0x7F, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x23, 0x28, 0x03, 0x5C, 0x58, 0x7F, 0x7F,
        0x40, 0x00, 0x00, 0x64, 0x00, 0x03, 0x7F, 0x01, 0x00, 0x7F, 0x7E, 0xF7,
    };
    TelemetryBuffer buffer(512);
    int listened = 0;
    buffer.setListener([&listened](const TelemetryFrame&, double) { ++listened; });
    std::vector<TimedFrame> drained;
    double hostTime = 0;
    int appended = 0;
    for (auto _ : state) {
        if (const auto frame = TelemetryFrame::decode(bytes)) {
            buffer.append(*frame, hostTime);
        }
        hostTime += 0.01;
        if (++appended == 256) {
            appended = 0;
            buffer.drain(drained);
        }
    }
    benchmark::DoNotOptimize(listened);
}
BENCHMARK(BM_DecodeAndBufferSensorFrame);

} // namespace
