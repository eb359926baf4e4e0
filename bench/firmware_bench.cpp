/*
 * Builds one UF2 image of 2048 pages and times two passes over it: its SHA-256 digest and
 * UF2::validate. Each benchmark builds the image before its loop, so only the digest or the
 * validation is timed, and reports throughput as iterations times the image's byte count.
 */
#include "kit/firmware/sha256.h"
#include "kit/firmware/uf2.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

namespace UF2 = veltoria::UF2;

/// A valid application image of exactly 1 MiB: 2048 blocks of one page each.
std::vector<std::uint8_t> oneMebibyteImage() {
    UF2::PageMap pages;
    for (std::uint32_t i = 0; i < 2048; ++i) {
        auto& page = pages[UF2::appStart + i * UF2::pageSize];
        for (std::uint32_t j = 0; j < UF2::pageSize; ++j) {
            // Fills every byte with (i * 31 + j * 7) % 251, so each byte lies in 0..250 and the
            // pages differ; page 1, byte 2 gets 45.
            page[j] = static_cast<std::uint8_t>((i * 31 + j * 7) % 251);
        }
    }
    auto& vectors = pages[UF2::appStart];
    const std::uint32_t words[2] = {UF2::ramEnd, UF2::appStart + 0xF1};
    for (int w = 0; w < 2; ++w) {
        for (int b = 0; b < 4; ++b) {
            // Stores each word low byte first: word 1 lands in bytes 4 to 7, with its lowest byte
            // at 4.
            vectors[static_cast<std::size_t>(4 * w + b)] =
                static_cast<std::uint8_t>(words[w] >> (8 * b));
        }
    }
    auto image = UF2::build(pages);
    // To compare with other tools on the same bytes: VELTORIA_BENCH_IMAGE=/path/image.uf2
    if (const char* path = std::getenv("VELTORIA_BENCH_IMAGE")) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    return image;
}

void BM_SHA256OfOneMebibyte(benchmark::State& state) {
    const auto image = oneMebibyteImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(veltoria::SHA256::digest(image));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SHA256OfOneMebibyte);

void BM_ValidateOneMebibyteImage(benchmark::State& state) {
    const auto image = oneMebibyteImage();
    // Checked once before timing, so an invalid image skips the benchmark instead of timing a
    // rejection.
    if (!UF2::validate(image).ok()) {
        state.SkipWithError("the benchmark image is not valid");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(UF2::validate(image));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ValidateOneMebibyteImage);

} // namespace
