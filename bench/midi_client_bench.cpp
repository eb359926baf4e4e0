#include "kit/link/midi_client.h"
#include "kit/link/ump.h"
#include "tests/support/capturing_midi_backend.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace veltoria;

// The receive thread's side of the application: a client on the capturing backend with the
// buffers the central model gives it and a telemetry listener, and the packet words of one
// 54-byte sensor frame as the configuration port receives them.
class ReceiveRig {
public:
    ReceiveRig() {
        telemetry.setListener([this](const TelemetryFrame&, double) { ++listened; });
        auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
        if (created.ok()) {
            client = std::move(*created);
        }
    }

    // One frame through reassembly, frame decoding, the listener and the telemetry buffer; the
    // buffer is drained now and then, as the tick does.
    void frame() {
        backend.receive(MidiInputPort::config, hostTime, words);
        hostTime += 0.01;
        if (++appended == 256) {
            appended = 0;
            telemetry.drain(drained);
        }
    }

    // Whether every frame reached the listener and nothing went to the main thread.
    bool allHeard(std::int64_t frames) const { return listened == frames && main.pending() == 0; }

    static constexpr std::array<std::uint8_t, 54> sensorFrame = {
        0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00, 0x01, 0x12, 0x34, 0x01, 0x02, 0x03, 0x0B,
        0x02, 0x02, 0x00, 0x07, 0x68, 0x03, 0x7F, 0x7F, 0x03, 0x70, 0x18, 0x00, 0x00, 0x7B,
        0x01, 0x7F, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x23, 0x28, 0x03, 0x5C, 0x58, 0x7F, 0x7F,
        0x40, 0x00, 0x00, 0x64, 0x00, 0x03, 0x7F, 0x01, 0x00, 0x7F, 0x7E, 0xF7,
    };

    const std::vector<std::uint32_t> words = UMP::sysex7Words(sensorFrame, 0);
    SteadyClock clock;
    MainQueue main;
    EventBuffer events{4096};
    TelemetryBuffer telemetry{512};
    test::CapturingMidiBackend backend;
    std::unique_ptr<MIDIClient> client;
    std::vector<TimedFrame> drained;
    double hostTime = 1.0;
    int appended = 0;
    std::int64_t listened = 0;
};

// Frames back to back: everything the receive path touches stays in the caches.
void BM_SensorFrameThroughTheClient(benchmark::State& state) {
    ReceiveRig rig;
    if (!rig.client) {
        state.SkipWithError("the client could not be created");
        return;
    }
    for (auto _ : state) {
        rig.frame();
    }
    if (!rig.allHeard(state.iterations())) {
        state.SkipWithError("a frame did not reach the telemetry buffer");
    }
}
BENCHMARK(BM_SensorFrameThroughTheClient);

// Frames at the stream's real cadence: in the 10 ms between two frames the rest of the
// application runs and pushes the receive path's data out of the caches. A walk over a block
// far larger than a core's own caches stands in for that work; only the frame itself is timed.
void BM_SensorFrameThroughTheClientCacheDisturbed(benchmark::State& state) {
    ReceiveRig rig;
    if (!rig.client) {
        state.SkipWithError("the client could not be created");
        return;
    }
    std::vector<std::uint8_t> other(std::size_t{64} << 20, 1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < other.size(); i += 64) {
            other[i] = static_cast<std::uint8_t>(other[i] + 1);
        }
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        rig.frame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (!rig.allHeard(state.iterations())) {
        state.SkipWithError("a frame did not reach the telemetry buffer");
    }
}
// A fixed count: the walk takes far longer than the frame, so a time target would run for
// minutes.
BENCHMARK(BM_SensorFrameThroughTheClientCacheDisturbed)->UseManualTime()->Iterations(100);

} // namespace
