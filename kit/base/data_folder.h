#pragma once

#include <filesystem>
#include <string_view>

namespace veltoria {

/// The name of the application's own folder in the user's data folder (the base folder), which
/// holds the presets and the firmware backups.
inline constexpr std::string_view dataFolderName = "Velto";

/// The application's own folder under `base`. It may not exist yet.
inline std::filesystem::path dataFolder(const std::filesystem::path& base) {
    return base / dataFolderName;
}

} // namespace veltoria
