#include "kit/link/midi_client.h"
#include "kit/link/ump.h"
#include "tests/support/capturing_midi_backend.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace veltoria;

// One 54-byte sensor frame from its packet words through the configuration port: reassembly,
// frame decoding and the telemetry buffer with a listener, as on the receive thread. The buffer
// is drained now and then, as the tick does.
void BM_SensorFrameThroughTheClient(benchmark::State& state) {
    const std::array<std::uint8_t, 54> frame = {
        0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00, 0x01, 0x12, 0x34, 0x01, 0x02, 0x03, 0x0B,
        0x02, 0x02, 0x00, 0x07, 0x68, 0x03, 0x7F, 0x7F, 0x03, 0x70, 0x18, 0x00, 0x00, 0x7B,
        0x01, 0x7F, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x23, 0x28, 0x03, 0x5C, 0x58, 0x7F, 0x7F,
        0x40, 0x00, 0x00, 0x64, 0x00, 0x03, 0x7F, 0x01, 0x00, 0x7F, 0x7E, 0xF7,
    };
    const std::vector<std::uint32_t> words = UMP::sysex7Words(frame, 0);
    SteadyClock clock;
    MainQueue main;
    EventBuffer events(4096);
    TelemetryBuffer telemetry(512);
    int listened = 0;
    telemetry.setListener([&listened](const TelemetryFrame&, double) { ++listened; });
    test::CapturingMidiBackend backend;
    auto client = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
    if (!client.ok()) {
        state.SkipWithError(client.error().c_str());
        return;
    }
    std::vector<TimedFrame> drained;
    double hostTime = 1.0;
    int appended = 0;
    for (auto _ : state) {
        backend.receive(MidiInputPort::config, hostTime, words);
        hostTime += 0.01;
        if (++appended == 256) {
            appended = 0;
            telemetry.drain(drained);
        }
    }
    if (listened != static_cast<int>(state.iterations()) || main.pending() != 0) {
        state.SkipWithError("a frame did not reach the telemetry buffer");
    }
}
BENCHMARK(BM_SensorFrameThroughTheClient);

} // namespace
