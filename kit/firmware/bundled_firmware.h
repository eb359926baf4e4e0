#pragma once

#include "kit/base/expected.h"
#include "kit/firmware/uf2.h"
#include "kit/link/firmware_version.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// The instrument firmware the application carries: its manifest, version, UF2 image and the
/// image's summary. Immutable once loaded.
class BundledFirmware {
public:
    /// The resource folder that holds the manifest and the image.
    static constexpr const char* directory = "Firmware";
    static constexpr const char* manifestName = "firmware.json";

    /// Why the carried firmware can't be used, with the text the user sees. The texts of
    /// firmware built into the program speak of "the app"; firmware read from a folder on disk
    /// is described by the folder, with what exactly is wrong there.
    class Failure {
    public:
        enum class Case { version, image, missing, manifest, checksum };

        static Failure version(std::string text) { return {Case::version, std::move(text)}; }
        static Failure image(std::string message) { return {Case::image, std::move(message)}; }
        /// `file`: the file of the firmware folder that can't be read; empty when there is no
        /// firmware folder at all.
        static Failure missing(std::string file = {}) { return {Case::missing, std::move(file)}; }
        /// `reason`: what in the manifest could not be read, to follow "firmware.json can't
        /// be read: " ("it is not valid JSON", "it has no \"board\"").
        static Failure manifest(std::string reason = {}) {
            return {Case::manifest, std::move(reason)};
        }
        static Failure checksum() { return {Case::checksum}; }

        Case kind() const { return case_; }
        /// The text for the firmware built into the program.
        std::string errorDescription() const;
        /// The text for firmware read from `folder` on disk: names the folder and says what in
        /// it is wrong.
        std::string errorDescription(const std::filesystem::path& folder) const;

        bool operator==(const Failure&) const = default;

    private:
        Failure(Case kind, std::string text = {}) : case_(kind), text_(std::move(text)) {}
        Case case_;
        std::string text_;
    };

    /// What "firmware.json" says about the image.
    struct Manifest {
        std::string version;
        std::string file;   ///< the image's file name inside the firmware folder
        std::string sha256; ///< hexadecimal digits, either case
        std::string board;  ///< shown to the user, not checked

        /// The manifest in JSON bytes; nothing when they are not an object with the four
        /// string keys (other keys are ignored).
        static std::optional<Manifest> decode(std::span<const std::uint8_t> json);
        /// As `decode`, failing with `manifest` and what could not be read.
        static Expected<Manifest, Failure> read(std::span<const std::uint8_t> json);
        /// The manifest as a JSON object with exactly the four keys.
        std::string encode() const;

        bool operator==(const Manifest&) const = default;
    };

    /// Reads one file of the firmware folder by its name; nothing when it is absent or
    /// unreadable.
    using FileReader =
        std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

    /// Loads the carried firmware through `read`, which the application points at its resources.
    /// Fails with `missing` when the manifest or the image can't be read, `manifest` when the
    /// manifest does not decode or names a file outside the folder (then the image is not read),
    /// and else as `make` does. Main thread at start-up, or any thread.
    static Expected<BundledFirmware, Failure> load(const FileReader& read);

    /// Reads the files of the firmware folder `folder` on disk: regular files of at most
    /// `UF2::maxFileSize` bytes; anything else (a missing file, a folder, a FIFO, a larger
    /// file) reads as absent. Never blocks on a FIFO. Any thread.
    static FileReader folderReader(std::filesystem::path folder);

    /// The firmware from the manifest's JSON bytes and the image: the version must parse, the
    /// image pass the UF2 rules and match the manifest's digest. Pure; any thread.
    static Expected<BundledFirmware, Failure> make(std::span<const std::uint8_t> manifest,
                                                   std::vector<std::uint8_t> image);

    const Manifest& manifest() const { return manifest_; }
    const FirmwareVersion& version() const { return version_; }
    const std::vector<std::uint8_t>& image() const { return image_; }
    const UF2::Summary& summary() const { return summary_; }

    bool operator==(const BundledFirmware&) const = default;

private:
    BundledFirmware(Manifest manifest, FirmwareVersion version, std::vector<std::uint8_t> image,
                    UF2::Summary summary);

    Manifest manifest_;
    FirmwareVersion version_;
    std::vector<std::uint8_t> image_;
    UF2::Summary summary_;
};

/// The carried firmware as found among several places, and the place it came from.
struct FoundFirmware {
    Expected<BundledFirmware, BundledFirmware::Failure> firmware;
    /// The index of the place; none when no place holds a readable manifest (the failure is
    /// then `missing`).
    std::optional<std::size_t> source;
};

/// Loads, as `BundledFirmware::load` does, from the first of `sources` whose manifest can be
/// read; an empty reader is passed over. That place decides: a later one is not looked at, even
/// when the first fails its checks. Any thread.
FoundFirmware loadFirstFirmware(std::span<const BundledFirmware::FileReader> sources);

} // namespace veltoria
