#pragma once

#include "kit/base/result.h"
#include "kit/sound/preset.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltoria {

/// Single preset files that the user exports and imports: the bounded, checked reading of a file
/// the user picked, the atomic writing of an exported one, and the file name offered for it.
/// Main thread; no locks.
namespace PresetFile {

/// The largest preset file that is read; a larger one is not a preset.
inline constexpr std::size_t maxBytes = 65535;
/// How the name of an exported preset file ends.
inline constexpr std::string_view extension = ".velto.json";

/// The preset in the file at `path`, for importing it. Only a regular file of at most
/// `maxBytes` is read, opened without blocking, so a folder, a pipe, a device or a huge file is
/// refused without reading it. Every failure is worded by `notImported`, its reason saying that
/// the file is empty, larger than 64 KB, what the decoder found wrong, or why it could not be
/// read.
Result<Preset> read(const std::filesystem::path& path);

/// The text of an import from `path` that failed for `reason` (one or more sentences): that
/// nothing was imported, naming the file, then the reason.
std::string notImported(const std::filesystem::path& path, const std::string& reason);

/// Writes `preset` to `path` as pretty-printed JSON with sorted keys, replacing the file in one
/// step, so that a reader finds the old file or the complete new one. A new file gets the
/// permissions the user's umask gives; a replaced one keeps its own. Fails with a text saying
/// that nothing was exported, naming the file, and the reason; the old file is then unchanged.
Result<void> write(const Preset& preset, const std::filesystem::path& path);

/// The file name offered when exporting a preset called `presetName`: the name without path
/// separators and leading dots, so that it can be neither a path nor a hidden file, and with
/// an apostrophe for each double quote, which a file dialog would read as separating several
/// names; or "preset" when nothing is left; followed by `extension`. A name too long for a file
/// name is cut, between characters, so that the whole is at most 255 bytes.
std::string fileName(std::string_view presetName);

} // namespace PresetFile

} // namespace veltoria
