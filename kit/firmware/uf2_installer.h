#pragma once

#include "kit/base/expected.h"
#include "kit/firmware/bootloader_info.h"
#include "kit/firmware/drive_files.h"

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

/// How a write ended. The board may restart and take its drive away while the file is still
/// being written, synchronised or closed, so a write that failed there is a result, not a
/// failure: whether the drive is still there afterwards tells a restart from a write error.
class Outcome {
public:
    enum class Case { driveWentAway, written };

    /// Writing, synchronising or closing failed with the system's `text`; `wholeImageWritten`
    /// says whether the system had taken every byte of the image before that.
    static Outcome driveWentAway(std::string text, bool wholeImageWritten) {
        return {Case::driveWentAway, std::move(text), wholeImageWritten};
    }
    static Outcome written() { return {Case::written, {}, true}; }

    Case kind() const { return case_; }
    /// The system's error text of `driveWentAway`; empty for `written`.
    const std::string& text() const { return text_; }
    /// Whether every byte of the image reached the system; false only when writing itself
    /// stopped part-way, so that the board can't have been given the whole image.
    bool wholeImageWritten() const { return wholeImageWritten_; }

    bool operator==(const Outcome&) const = default;

private:
    Outcome(Case kind, std::string text, bool whole)
        : case_(kind), text_(std::move(text)), wholeImageWritten_(whole) {}
    Case case_;
    std::string text_;
    bool wholeImageWritten_;
};

/// Why a check, backup or write failed, with the text the user sees.
class Failure {
public:
    enum class Case { drive, image, write, noCurrent, unreadableCurrent, fileSystem };

    static Failure drive(std::vector<std::string> problems) {
        return {Case::drive, {}, std::move(problems)};
    }
    static Failure image(std::string message) { return {Case::image, std::move(message)}; }
    static Failure write(std::string message) { return {Case::write, std::move(message)}; }
    /// The drive has no "CURRENT.UF2" at all.
    static Failure noCurrent() { return {Case::noCurrent}; }
    /// The drive's "CURRENT.UF2" is there but can't be read; `reason` says why.
    static Failure unreadableCurrent(std::string reason) {
        return {Case::unreadableCurrent, std::move(reason)};
    }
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
/// application can be rebuilt from the dump, each written through `writer`, read back and
/// compared with what was meant to be stored, then the folder synchronised. Fails with the
/// check's failure; with `noCurrent` when the drive has no "CURRENT.UF2" and with
/// `unreadableCurrent` when it can't be read, both with nothing created; or with `fileSystem`,
/// after removing the folder so that it never passes for a backup. Never writes over an existing
/// file or folder.
Expected<Backup, Failure> backup(const std::filesystem::path& drive,
                                 const std::filesystem::path& into,
                                 std::chrono::system_clock::time_point date,
                                 const FileWriter& writer = writeSyncAndClose);

/// Writes `image` to the drive as "VELTORIA.UF2" through `writer` once it passes the UF2 rules
/// and the drive passes the check. Fails with `image` (the drive untouched), the check's
/// failure, or `write` when the file can't be created; a failure while writing, synchronising or
/// closing is the outcome `driveWentAway`.
Expected<Outcome, Failure> write(std::span<const std::uint8_t> image,
                                 const std::filesystem::path& to,
                                 const FileWriter& writer = writeSyncAndClose);

/// The folder every backup folder is made in: "Velto/firmware-backups" under `base`, the user's
/// data folder. It may not exist yet.
std::filesystem::path backupsFolder(const std::filesystem::path& base);

/// The backup folder's name for `date` (local time) and the drive's Board-ID: the date as
/// "yyyyMMdd-HHmmss", a hyphen and the Board-ID ("board" when there is none) reduced to letters,
/// numbers, "-" and "_".
std::string backupFolderName(std::chrono::system_clock::time_point date,
                             const std::optional<std::string>& boardID);

} // namespace UF2Installer
} // namespace veltoria
