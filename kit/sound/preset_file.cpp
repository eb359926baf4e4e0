#include "kit/sound/preset_file.h"

#include "kit/sound/store_file.h"

#include <algorithm>
#include <iterator>

namespace veltoria::PresetFile {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
    return "\"" + path.filename().string() + "\"";
}

} // namespace

Result<Preset> read(const fs::path& path) {
    Expected<std::string, StoreFile::ReadFailure> bytes = StoreFile::read(path, maxBytes);
    if (!bytes) {
        if (bytes.failure().kind == StoreFile::ReadFailure::Kind::tooLarge) {
            return Failure{Preset::PresetError::notAPreset().description()};
        }
        return Failure{quoted(path) + " could not be imported. " + bytes.failure().text};
    }
    return Preset::decode(*bytes);
}

Result<void> write(const Preset& preset, const fs::path& path) {
    Result<std::string> text = preset.jsonData();
    if (!text) {
        return Failure{text.error()};
    }
    // An exported file is the user's, to share: readable as their other files are.
    Result<StoreFile::Replacement> replacement =
        StoreFile::Replacement::prepare(path, *text, StoreFile::Sharing::asUserFiles);
    if (!replacement) {
        return Failure{replacement.error()};
    }
    return replacement->commit();
}

std::string fileName(std::string_view presetName) {
    std::string name;
    name.reserve(presetName.size());
    std::copy_if(presetName.begin(), presetName.end(), std::back_inserter(name),
                 [](char c) { return c != '/' && c != '\\'; });
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) {
        name = "preset";
    }
    return name + std::string(extension);
}

} // namespace veltoria::PresetFile
