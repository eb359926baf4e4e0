#pragma once

#include "kit/base/expected.h"
#include "kit/firmware/bootloader_info.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// The file side of a firmware install on a bootloader drive: the drive check, the backup of the
/// board's current firmware and the write of a new image. Holds no state; every call blocks on
/// file input and output and may run on any thread.
namespace UF2Installer {

/// The file created on the drive.
inline constexpr const char* targetName = "VELTORIA.UF2";
inline constexpr const char* applicationOnlyName = "app-only.uf2";

/// One backup: its dated folder and the files in it.
struct Backup {
    std::filesystem::path directory;
    std::filesystem::path current; ///< the drive's "CURRENT.UF2" as read
    /// "app-only.uf2", when an application could be rebuilt from the dump.
    std::optional<std::filesystem::path> applicationOnly;

    bool operator==(const Backup&) const = default;
};

/// How a write ended. Both count as a finished write: the board may restart and take its drive
/// away while the file is still being written, synchronised or closed.
class Outcome {
public:
    enum class Case { driveWentAway, written };

    static Outcome driveWentAway(std::string text) {
        return {Case::driveWentAway, std::move(text)};
    }
    static Outcome written() { return {Case::written, {}}; }

    Case kind() const { return case_; }
    /// The system's error text of `driveWentAway`; empty for `written`.
    const std::string& text() const { return text_; }

    bool operator==(const Outcome&) const = default;

private:
    Outcome(Case kind, std::string text) : case_(kind), text_(std::move(text)) {}
    Case case_;
    std::string text_;
};

/// Why a check, backup or write failed, with the text the user sees.
class Failure {
public:
    enum class Case { drive, image, write, noCurrent, fileSystem };

    static Failure drive(std::vector<std::string> problems) {
        return {Case::drive, {}, std::move(problems)};
    }
    static Failure image(std::string message) { return {Case::image, std::move(message)}; }
    static Failure write(std::string message) { return {Case::write, std::move(message)}; }
    static Failure noCurrent() { return {Case::noCurrent}; }
    /// A backup folder or file that could not be made; the message names it and the reason.
    static Failure fileSystem(std::string message) {
        return {Case::fileSystem, std::move(message)};
    }

    Case kind() const { return case_; }
    std::string errorDescription() const;

    bool operator==(const Failure&) const = default;

private:
    Failure(Case kind, std::string message = {}, std::vector<std::string> problems = {})
        : case_(kind), message_(std::move(message)), problems_(std::move(problems)) {}

    Case case_;
    std::string message_;
    std::vector<std::string> problems_;
};

/// The drive's information when the firmware may be written to it. Fails with `drive`, carrying
/// the inspection's failure text or every problem of the information file.
Expected<BootloaderInfo, Failure> check(const std::filesystem::path& drive);

/// Backs up the board's firmware from `drive` into a new dated folder inside `into` (made with
/// its parents): "CURRENT.UF2", "INFO_UF2.TXT" when readable, and "app-only.uf2" when an
/// application can be rebuilt from the dump. Fails with the check's failure, `noCurrent` (and
/// nothing created) when the drive's "CURRENT.UF2" can't be read, or `fileSystem`. Never writes
/// over an existing file or folder, and never leaves a partly written file.
Expected<Backup, Failure> backup(const std::filesystem::path& drive,
                                 const std::filesystem::path& into,
                                 std::chrono::system_clock::time_point date);

/// Writes `image` to the drive as "VELTORIA.UF2" once it passes the UF2 rules and the drive
/// passes the check. Fails with `image` (the drive untouched), the check's failure, or `write`
/// when the file can't be created; a failure while writing, synchronising or closing is the
/// outcome `driveWentAway`.
Expected<Outcome, Failure> write(std::span<const std::uint8_t> image,
                                 const std::filesystem::path& to);

/// The backup folder's name for `date` (local time) and the drive's Board-ID: the date as
/// "yyyyMMdd-HHmmss", a hyphen and the Board-ID ("board" when there is none) reduced to letters,
/// numbers, "-" and "_".
std::string backupFolderName(std::chrono::system_clock::time_point date,
                             const std::optional<std::string>& boardID);

} // namespace UF2Installer
} // namespace veltoria
