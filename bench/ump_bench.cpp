/*
 * Times decoding the words of one 54-byte sensor frame in two ways, and filling then draining an
 * event buffer. Each benchmark builds its input once and reuses its decoder or buffer across
 * iterations. One decode passes the SysEx bytes to a callback as a span; the other returns its
 * result.
 */
#include "kit/link/event_buffer.h"
#include "kit/link/ump.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

using veltoria::MIDIMessage;

// The words of one 54-byte sensor frame, as the configuration port receives it.
std::vector<std::uint32_t> sensorFrameWords() {
    // Six header bytes are followed by filler bytes, each equal to its own index (6 to 52), and
    // then 0xF7, giving 54 bytes.
    std::vector<std::uint8_t> frame{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50};
    while (frame.size() < 53) {
        frame.push_back(static_cast<std::uint8_t>(frame.size()));
    }
    frame.push_back(0xF7);
    return veltoria::UMP::sysex7Words(frame, 0);
}

void BM_DecodeSensorFrameInPlace(benchmark::State& state) {
    const std::vector<std::uint32_t> words = sensorFrameWords();
    veltoria::UMPDecoder decoder(64);
    for (auto _ : state) {
        // The first lambda drops every decoded message, so only the bytes handed to the SysEx
        // callback are kept alive.
        decoder.decode(
            words, [](MIDIMessage&&) {},
            [](std::span<const std::uint8_t> bytes, bool) { benchmark::DoNotOptimize(bytes); });
    }
}
BENCHMARK(BM_DecodeSensorFrameInPlace);

void BM_DecodeSensorFrameToList(benchmark::State& state) {
    const std::vector<std::uint32_t> words = sensorFrameWords();
    veltoria::UMPDecoder decoder(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.decode(words));
    }
}
BENCHMARK(BM_DecodeSensorFrameToList);

// One tick's worth of monitor traffic: 100 packets of one note each, then a drain.
void BM_EventBufferTick(benchmark::State& state) {
    veltoria::EventBuffer buffer(4096);
    std::vector<veltoria::MIDIEvent> drained;
    const MIDIMessage note = MIDIMessage::NoteOn{0, 60, 100};
    for (auto _ : state) {
        // Each append passes a span over the same single note, stamped with the same time.
        for (int i = 0; i < 100; ++i) {
            buffer.append(std::span(&note, 1), 1.0);
        }
        benchmark::DoNotOptimize(buffer.drain(drained));
    }
}
BENCHMARK(BM_EventBufferTick);

} // namespace
