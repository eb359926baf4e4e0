#pragma once

#include "app/model/feature.h"
#include "kit/link/device_config.h"
#include "kit/platform/settings_store.h"
#include "kit/sound/built_in_preset.h"
#include "kit/sound/preset.h"
#include "kit/sound/preset_store.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The sound being edited and what it belongs to, whether edits play live on the instrument,
/// the saved presets and the edits of the built-in sounds with their two store files, and the
/// preset operations with their error text.
///
/// Created by the central model, last of its feature objects; main thread only. Its own
/// properties are announced on `changed()`; sending the draft raises the session revision.
/// Store writes happen synchronously in the operation that changes a store, each made to what
/// the file holds then, so that windows sharing the stores keep each other's changes; the lists
/// shown are the stores' after the change, or after a failed one, which they hold nothing of.
/// Every failure of a preset operation becomes `presetError()`, replacing the previous text; no
/// operation throws.
class SoundEditing final : public Feature {
    Q_OBJECT

public:
    /// What the draft belongs to.
    struct EditTarget {
        enum class Kind {
            saved,     ///< a saved preset, by its UUID
            builtIn,   ///< a built-in sound, by its id
            current,   ///< the sound on the instrument, tied to no preset
            newPreset, ///< a new preset not yet saved
        };
        Kind kind = Kind::current;
        /// The saved preset's UUID as text, or the built-in sound's id; empty for the others.
        std::string id;

        static EditTarget saved(const Uuid& uuid) { return {Kind::saved, uuid.text()}; }
        static EditTarget builtIn(std::string id) { return {Kind::builtIn, std::move(id)}; }
        static EditTarget current() { return {Kind::current, {}}; }
        static EditTarget newPreset() { return {Kind::newPreset, {}}; }

        bool operator==(const EditTarget&) const = default;
    };

    /// Seconds an edit must rest before the tick plays it on the instrument.
    static constexpr double liveApplyDelay = 0.12;
    /// What `editingName()` calls a preset that is not saved yet.
    static constexpr std::string_view newPresetName = "New preset";

    /// `settings` holds the "liveApply" switch; the preset stores "Velto/presets.json" and
    /// "Velto/builtin-edits.json" under `baseFolder` are read here, once. A store that cannot
    /// be read starts empty. Never fails.
    SoundEditing(FeatureLink link, SettingsStore& settings, std::filesystem::path baseFolder,
                 QObject* parent = nullptr);

    // ---- The draft -----------------------------------------------------------------------

    /// The sound being edited. Assigning a different value stamps the time of the edit, which
    /// live apply waits on.
    const DeviceConfig& draft() const { return draft_; }
    void setDraft(const DeviceConfig& draft);
    /// What the draft belongs to; initially the current sound.
    const EditTarget& editing() const { return editing_; }
    void setEditing(EditTarget target);

    /// Whether the tick plays edits on the instrument; true unless a false is stored. Read
    /// afresh at every use.
    bool liveApply() const;
    /// Stores the switch and announces a change.
    void setLiveApply(bool on);
    /// Whether the draft is due to be played live now: live apply is on, the draft may play
    /// (a preset from any screen, the current sound only while `editorOpen`), the session is
    /// ready with nothing pending, the last edit has rested, the instrument has not confirmed
    /// the draft yet, and it has not refused this very draft: a refused draft waits for the
    /// next edit (or an explicit apply) instead of going out again on every tick.
    bool liveApplyDue(bool editorOpen) const;

    /// Hands the draft to the session; raises the session revision when something was queued.
    void applyDraft();

    /// Makes `config` the draft, belonging to `target`, and sends it at once when the session
    /// is ready: what choosing a sound, or opening it in the editor, does.
    void choose(const DeviceConfig& config, EditTarget target);

    // ---- Presets -------------------------------------------------------------------------

    /// The saved presets in store order, as last read back from their store.
    const std::vector<Preset>& presets() const { return presets_; }
    /// The saved edit of each built-in sound, by the sound's id.
    const std::map<std::string, DeviceConfig>& builtInEdits() const { return builtInEdits_; }
    /// The text of the last failed preset operation (or file choice), until it is cleared.
    const std::optional<std::string>& presetError() const { return presetError_; }
    void setPresetError(std::optional<std::string> text);

    /// The ten built-in sounds in their fixed order, each with its saved edit applied.
    std::vector<BuiltInPreset> builtIns() const;
    /// The name of the first built-in sound, else of the first saved preset, that sounds like
    /// the instrument on the pages its firmware supports (what it confirmed, or the draft while
    /// it confirmed nothing; on every page while no instrument has answered); none when no
    /// preset matches. Built-ins that match there but differ on other pages give the default
    /// sound's name when it is one of them, else none.
    std::optional<std::string> activePresetName() const;
    /// The name of what is being edited: the preset's or built-in's, `newPresetName` for a new
    /// preset; none for the current sound or a saved preset that no longer exists.
    std::optional<std::string> editingName() const;
    /// The stored sound of the preset or built-in being edited (a built-in's saved edit when it
    /// has one); none for the current sound, a new preset, or a preset that no longer exists.
    std::optional<DeviceConfig> editingSavedConfig() const;
    /// Whether the draft differs from `editingSavedConfig()`; without one, whether a new preset
    /// is being edited.
    bool hasUnsavedPresetEdits() const;

    /// Starts a new preset: from the instrument's confirmed sound when the draft holds no
    /// unsent change, else from the draft as it is.
    void newPreset();
    /// Saves the draft over the saved preset or built-in sound being edited; nothing for the
    /// current sound, a new preset, or a saved preset that was deleted meanwhile.
    void saveEdits();
    /// Saves the draft as a new preset under `name` without surrounding white space, which
    /// then is being edited; nothing happens for a blank name.
    void saveAsNew(std::string_view name);
    /// Saves `config` as a new preset called `name`, exactly as given.
    void duplicate(const DeviceConfig& config, std::string name);
    /// Removes the saved preset `id`; the draft and the edit target stay.
    void deletePreset(const Uuid& id);
    /// Removes the saved edit of the built-in sound `id`; while that sound is being edited, the
    /// draft returns to its stock sound.
    void restoreBuiltIn(const std::string& id);
    /// Adds the preset in the file at `file` (see `PresetFile::read`) as a new preset with a
    /// fresh id, and gives that id. On failure gives nothing and the preset error says that
    /// nothing was imported from the file, and why.
    std::optional<Uuid> importPreset(const std::filesystem::path& file);
    /// Writes `preset` to `file` (see `PresetFile::write`).
    void exportPreset(const Preset& preset, const std::filesystem::path& file);

private:
    Announcements::Batch batch() { return Announcements::Batch(link().announcements); }
    const Preset* savedPreset(const std::string& uuid) const;
    void reloadBuiltInEdits();
    void reloadPresets();
    /// Shows the store's list as it is after the write, takes the store's notice and reports
    /// `result`; true when it succeeded.
    bool stored(const Result<void>& result, PresetStore& store);

    SettingsStore& settings_;
    PresetStore presetStore_;
    PresetStore builtInStore_;
    DeviceConfig draft_ = DeviceConfig::firmwareDefaults();
    double draftChangedAt_ = 0;
    // The draft last handed to the session, and how many writes the instrument had refused
    // by then: a refusal after that, with the draft unchanged, holds live apply back.
    std::optional<DeviceConfig> appliedDraft_;
    std::uint64_t refusalsBeforeApply_ = 0;
    EditTarget editing_;
    std::vector<Preset> presets_;
    std::map<std::string, DeviceConfig> builtInEdits_;
    std::optional<std::string> presetError_;
};

} // namespace veltoria
