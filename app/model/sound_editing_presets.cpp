#include "app/model/sound_editing.h"
#include "kit/link/config_session.h"
#include "kit/sound/preset_file.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace veltoria {

void SoundEditing::setPresetError(std::optional<std::string> text) {
    publish(presetError_, std::move(text));
}

void SoundEditing::reloadBuiltInEdits() {
    std::map<std::string, DeviceConfig> edits;
    // When several stored edits carry the same name, the first one counts.
    for (const Preset& stored : builtInStore_.presets()) {
        edits.emplace(stored.name, stored.config);
    }
    publish(builtInEdits_, std::move(edits));
}

void SoundEditing::reloadPresets() {
    publish(presets_, presetStore_.presets());
}

bool SoundEditing::stored(const Result<void>& result, PresetStore& store) {
    // Also after a failure: the store may have read what another window saved meanwhile, and
    // holds nothing of the failed change.
    if (&store == &presetStore_) {
        reloadPresets();
    } else {
        reloadBuiltInEdits();
    }
    // A store file that could not be read was set aside by this write, or the store writes
    // without its lock: the user hears of it.
    const std::optional<std::string> notice = store.takeNotice();
    if (!result) {
        setPresetError(notice ? *notice + " " + result.error() : result.error());
        return false;
    }
    if (notice) {
        setPresetError(notice);
    }
    return true;
}

void SoundEditing::newPreset() {
    const auto held = batch();
    const ConfigSession& session = link().session;
    // Unsent edits are the new preset's starting point; otherwise what the instrument plays.
    if (session.acknowledged() && session.unappliedChanges(draft_).empty()) {
        setDraft(*session.acknowledged());
    }
    setEditing(EditTarget::newPreset());
}

void SoundEditing::saveEdits() {
    const auto held = batch();
    if (editing_.kind == EditTarget::Kind::builtIn) {
        // One stored edit per built-in: a second save replaces the first, also one that another
        // window stored meanwhile, which the store's newest list holds.
        const Preset edit{Uuid::random(), editing_.id, draft_};
        const auto change = [edit](std::vector<Preset>& edits) {
            const auto earlier = std::find_if(edits.begin(), edits.end(),
                                              [&](const Preset& p) { return p.name == edit.name; });
            if (earlier != edits.end()) {
                earlier->config = edit.config;
            } else {
                edits.push_back(edit);
            }
        };
        stored(builtInStore_.update(change), builtInStore_);
    } else if (editing_.kind == EditTarget::Kind::saved) {
        const Preset* preset = savedPreset(editing_.id);
        if (preset == nullptr) {
            return; // deleted meanwhile
        }
        stored(presetStore_.save({preset->id, preset->name, draft_}), presetStore_);
    }
}

void SoundEditing::saveAsNew(std::string_view name) {
    const QString trimmed =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    const auto held = batch();
    const Preset preset{Uuid::random(), trimmed.toStdString(), draft_};
    if (stored(presetStore_.save(preset), presetStore_)) {
        setEditing(EditTarget::saved(preset.id));
    }
}

void SoundEditing::duplicate(const DeviceConfig& config, std::string name) {
    const auto held = batch();
    stored(presetStore_.save({Uuid::random(), std::move(name), config}), presetStore_);
}

void SoundEditing::deletePreset(const Uuid& id) {
    const auto held = batch();
    stored(presetStore_.remove(id), presetStore_);
}

void SoundEditing::restoreBuiltIn(const std::string& id) {
    const auto held = batch();
    // Every stored edit of the sound in one write, also one that another window stored.
    const auto change = [id](std::vector<Preset>& edits) {
        std::erase_if(edits, [&](const Preset& p) { return p.name == id; });
    };
    if (!stored(builtInStore_.update(change), builtInStore_)) {
        return;
    }
    if (editing_ == EditTarget::builtIn(id)) {
        for (const BuiltInPreset& builtIn : builtIns()) {
            if (builtIn.id == id) {
                setDraft(builtIn.config);
            }
        }
    }
}

std::optional<Uuid> SoundEditing::importPreset(const std::filesystem::path& file) {
    const auto held = batch();
    Result<Preset> preset = PresetFile::read(file);
    if (!preset) {
        setPresetError(preset.error());
        return std::nullopt;
    }
    // The id in the file is never used: importing a file twice gives two presets.
    preset->id = Uuid::random();
    Result<void> saved = presetStore_.save(*preset);
    if (!saved) {
        saved = Failure{PresetFile::notImported(file, saved.error())};
    }
    if (!stored(saved, presetStore_)) {
        return std::nullopt;
    }
    return preset->id;
}

void SoundEditing::exportPreset(const Preset& preset, const std::filesystem::path& file) {
    if (const Result<void> written = PresetFile::write(preset, file); !written) {
        setPresetError(written.error());
    }
}

} // namespace veltoria
