#include "kit/firmware/bundled_firmware.h"

#include "kit/base/json_fields.h"
#include "kit/base/unicode.h"
#include "kit/firmware/drive_files.h"

#include <nlohmann/json.hpp>

namespace veltoria {

std::optional<BundledFirmware::Manifest>
BundledFirmware::Manifest::decode(std::span<const std::uint8_t> json) {
    const auto object = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    Manifest manifest;
    const std::pair<const char*, std::string*> keys[] = {{"version", &manifest.version},
                                                         {"file", &manifest.file},
                                                         {"sha256", &manifest.sha256},
                                                         {"board", &manifest.board}};
    for (const auto& [key, field] : keys) {
        JsonFields::Field<std::string> text = JsonFields::field(object, key, JsonFields::text);
        if (!text) {
            return std::nullopt;
        }
        *field = std::move(*text);
    }
    return manifest;
}

std::string BundledFirmware::Manifest::encode() const {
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

BundledFirmware::BundledFirmware(Manifest manifest, FirmwareVersion version,
                                 std::vector<std::uint8_t> image, UF2::Summary summary)
    : manifest_(std::move(manifest)), version_(version), image_(std::move(image)),
      summary_(std::move(summary)) {
}

Expected<BundledFirmware, BundledFirmware::Failure> BundledFirmware::load(const FileReader& read) {
    const auto manifestBytes = read(manifestName);
    if (!manifestBytes) {
        return Failure::missing();
    }
    const auto manifest = Manifest::decode(*manifestBytes);
    // The image can only come from inside the firmware folder.
    if (!manifest || manifest->file.find('/') != std::string::npos ||
        manifest->file.starts_with('.')) {
        return Failure::manifest();
    }
    auto image = read(manifest->file);
    if (!image) {
        return Failure::missing();
    }
    return make(*manifestBytes, std::move(*image));
}

BundledFirmware::FileReader BundledFirmware::folderReader(std::filesystem::path folder) {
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
    auto manifest = Manifest::decode(manifestBytes);
    if (!manifest) {
        return Failure::manifest();
    }
    const auto version = FirmwareVersion::parse(manifest->version);
    if (!version) {
        return Failure::version(manifest->version);
    }
    auto summary = UF2::validate(image);
    if (!summary) {
        return Failure::image(summary.error());
    }
    if (summary->sha256 != asciiLowercased(manifest->sha256)) {
        return Failure::checksum();
    }
    return BundledFirmware(std::move(*manifest), *version, std::move(image), std::move(*summary));
}

FoundFirmware loadFirstFirmware(std::span<const BundledFirmware::FileReader> sources) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i] && sources[i](BundledFirmware::manifestName)) {
            return {BundledFirmware::load(sources[i]), i};
        }
    }
    return {BundledFirmware::Failure::missing(), std::nullopt};
}

} // namespace veltoria
