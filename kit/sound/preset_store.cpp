#include "kit/sound/preset_store.h"

#include "kit/base/data_folder.h"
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
    return dataFolder(base) / "presets.json";
}

fs::path PresetStore::builtInEditsFile(const fs::path& base) {
    return dataFolder(base) / "builtin-edits.json";
}

PresetStore::PresetStore(fs::path fileURL, std::chrono::milliseconds patience)
    : fileURL_(std::move(fileURL)), patience_(patience) {
    load();
}

// Reads the file into the list; true when it did. The stamp is taken first: should the file be
// replaced while it is read, the next change sees a stamp that differs and reads it again.
bool PresetStore::load() {
    seen_ = StoreFile::stampOf(fileURL_);
    std::optional<Result<std::string>> bytes = StoreFile::readIfPresent(fileURL_, maxStoreBytes);
    if (!bytes) {
        // No store (any more): the list in memory is all there is.
        unreadable_.reset();
        return false;
    }
    if (!*bytes) {
        unreadable_ = bytes->error();
        return false;
    }
    Result<std::vector<Preset>> list = decodeList(**bytes);
    if (!list) {
        unreadable_ = list.error();
        return false;
    }
    unreadable_.reset();
    presets_ = std::move(*list);
    return true;
}

// Under the lock: takes up what another writer stored since this store last saw the file. A
// file that cannot be read leaves the list as it is; it is set aside before the write.
void PresetStore::catchUp() {
    if (StoreFile::stampOf(fileURL_) != seen_) {
        load();
    }
}

Result<void> PresetStore::update(const Change& change) {
    Result<StoreFile::Lock> lock = StoreFile::Lock::take(fileURL_, patience_);
    if (!lock) {
        return Failure{lock.error()};
    }
    catchUp();
    // The list takes the change only once the file holds it: a change the user was told had
    // failed must not reach the file later with another one.
    std::vector<Preset> changed = presets_;
    change(changed);
    if (Result<void> written = persist(changed); !written) {
        return written;
    }
    presets_ = std::move(changed);
    seen_ = StoreFile::stampOf(fileURL_);
    noteUnguarded(*lock);
    return {};
}

// Writing goes on without the lock, as it would on a file system without locks, but the user
// hears once that two windows saving at the same time may undo each other's changes.
void PresetStore::noteUnguarded(const StoreFile::Lock& lock) {
    if (!lock.unguarded() || toldUnguarded_) {
        return;
    }
    toldUnguarded_ = true;
    // What it means for the user first, then what to mend: the file and the system's reason.
    addNotice("Your changes are saved in \"" + fileURL_.filename().string() +
              "\", but two Veltoria windows saving at the same time could overwrite each other's "
              "changes. To prevent that, Veltoria needs the lock file \"" +
              StoreFile::lockFileOf(fileURL_).string() +
              "\", which could not be opened: " + *lock.unguarded() + ".");
}

void PresetStore::addNotice(const std::string& text) {
    notice_ = notice_ ? *notice_ + " " + text : text;
}

Result<void> PresetStore::save(const Preset& preset) {
    return update([preset](std::vector<Preset>& presets) {
        const auto same = std::find_if(presets.begin(), presets.end(),
                                       [&](const Preset& p) { return p.id == preset.id; });
        if (same != presets.end()) {
            *same = preset;
        } else {
            presets.push_back(preset);
        }
    });
}

Result<void> PresetStore::remove(const Uuid& id) {
    return update([id](std::vector<Preset>& presets) {
        std::erase_if(presets, [&](const Preset& p) { return p.id == id; });
    });
}

std::optional<std::string> PresetStore::takeNotice() {
    return std::exchange(notice_, std::nullopt);
}

Result<void> PresetStore::persist(const std::vector<Preset>& presets) {
    nlohmann::json list = nlohmann::json::array();
    for (const Preset& preset : presets) {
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
        addNotice(notice);
    }
    unreadable_.reset();
    return {};
}

} // namespace veltoria
