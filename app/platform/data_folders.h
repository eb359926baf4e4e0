#pragma once

#include <filesystem>
#include <vector>

namespace veltoria {

/// The folders on disk where a firmware folder ("firmware.json" and the image it names) may be
/// put, in the order they are looked in after the compiled-in firmware: the one installed with
/// the program (`<prefix>/share/veltoria/firmware`, found from the program's own folder so that
/// an install can be moved), then the user's (`$XDG_DATA_HOME/veltoria/firmware`, by default
/// `~/.local/share/veltoria/firmware`). A folder named twice is listed once. Needs the
/// application object; main thread.
std::vector<std::filesystem::path> firmwareFolders();

} // namespace veltoria
