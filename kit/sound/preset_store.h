#pragma once

#include "kit/base/result.h"
#include "kit/sound/preset.h"
#include "kit/sound/store_file.h"
#include "kit/sound/uuid.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// Owns one store file, a JSON list of presets: reads it when created and rewrites it whole,
/// atomically, on every change. Other windows and processes may write the same file: each
/// change is made under the file's lock to what the file holds then, read again when it
/// changed since this store last saw it, so that no writer drops another's presets. Main
/// thread only.
class PresetStore {
public:
    /// One change to the list. It is made to the newest list, which may hold what other
    /// writers stored since this store last saw the file, so it must depend on nothing but the
    /// list.
    using Change = std::function<void(std::vector<Preset>&)>;

    /// How long a change waits for another writer to finish before it fails, unless the store
    /// is given its own patience.
    static constexpr std::chrono::milliseconds lockPatience{3000};

    /// The user's saved presets under `base`: "Velto/presets.json".
    static std::filesystem::path savedPresetsFile(const std::filesystem::path& base);
    /// The edits of the built-in sounds under `base`: "Velto/builtin-edits.json".
    static std::filesystem::path builtInEditsFile(const std::filesystem::path& base);

    /// Loads the file once. A missing file, or one that cannot be read or holds anything but a
    /// valid list of presets, gives an empty list; a file that is there but unreadable is kept
    /// and moved aside before the first write (see `takeNotice`). Each change waits up to
    /// `patience` for another writer's lock.
    explicit PresetStore(std::filesystem::path fileURL,
                         std::chrono::milliseconds patience = lockPatience);

    const std::filesystem::path& fileURL() const { return fileURL_; }

    /// The presets in store order, as this store last read or wrote its file (a file that
    /// could not be read leaves the list as it was).
    const std::vector<Preset>& presets() const { return presets_; }

    /// Applies `change` to the newest list (the file's, when it changed since this store last
    /// read or wrote it; a file that became unreadable is set aside as at loading), then
    /// rewrites the file. On failure the text says why, the file keeps its previous complete
    /// content and the list holds nothing of the change: it is the file's newest content when
    /// the lock was taken and the file read again, else the list as it was. No later change
    /// writes a failed one. Where the lock file cannot be opened the change is still written,
    /// unguarded, and the first such write leaves a notice (see `takeNotice`).
    Result<void> update(const Change& change);

    /// Replaces the first stored preset with the same id in its place, or appends the preset,
    /// then rewrites the file. Failures as for `update`.
    Result<void> save(const Preset& preset);

    /// Removes every preset with `id`, then rewrites the file, also when none was removed.
    /// Failures as for `update`.
    Result<void> remove(const Uuid& id);

    /// Once, after a write moved an unreadable store file aside: the text telling the user where
    /// the old file now is and why it could not be read. Once per store, after the first write
    /// made without the lock because its lock file could not be opened: the text naming the
    /// lock file and why, and that other windows' writes are not held off. Nothing otherwise.
    std::optional<std::string> takeNotice();

private:
    bool load();
    void catchUp();
    Result<void> persist(const std::vector<Preset>& presets);
    Result<void> setAsideUnreadableFile();
    void noteUnguarded(const StoreFile::Lock& lock);
    void addNotice(const std::string& text);

    std::filesystem::path fileURL_;
    std::chrono::milliseconds patience_;
    std::vector<Preset> presets_;
    // The file as this store last read or wrote it; a different stamp means another writer.
    std::optional<StoreFile::Stamp> seen_;
    // Why the file last read could not be read; it is moved aside before a write.
    std::optional<std::string> unreadable_;
    std::optional<std::string> notice_;
    // Whether the user was told that this store writes without its lock.
    bool toldUnguarded_ = false;
};

} // namespace veltoria
