#pragma once

#include "kit/link/firmware_version.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace veltoria {

/// Where a firmware install stands: one of eight cases, each with its own payload. Two states
/// are equal when their case and every payload are.
class FirmwareInstallState {
public:
    /// The backup an install made of the board's firmware before writing.
    struct Backup {
        std::filesystem::path folder; ///< the dated backup folder
        /// Whether it holds an application-only image to restore from; a dump without an
        /// application gives none.
        bool restorable = false;

        bool operator==(const Backup&) const = default;
    };

    enum class Case {
        idle,             ///< nothing under way
        restarting,       ///< the connected board was asked to restart into its bootloader
        waitingForDrive,  ///< the user is asked to double-press RESET
        needsDriveAccess, ///< a bootloader drive is mounted but its information can't be read
        working,          ///< check, backup and write are running
        waitingForBoard,  ///< the image is written; waiting for the instrument to come back
        done,             ///< the board came back with the carried version
        failed,           ///< the install stopped
    };

    FirmwareInstallState() = default;

    static FirmwareInstallState idle() { return {}; }
    /// `since`: the uptime when the board was asked to restart.
    static FirmwareInstallState restarting(double since) {
        FirmwareInstallState s(Case::restarting);
        s.since_ = since;
        return s;
    }
    static FirmwareInstallState waitingForDrive() {
        return FirmwareInstallState(Case::waitingForDrive);
    }
    static FirmwareInstallState needsDriveAccess(std::filesystem::path drive) {
        FirmwareInstallState s(Case::needsDriveAccess);
        s.drive_ = std::move(drive);
        return s;
    }
    /// `text`: the progress shown.
    static FirmwareInstallState working(std::string text) {
        FirmwareInstallState s(Case::working);
        s.text_ = std::move(text);
        return s;
    }
    /// `since`: the uptime when the image was written; `backup`: none when no backup was made.
    static FirmwareInstallState waitingForBoard(double since, std::optional<Backup> backup) {
        FirmwareInstallState s(Case::waitingForBoard);
        s.since_ = since;
        s.backup_ = std::move(backup);
        return s;
    }
    /// `version`: what the board reports.
    static FirmwareInstallState done(FirmwareVersion version, std::optional<Backup> backup) {
        FirmwareInstallState s(Case::done);
        s.version_ = version;
        s.backup_ = std::move(backup);
        return s;
    }
    /// `text`: the reason shown to the user.
    static FirmwareInstallState failed(std::string text) {
        FirmwareInstallState s(Case::failed);
        s.text_ = std::move(text);
        return s;
    }

    Case kind() const { return case_; }
    /// Of `restarting` and `waitingForBoard`; 0 otherwise.
    double since() const { return since_; }
    /// Of `needsDriveAccess`.
    const std::filesystem::path& drive() const { return drive_; }
    /// Of `working` and `failed`.
    const std::string& text() const { return text_; }
    /// Of `waitingForBoard` and `done`.
    const std::optional<Backup>& backup() const { return backup_; }
    /// Of `done`.
    const FirmwareVersion& version() const { return version_; }

    bool operator==(const FirmwareInstallState&) const = default;

private:
    explicit FirmwareInstallState(Case kind) : case_(kind) {}

    Case case_ = Case::idle;
    double since_ = 0;
    std::filesystem::path drive_;
    std::string text_;
    std::optional<Backup> backup_;
    FirmwareVersion version_;
};

} // namespace veltoria
