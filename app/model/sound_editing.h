#pragma once

#include "app/model/feature.h"
#include "kit/link/device_config.h"
#include "kit/platform/settings_store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace veltoria {

/// The sound being edited and what it belongs to, whether edits play live on the instrument,
/// and (with the sound subsystem) the saved presets, the edits of the built-in sounds and the
/// preset operations with their error text.
///
/// Created by the central model, last of its feature objects; main thread only. Its own
/// properties are announced on `changed()`; sending the draft raises the session revision.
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

        static EditTarget saved(std::string uuid) { return {Kind::saved, std::move(uuid)}; }
        static EditTarget builtIn(std::string id) { return {Kind::builtIn, std::move(id)}; }
        static EditTarget current() { return {Kind::current, {}}; }
        static EditTarget newPreset() { return {Kind::newPreset, {}}; }

        bool operator==(const EditTarget&) const = default;
    };

    /// Seconds an edit must rest before the tick plays it on the instrument.
    static constexpr double liveApplyDelay = 0.12;

    /// `settings` holds the "liveApply" switch; the preset stores live under "Velto/" in
    /// `baseFolder`. Never fails.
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

    // The saved presets (`presets`), the edits of the built-in sounds (`builtInEdits`), the
    // last preset failure (`presetError`), the two preset stores read here at creation, and
    // the preset operations (`builtIns`, `activePresetName`, `editingName`,
    // `editingSavedConfig`, `hasUnsavedPresetEdits`, `newPreset`, `saveEdits`, `saveAsNew`,
    // `duplicate`, `deletePreset`, `restoreBuiltIn`, `importPreset`) join here with the sound
    // subsystem.

private:
    SettingsStore& settings_;
    std::filesystem::path baseFolder_;
    DeviceConfig draft_ = DeviceConfig::firmwareDefaults();
    double draftChangedAt_ = 0;
    // The draft last handed to the session, and how many writes the instrument had refused
    // by then: a refusal after that, with the draft unchanged, holds live apply back.
    std::optional<DeviceConfig> appliedDraft_;
    std::uint64_t refusalsBeforeApply_ = 0;
    EditTarget editing_;
};

} // namespace veltoria
