#include "kit/link/monitor_model.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using veltoria::MIDIEvent;
using veltoria::MIDIMessage;

// 1,000 events of busy playing: note on/off pairs, controllers, and every hundredth event a
// System Exclusive message, alternating between the instrument's own and another maker's.
std::vector<MIDIEvent> busyBatch(std::uint64_t firstID, double firstTime) {
    std::vector<MIDIEvent> batch;
    batch.reserve(1000);
    for (std::uint64_t i = 0; i < 1000; ++i) {
        const auto channel = static_cast<std::uint8_t>(i % 16);
        const auto note = static_cast<std::uint8_t>(36 + i % 48);
        MIDIMessage message = MIDIMessage::NoteOn{channel, note, 100};
        if (i % 100 == 99) {
            std::vector<std::uint8_t> bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00};
            if (i % 200 == 199) {
                bytes[1] = 0x7E;
            }
            bytes.resize(53, 0x10);
            bytes.push_back(0xF7);
            message = MIDIMessage::SysEx{bytes};
        } else if (i % 4 == 1) {
            message = MIDIMessage::NoteOff{channel, note, 0};
        } else if (i % 4 == 2) {
            message = MIDIMessage::ControlChange{channel, static_cast<std::uint8_t>(i % 8), 64};
        }
        batch.push_back({firstID + i, firstTime + 0.0005 * static_cast<double>(i), message});
    }
    return batch;
}

// One tick's batch applied to a monitor whose 2,000-entry history is already full.
void BM_MonitorApplyBatchToFullHistory(benchmark::State& state) {
    veltoria::MonitorModel model(2000);
    std::vector<MIDIEvent> batch = busyBatch(0, 1.0);
    model.apply(batch, 0);
    model.apply(batch, 0);
    for (auto _ : state) {
        for (MIDIEvent& event : batch) {
            event.hostTime += 0.5;
        }
        model.apply(batch, 0);
        benchmark::DoNotOptimize(model.history.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}
BENCHMARK(BM_MonitorApplyBatchToFullHistory);

} // namespace
