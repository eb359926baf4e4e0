#include "kit/serial/pcm_stream.h"
#include "tests/support/pcm_frames.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace veltoria;

// About a second of 16 kHz audio in frames of 256 samples, as the board sends it.
std::vector<std::uint8_t> audioStream() {
    std::vector<test::PcmFrameBytes> frames;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (std::uint32_t seq = 0; seq < 64; ++seq) {
        test::PcmFrameBytes frame{.samples = {}, .seq = seq};
        for (int i = 0; i < 256; ++i) {
            frame.samples.push_back(static_cast<std::int16_t>(sample(rng)));
        }
        frames.push_back(frame);
    }
    return test::pcmStream(frames);
}

// Feeds the parser in reads of `state.range(0)` bytes, as the port's reader does.
void feed(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    PcmStream::Parser parser;
    std::size_t frames = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t length = std::min(chunk, stream.size() - at);
            frames += parser.push({stream.data() + at, length}).size();
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_PcmParserAudio(benchmark::State& state) {
    feed(state, audioStream());
}
BENCHMARK(BM_PcmParserAudio)->Arg(64)->Arg(4096)->Arg(65536);

// Misaligned data full of false magics: the parser's slowest path.
void BM_PcmParserGarbage(benchmark::State& state) {
    std::vector<std::uint8_t> stream;
    std::mt19937 rng(11);
    const char alphabet[] = "VLPC\x01\x00";
    std::uniform_int_distribution<int> pick(0, 5);
    for (int i = 0; i < 1 << 16; ++i) {
        stream.push_back(static_cast<std::uint8_t>(alphabet[pick(rng)]));
    }
    feed(state, stream);
}
BENCHMARK(BM_PcmParserGarbage)->Arg(65536);

} // namespace
