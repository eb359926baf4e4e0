/*
 * Loads the firmware the application carries, validates it and words its failures. load reads the
 * manifest through a FileReader, checks that the image name stays inside the folder, reads the
 * image and hands both to make. make parses the manifest again and checks the version, then the
 * UF2 rules, then the digest; the first failure decides. loadFirstFirmware takes the first source
 * whose manifest reads.
 */
#include "kit/firmware/bundled_firmware.h"

#include "kit/base/json_fields.h"
#include "kit/base/unicode.h"
#include "kit/firmware/drive_files.h"

#include <nlohmann/json.hpp>

namespace veltoria {

namespace {

/// What keeps `key` from being read, to follow "firmware.json can't be read: ".
std::string fieldProblem(const char* key, JsonFields::Fault fault) {
    // Example: key "board" gives `it has no "board"` when missing and `its "board" is not text`
    // otherwise.
    const std::string quoted = std::string("\"") + key + "\"";
    return fault == JsonFields::Fault::missing ? "it has no " + quoted
                                               : "its " + quoted + " is not text";
}

} // namespace

Expected<BundledFirmware::Manifest, BundledFirmware::Failure>
BundledFirmware::Manifest::read(std::span<const std::uint8_t> json) {
    // With exceptions switched off, bad JSON comes back as a discarded value instead of throwing.
    const auto object = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (object.is_discarded()) {
        return Failure::manifest("it is not valid JSON");
    }
    if (!object.is_object()) {
        return Failure::manifest("it holds no JSON object");
    }
    Manifest manifest;
    const std::pair<const char*, std::string*> keys[] = {{"version", &manifest.version},
                                                         {"file", &manifest.file},
                                                         {"sha256", &manifest.sha256},
                                                         {"board", &manifest.board}};
    // Keys are read in this order and the first failing one is reported; later keys are not looked
    // at.
    for (const auto& [key, field] : keys) {
        JsonFields::Field<std::string> text = JsonFields::field(object, key, JsonFields::text);
        if (!text) {
            return Failure::manifest(fieldProblem(key, text.failure()));
        }
        *field = std::move(*text);
    }
    return manifest;
}

std::optional<BundledFirmware::Manifest>
BundledFirmware::Manifest::decode(std::span<const std::uint8_t> json) {
    // The failure text that read gives is dropped here.
    auto manifest = read(json);
    if (!manifest) {
        return std::nullopt;
    }
    return std::move(*manifest);
}

std::string BundledFirmware::Manifest::encode() const {
    // The dump arguments below give compact output with no indentation and no escaping of
    // non-ASCII characters.
    const nlohmann::json object = {
        {"version", version}, {"file", file}, {"sha256", sha256}, {"board", board}};
    // Invalid UTF-8 in a field is replaced rather than thrown on.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string BundledFirmware::Failure::errorDescription() const {
    switch (case_) {
    case Case::version:
        return "The firmware manifest has an invalid version (" + text_ + ").";
    case Case::image:
        return "The firmware in the app is not a safe image: " + text_;
    case Case::missing:
        return "This build of Veltoria carries no firmware.";
    case Case::manifest:
        return "The firmware manifest in the app is unreadable.";
    case Case::checksum:
        return "The firmware in the app does not match its checksum.";
    }
    return {};
}

std::string BundledFirmware::Failure::errorDescription(const std::filesystem::path& folder) const {
    const std::string where = folder.string();
    switch (case_) {
    case Case::version:
        return "The " + std::string(manifestName) + " in " + where + " has an invalid version (" +
               text_ + ").";
    case Case::image:
        return "Veltoria read firmware from " + where +
               ", but the firmware in that folder is not a safe image: " + text_;
    case Case::missing:
        // In this case text_ holds a file name: empty means no firmware at all, the manifest's
        // name means the manifest itself, and any other name is the image the manifest names.
        if (text_.empty()) {
            return "There is no firmware in " + where + ".";
        }
        if (text_ == manifestName) {
            return "The " + text_ + " in " + where + " can't be read.";
        }
        return "The " + std::string(manifestName) + " in " + where + " names the image " + text_ +
               ", which is not in that folder or can't be read.";
    case Case::manifest:
        return "The " + std::string(manifestName) + " in " + where + " can't be read: " + text_ +
               ".";
    case Case::checksum:
        return "Veltoria read firmware from " + where +
               ", but the firmware in that folder does not match its checksum.";
    }
    return {};
}

BundledFirmware::BundledFirmware(Manifest manifest, FirmwareVersion version,
                                 std::vector<std::uint8_t> image, UF2::Summary summary)
    : manifest_(std::move(manifest)), version_(version), image_(std::move(image)),
      summary_(std::move(summary)) {
}

Expected<BundledFirmware, BundledFirmware::Failure> BundledFirmware::load(const FileReader& read) {
    const auto manifestBytes = read(manifestName);
    if (!manifestBytes) {
        // A manifest that can't be read gives missing with the manifest's name, which
        // errorDescription(folder) words as the manifest being unreadable.
        return Failure::missing(manifestName);
    }
    const auto manifest = Manifest::read(*manifestBytes);
    if (!manifest) {
        return manifest.failure();
    }
    // The image can only come from inside the firmware folder.
    if (manifest->file.find('/') != std::string::npos || manifest->file.starts_with('.')) {
        // This refuses "a/b", "../x" and ".hidden"; the leading-dot test covers both parent paths
        // and hidden names.
        return Failure::manifest("its \"file\" (" + manifest->file +
                                 ") is no file name inside that folder");
    }
    auto image = read(manifest->file);
    if (!image) {
        // An image that can't be read gives missing with the image's name, worded as the named
        // image being absent or unreadable.
        return Failure::missing(manifest->file);
    }
    // make parses the manifest bytes itself, so it works without a reader.
    return make(*manifestBytes, std::move(*image));
}

BundledFirmware::FileReader BundledFirmware::folderReader(std::filesystem::path folder) {
    // The folder is captured by value, so the reader outlives the argument; the read failure's
    // reason is dropped and only absence is reported.
    return [folder = std::move(folder)](
               const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        auto bytes = readRegularFile(folder / name, UF2::maxFileSize);
        if (!bytes) {
            return std::nullopt;
        }
        return std::move(*bytes);
    };
}

Expected<BundledFirmware, BundledFirmware::Failure>
BundledFirmware::make(std::span<const std::uint8_t> manifestBytes,
                      std::vector<std::uint8_t> image) {
    auto manifest = Manifest::read(manifestBytes);
    if (!manifest) {
        return manifest.failure();
    }
    // The checks run in this order, so an image that breaks the UF2 rules is reported as such even
    // when its digest also differs.
    const auto version = FirmwareVersion::parse(manifest->version);
    if (!version) {
        return Failure::version(manifest->version);
    }
    auto summary = UF2::validate(image);
    if (!summary) {
        return Failure::image(summary.error());
    }
    // Only the manifest side is lower-cased, in ASCII; the summary's digest is compared as it
    // stands.
    if (summary->sha256 != asciiLowercased(manifest->sha256)) {
        return Failure::checksum();
    }
    return BundledFirmware(std::move(*manifest), *version, std::move(image), std::move(*summary));
}

FoundFirmware loadFirstFirmware(std::span<const BundledFirmware::FileReader> sources) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Here the manifest is read once to probe the place, and load reads it again; an empty
        // reader is skipped by its bool test.
        if (sources[i] && sources[i](BundledFirmware::manifestName)) {
            // The index is returned with whatever load gives, success or failure.
            return {BundledFirmware::load(sources[i]), i};
        }
    }
    // This is reached only when no source has a readable manifest, including when the list is
    // empty.
    return {BundledFirmware::Failure::missing(), std::nullopt};
}

} // namespace veltoria
