/*
 * Times cformat on a voltage string; volts grows by 0.001 each iteration, so every call formats a
 * new value.
 */
#include "kit/base/format.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CFormatVoltage(benchmark::State& state) {
    double volts = 3.9;
    for (auto _ : state) {
        benchmark::DoNotOptimize(veltoria::cformat("%.2f V", volts));
        volts += 0.001;
    }
}
BENCHMARK(BM_CFormatVoltage);

} // namespace
