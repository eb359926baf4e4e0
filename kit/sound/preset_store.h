#pragma once

#include "kit/base/result.h"
#include "kit/sound/preset.h"
#include "kit/sound/uuid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// Owns one store file, a JSON list of presets: reads it once when created and rewrites it
/// whole, atomically, on every change. Main thread only; it takes no lock.
class PresetStore {
public:
    /// The user's saved presets under `base`: "Velto/presets.json".
    static std::filesystem::path savedPresetsFile(const std::filesystem::path& base);
    /// The edits of the built-in sounds under `base`: "Velto/builtin-edits.json".
    static std::filesystem::path builtInEditsFile(const std::filesystem::path& base);

    /// Loads the file once. A missing file, or one that cannot be read or holds anything but a
    /// valid list of presets, gives an empty list; a file that is there but unreadable is kept
    /// and moved aside before the first write (see `takeNotice`).
    explicit PresetStore(std::filesystem::path fileURL);

    const std::filesystem::path& fileURL() const { return fileURL_; }

    /// The presets in store order.
    const std::vector<Preset>& presets() const { return presets_; }

    /// Replaces the first stored preset with the same id in its place, or appends the preset,
    /// then rewrites the file. On failure the text says why; the list keeps the change and the
    /// file keeps its previous complete content.
    Result<void> save(const Preset& preset);

    /// Removes every preset with `id`, then rewrites the file, also when none was removed.
    /// Failures as for `save`.
    Result<void> remove(const Uuid& id);

    /// Once, after a write moved an unreadable store file aside: the text telling the user where
    /// the old file now is and why it could not be read. Nothing otherwise.
    std::optional<std::string> takeNotice();

private:
    Result<void> persist();
    Result<void> setAsideUnreadableFile();

    std::filesystem::path fileURL_;
    std::vector<Preset> presets_;
    // Why the file found at load time could not be read; it is moved aside before a write.
    std::optional<std::string> unreadable_;
    std::optional<std::string> notice_;
};

} // namespace veltoria
