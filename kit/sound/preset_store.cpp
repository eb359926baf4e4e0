#include "kit/sound/preset_store.h"

#include "kit/base/format.h"
#include "kit/sound/store_file.h"

#include <algorithm>
#include <utility>

namespace veltoria {

namespace fs = std::filesystem;

namespace {

// Far beyond any real store (a thousand presets take about a megabyte); a larger file is not
// read into memory.
constexpr std::size_t maxStoreBytes = 64 * 1024 * 1024;

Result<std::vector<Preset>> decodeList(std::string_view bytes) {
    Result<nlohmann::json> parsed = parsePresetFileText(bytes);
    if (!parsed) {
        return Failure{parsed.error()};
    }
    if (!parsed->is_array()) {
        return Failure{"It does not hold a list of presets."};
    }
    std::vector<Preset> presets;
    presets.reserve(parsed->size());
    for (const nlohmann::json& element : *parsed) {
        Result<Preset> preset = Preset::fromJson(element);
        if (!preset) {
            return Failure{"Preset " + formatInteger(static_cast<long long>(presets.size() + 1)) +
                           " of " + formatInteger(static_cast<long long>(parsed->size())) + ": " +
                           preset.error()};
        }
        presets.push_back(std::move(*preset));
    }
    return presets;
}

} // namespace

fs::path PresetStore::savedPresetsFile(const fs::path& base) {
    return base / "Velto" / "presets.json";
}

fs::path PresetStore::builtInEditsFile(const fs::path& base) {
    return base / "Velto" / "builtin-edits.json";
}

PresetStore::PresetStore(fs::path fileURL) : fileURL_(std::move(fileURL)) {
    std::optional<Result<std::string>> bytes = StoreFile::readIfPresent(fileURL_, maxStoreBytes);
    if (!bytes) {
        return; // no store yet
    }
    if (!*bytes) {
        unreadable_ = bytes->error();
        return;
    }
    Result<std::vector<Preset>> list = decodeList(**bytes);
    if (!list) {
        unreadable_ = list.error();
        return;
    }
    presets_ = std::move(*list);
}

Result<void> PresetStore::save(const Preset& preset) {
    const auto same = std::find_if(presets_.begin(), presets_.end(),
                                   [&](const Preset& p) { return p.id == preset.id; });
    if (same != presets_.end()) {
        *same = preset;
    } else {
        presets_.push_back(preset);
    }
    return persist();
}

Result<void> PresetStore::remove(const Uuid& id) {
    std::erase_if(presets_, [&](const Preset& p) { return p.id == id; });
    return persist();
}

std::optional<std::string> PresetStore::takeNotice() {
    return std::exchange(notice_, std::nullopt);
}

Result<void> PresetStore::persist() {
    nlohmann::json list = nlohmann::json::array();
    for (const Preset& preset : presets_) {
        list.push_back(preset.toJson());
    }
    Result<std::string> text = presetFileText(list);
    if (!text) {
        return Failure{text.error()};
    }
    Result<StoreFile::Replacement> replacement = StoreFile::Replacement::prepare(fileURL_, *text);
    if (!replacement) {
        return Failure{replacement.error()};
    }
    if (Result<void> kept = setAsideUnreadableFile(); !kept) {
        return kept;
    }
    return replacement->commit();
}

// The file that failed to load may be the user's only copy of their presets: it is never
// written over, but moved to a free name first.
Result<void> PresetStore::setAsideUnreadableFile() {
    if (!unreadable_) {
        return {};
    }
    Result<std::optional<fs::path>> moved = StoreFile::setAside(fileURL_);
    if (!moved) {
        return Failure{moved.error() + " Nothing was written, so that it is not lost."};
    }
    if (*moved) {
        std::string notice = "\"";
        notice += fileURL_.string();
        notice += "\" could not be read, so it was kept as \"" + (*moved)->filename().string() +
                  "\" and a new file was started. " + *unreadable_;
        notice_ = std::move(notice);
    }
    unreadable_.reset();
    return {};
}

} // namespace veltoria
