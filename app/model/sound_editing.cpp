#include "app/model/sound_editing.h"

#include "kit/link/config_session.h"

#include <algorithm>
#include <utility>

namespace veltoria {

namespace {

const std::string liveApplyKey = "liveApply";

// The name for a sound that the built-ins in `matching` (at least one, in order) share on the
// pages compared. When they are not all one sound, firmware without the other pages cannot tell
// them apart: it plays the defaults there, so the default sound's name holds when that is among
// them; otherwise no name is right.
std::optional<std::string> nameOfShared(const std::vector<BuiltInPreset>& matching) {
    const bool oneSound =
        std::all_of(matching.begin(), matching.end(),
                    [&](const BuiltInPreset& b) { return b.config == matching.front().config; });
    if (oneSound) {
        return matching.front().name;
    }
    for (const BuiltInPreset& builtIn : matching) {
        if (builtIn.config == DeviceConfig::firmwareDefaults()) {
            return builtIn.name;
        }
    }
    return std::nullopt;
}

} // namespace

SoundEditing::SoundEditing(FeatureLink link, SettingsStore& settings,
                           std::filesystem::path baseFolder, QObject* parent)
    : Feature(std::move(link), parent), settings_(settings),
      presetStore_(PresetStore::savedPresetsFile(baseFolder)),
      builtInStore_(PresetStore::builtInEditsFile(baseFolder)), presets_(presetStore_.presets()) {
    reloadBuiltInEdits();
}

void SoundEditing::setDraft(const DeviceConfig& draft) {
    if (draft != draft_) {
        draftChangedAt_ = uptime();
    }
    publish(draft_, draft);
}

void SoundEditing::setEditing(EditTarget target) {
    publish(editing_, std::move(target));
}

bool SoundEditing::liveApply() const {
    return settings_.boolOr(liveApplyKey, true);
}

void SoundEditing::setLiveApply(bool on) {
    settings_.setBool(liveApplyKey, on);
    announce();
}

bool SoundEditing::liveApplyDue(bool editorOpen) const {
    // Presets play live from any screen; the current sound only while its editor is open.
    if (editing_.kind == EditTarget::Kind::current && !editorOpen) {
        return false;
    }
    const ConfigSession& session = link().session;
    if (!session.isReady() || session.pending()) {
        return false;
    }
    if (uptime() - draftChangedAt_ <= liveApplyDelay) {
        return false;
    }
    // The user's switch, read afresh, after the tests that cost nothing: reading it is what an
    // idle tick would otherwise spend most on.
    if (!liveApply()) {
        return false;
    }
    // Sending a refused draft again would only be refused again, about thirty times a second.
    const bool refused = appliedDraft_ == draft_ && session.refusedWrites() > refusalsBeforeApply_;
    return !refused && !session.unappliedChanges(draft_).empty();
}

void SoundEditing::applyDraft() {
    ConfigSession& session = link().session;
    const std::uint64_t refusals = session.refusedWrites();
    if (session.apply(draft_, uptime())) {
        appliedDraft_ = draft_;
        refusalsBeforeApply_ = refusals;
        link().raiseSessionRevision();
    }
}

void SoundEditing::choose(const DeviceConfig& config, EditTarget target) {
    const auto held = batch();
    setDraft(config);
    setEditing(std::move(target));
    // The session sends nothing unless it is ready.
    applyDraft();
}

// ---- What is being edited ------------------------------------------------------------------

std::vector<BuiltInPreset> SoundEditing::builtIns() const {
    std::vector<BuiltInPreset> all = BuiltInPreset::all();
    for (BuiltInPreset& builtIn : all) {
        if (const auto edit = builtInEdits_.find(builtIn.id); edit != builtInEdits_.end()) {
            builtIn.config = edit->second;
        }
    }
    return all;
}

std::optional<std::string> SoundEditing::activePresetName() const {
    const ConfigSession& session = link().session;
    const DeviceConfig& sound = session.acknowledged() ? *session.acknowledged() : draft_;
    // Before any hello every page counts: the draft is all there is, and a sound that differs
    // from it on a later page is not the one being played.
    const std::optional<std::set<int>> pages =
        session.hello() ? std::optional(session.supportedPages()) : std::nullopt;
    const auto matches = [&](const DeviceConfig& config) {
        return config.changes(sound, pages).empty();
    };
    // Built-in sounds win over a saved preset with the same values.
    std::vector<BuiltInPreset> matching = builtIns();
    std::erase_if(matching, [&](const BuiltInPreset& b) { return !matches(b.config); });
    if (!matching.empty()) {
        return nameOfShared(matching);
    }
    for (const Preset& preset : presets_) {
        if (matches(preset.config)) {
            return preset.name;
        }
    }
    return std::nullopt;
}

const Preset* SoundEditing::savedPreset(const std::string& uuid) const {
    for (const Preset& preset : presets_) {
        if (preset.id.text() == uuid) {
            return &preset;
        }
    }
    return nullptr;
}

std::optional<std::string> SoundEditing::editingName() const {
    switch (editing_.kind) {
    case EditTarget::Kind::saved:
        if (const Preset* preset = savedPreset(editing_.id)) {
            return preset->name;
        }
        return std::nullopt;
    case EditTarget::Kind::builtIn:
        for (const BuiltInPreset& builtIn : BuiltInPreset::all()) {
            if (builtIn.id == editing_.id) {
                return builtIn.name;
            }
        }
        return std::nullopt;
    case EditTarget::Kind::current:
        return std::nullopt;
    case EditTarget::Kind::newPreset:
        return std::string(newPresetName);
    }
    return std::nullopt;
}

std::optional<DeviceConfig> SoundEditing::editingSavedConfig() const {
    if (editing_.kind == EditTarget::Kind::saved) {
        if (const Preset* preset = savedPreset(editing_.id)) {
            return preset->config;
        }
    } else if (editing_.kind == EditTarget::Kind::builtIn) {
        for (const BuiltInPreset& builtIn : builtIns()) {
            if (builtIn.id == editing_.id) {
                return builtIn.config;
            }
        }
    }
    return std::nullopt;
}

bool SoundEditing::hasUnsavedPresetEdits() const {
    if (const std::optional<DeviceConfig> saved = editingSavedConfig()) {
        return *saved != draft_;
    }
    return editing_.kind == EditTarget::Kind::newPreset;
}

} // namespace veltoria
