#include "kit/sound/preset_file.h"

#include "kit/sound/store_file.h"

#include <utility>

namespace veltoria::PresetFile {

namespace fs = std::filesystem;

namespace {

// The file's name as the user picked it, without its folder.
std::string quoted(const fs::path& path) {
    return "“" + path.filename().string() + "”";
}

std::string notExported(const fs::path& path, const std::string& reason) {
    return "Nothing was exported to " + quoted(path) + ". " + reason;
}

} // namespace

std::string notImported(const fs::path& path, const std::string& reason) {
    return "Nothing was imported from " + quoted(path) + ". " + reason;
}

Result<Preset> read(const fs::path& path) {
    Expected<std::string, StoreFile::ReadFailure> bytes = StoreFile::read(path, maxBytes);
    if (!bytes) {
        if (bytes.failure().kind == StoreFile::ReadFailure::Kind::tooLarge) {
            return Failure{notImported(path, "The file is larger than 64 KB, too large for a "
                                             "preset.")};
        }
        return Failure{notImported(path, bytes.failure().text)};
    }
    if (bytes->empty()) {
        return Failure{notImported(path, "The file is empty.")};
    }
    Result<Preset> preset = Preset::decode(*bytes);
    if (!preset) {
        return Failure{notImported(path, preset.error())};
    }
    return preset;
}

Result<void> write(const Preset& preset, const fs::path& path) {
    Result<std::string> text = preset.jsonData();
    if (!text) {
        return Failure{notExported(path, text.error())};
    }
    // An exported file is the user's, to share: readable as their other files are.
    Result<StoreFile::Replacement> replacement =
        StoreFile::Replacement::prepare(path, *text, StoreFile::Sharing::asUserFiles);
    if (!replacement) {
        return Failure{notExported(path, replacement.error())};
    }
    if (Result<void> committed = replacement->commit(); !committed) {
        return Failure{notExported(path, committed.error())};
    }
    return {};
}

std::string fileName(std::string_view presetName) {
    std::string name;
    name.reserve(presetName.size());
    for (const char c : presetName) {
        if (c == '"') {
            // A file dialog reads quoted parts of a typed name as several file names.
            name += '\'';
        } else if (c != '/' && c != '\\') {
            name += c;
        }
    }
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) {
        name = "preset";
    }
    // A longer name would be refused when the file is written.
    return StoreFile::cutName(std::move(name), StoreFile::maxNameBytes - extension.size()) +
           std::string(extension);
}

} // namespace veltoria::PresetFile
