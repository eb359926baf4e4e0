/*
 * Times loading and saving a store of 1,000 presets in a temporary folder. Each benchmark gets its
 * own BenchFolder, writes the store through writeStore, and only then opens a PresetStore on that
 * file. The load benchmark builds a new store on each iteration and checks that all 1,000 presets
 * came back. The save benchmark keeps one store open and saves one changed preset per iteration.
 * Both report the file's final size as a counter.
 */
#include "kit/sound/preset_store.h"
#include "kit/sound/store_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltoria {
namespace {

namespace fs = std::filesystem;

constexpr int presetCount = 1000;

// A folder of its own for one benchmark, removed afterwards.
class BenchFolder {
public:
    // mkdtemp creates the folder and writes the chosen name over the trailing XXXXXX in the
    // string's own buffer, so the pattern must be a mutable std::string; if it fails, path_ stays
    // empty.
    BenchFolder() {
        std::string pattern = fs::temp_directory_path() / "veltoria-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // Copies are deleted so that only one destructor removes the folder.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Writes a store file of distinct presets in one go, as a store that grew over time would hold.
bool writeStore(const fs::path& file) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < presetCount; ++i) {
        DeviceConfig config;
        // The modulo cycles the values so presets differ: preset 130 gets base note 2 and mode 2.
        config.set(VeltoParam::baseNote, i % 128);
        config.set(VeltoParam::mode, i % 4);
        list.push_back(Preset{Uuid::random(), "Preset " + std::to_string(i), config}.toJson());
    }
    Result<std::string> text = presetFileText(list);
    if (!text) {
        return false;
    }
    Result<StoreFile::Replacement> replacement = StoreFile::Replacement::prepare(file, *text);
    // commit runs only if prepare succeeded.
    return replacement && replacement->commit();
}

void BM_PresetStoreLoad1000(benchmark::State& state) {
    BenchFolder folder;
    const fs::path file = PresetStore::savedPresetsFile(folder.path());
    if (!writeStore(file)) {
        state.SkipWithError("could not write the store");
        return;
    }
    for (auto _ : state) {
        // The constructor is what gets timed, so each iteration reads and decodes the whole file
        // again.
        PresetStore store(file);
        benchmark::DoNotOptimize(store.presets().data());
        // Without this check, a store that failed to load would be timed as if it had loaded.
        if (store.presets().size() != presetCount) {
            state.SkipWithError("the store did not load");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_PresetStoreLoad1000)->Unit(benchmark::kMillisecond);

// One save into a store of 1,000 presets: the file is encoded and written once.
void BM_PresetStoreSave1000(benchmark::State& state) {
    BenchFolder folder;
    const fs::path file = PresetStore::savedPresetsFile(folder.path());
    if (!writeStore(file)) {
        state.SkipWithError("could not write the store");
        return;
    }
    PresetStore store(file);
    // This is a copy of preset 500, so later changes reach the file only through save.
    Preset changed = store.presets()[presetCount / 2];
    for (auto _ : state) {
        // The channel steps through 0 to 15, so each save carries a new value: 15 becomes 0.
        changed.config.set(VeltoParam::channel, (changed.config[VeltoParam::channel] + 1) % 16);
        if (!store.save(changed)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_PresetStoreSave1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace veltoria
