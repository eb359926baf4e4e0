#include "app/model/firmware_update.h"

#include "kit/base/unique_fd.h"
#include "kit/firmware/bootloader_volume.h"
#include "kit/firmware/uf2_installer.h"
#include "kit/link/config_session.h"
#include "kit/link/velto_action.h"
#include "kit/platform/usb_watch.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace veltoria {

namespace {

namespace fs = std::filesystem;
using Case = FirmwareInstallState::Case;

/// Whether the drive's information file can be opened for reading as a regular file. Never
/// waits for a FIFO.
bool infoReadable(const fs::path& drive) {
    const UniqueFd file(::open((drive / BootloaderVolume::infoName).c_str(),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    return file && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
}

bool startsWithXIAO(const std::string& name) {
    static constexpr std::string_view prefix = "XIAO";
    if (name.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = name[i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != prefix[i]) {
            return false;
        }
    }
    return true;
}

/// The identity of the mount at `drive`; none when no listed volume is mounted exactly there.
/// A drive chosen by the user may be named through a link, so its real path counts too. Where
/// mounts are stacked at one path (a new one over the stale mount of a removed device), the
/// last listed is the one on top, whose files a path reaches.
std::optional<MountIdentity> mountAt(const MountedVolumes& volumes, const fs::path& drive) {
    const auto plain = [](fs::path path) {
        path = path.lexically_normal();
        return path.has_filename() || !path.has_parent_path() ? path : path.parent_path();
    };
    std::error_code error;
    const fs::path named = plain(drive);
    const fs::path real = plain(fs::weakly_canonical(drive, error));
    std::optional<MountIdentity> top;
    for (const MountedVolume& volume : volumes.volumes()) {
        const fs::path at = plain(volume.path);
        if (volume.mount && (at == named || (!error && at == real))) {
            top = volume.mount;
        }
    }
    return top;
}

/// Whether the drive written to is still there after the write failed. A mount that outlives
/// its device (mounted by hand or by fstab, or an automounter that is slow to let go) still
/// serves the drive's files from the cache, so the system's mount table and device tree decide;
/// a folder that is no listed mount of its own is judged by its information file.
bool driveStillThere(const MountedVolumes* volumes, const std::optional<MountIdentity>& mount,
                     const fs::path& drive) {
    if (volumes != nullptr && mount) {
        return volumes->stillMounted(*mount);
    }
    return BootloaderVolume::inspect(drive).ok();
}

/// What a backup left: the backup, none when the drive has no dump; or the failure's text.
struct BackupResult {
    std::optional<FirmwareInstallState::Backup> backup;
    std::optional<std::string> failure;
};

/// Checks the drive and backs up the board's firmware into a new folder inside `into`. A drive
/// without "CURRENT.UF2" is no failure: the install goes on without a backup. One whose dump
/// can't be read stops the install.
BackupResult backUp(const fs::path& drive, const fs::path& into) {
    // The backup checks the drive before it reads anything from it.
    auto backup = UF2Installer::backup(drive, into, std::chrono::system_clock::now());
    if (backup) {
        return {
            FirmwareInstallState::Backup{backup->directory, backup->applicationOnly.has_value()},
            std::nullopt};
    }
    if (backup.failure().kind() == UF2Installer::Failure::Case::noCurrent) {
        return {};
    }
    return {std::nullopt, backup.error()};
}

} // namespace

FirmwareUpdate::FirmwareUpdate(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent), neighbours_(std::move(neighbours)) {
    std::vector<BundledFirmware::FileReader> sources{neighbours_.firmwareFiles};
    for (const fs::path& folder : neighbours_.firmwareFolders) {
        sources.push_back(BundledFirmware::folderReader(folder));
    }
    auto found = loadFirstFirmware(sources);
    if (found.source && *found.source > 0) {
        bundledFolder_ = neighbours_.firmwareFolders[*found.source - 1];
    }
    if (found.firmware) {
        bundled_ = std::make_shared<const BundledFirmware>(std::move(*found.firmware));
    } else if (bundledFolder_) {
        bundledError_ = found.firmware.failure().errorDescription(*bundledFolder_);
    } else {
        bundledError_ = found.firmware.error();
    }
}

FirmwareUpdate::~FirmwareUpdate() = default;

std::string FirmwareUpdate::bundledVersionText() const {
    return bundled_ ? bundled_->version().description() : std::string("?");
}

fs::path FirmwareUpdate::firmwareBackupFolder() const {
    return UF2Installer::backupsFolder(neighbours_.baseFolder);
}

bool FirmwareUpdate::waitsForBoard() const {
    return install_.kind() == Case::waitingForBoard;
}

void FirmwareUpdate::setInstall(FirmwareInstallState state) {
    publish(install_, std::move(state));
}

// ---- Starting, cancelling, dismissing --------------------------------------------------------

void FirmwareUpdate::startFirmwareInstall() {
    if (!bundled_) {
        setInstall(FirmwareInstallState::failed(bundledError_.value_or(noFirmwareText)));
        return;
    }
    ConfigSession& session = link().session;
    if (session.isReady() && session.hello() && session.hello()->canEnterBootloader() &&
        session.perform(VeltoAction::enterBootloader, uptime())) {
        // A drive already mounted is not taken now: the board's own drive is still to come.
        setInstall(FirmwareInstallState::restarting(uptime()));
        link().raiseSessionRevision();
        return;
    }
    setInstall(FirmwareInstallState::waitingForDrive());
    offerDriveIfWaiting();
}

void FirmwareUpdate::cancelFirmwareInstall() {
    switch (install_.kind()) {
    case Case::idle:
    case Case::failed:
    case Case::done:
        return;
    default:
        setInstall(FirmwareInstallState::idle());
    }
}

void FirmwareUpdate::dismissFirmwareResult() {
    if (install_.kind() == Case::failed || install_.kind() == Case::done) {
        setInstall(FirmwareInstallState::idle());
    }
}

// ---- Drives ----------------------------------------------------------------------------------

bool FirmwareUpdate::looksLikeBootloaderDrive(const MountedVolume& volume) {
    std::error_code error;
    if (fs::exists(volume.path / BootloaderVolume::infoName, error)) {
        return true;
    }
    const std::string name = volume.name.empty() ? volume.path.filename().string() : volume.name;
    return startsWithXIAO(name);
}

void FirmwareUpdate::startDriveWatch() {
    if (neighbours_.volumeWatch != nullptr) {
        neighbours_.volumeWatch->watch([this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.lock()) {
                scanDrives();
            }
        });
    }
    scanDrives();
}

void FirmwareUpdate::scanDrives() {
    const MountedVolumes* volumes = neighbours_.volumes;
    if (volumes == nullptr) {
        return;
    }
    // Looking into a drive may wait on the device, so the window never does it.
    runOnWorker([volumes, report = reporter()] {
        std::vector<BootloaderDrive> drives;
        for (const MountedVolume& volume : volumes->volumes()) {
            if (looksLikeBootloaderDrive(volume)) {
                drives.push_back({volume.path, infoReadable(volume.path)});
            }
        }
        report([drives = std::move(drives)](FirmwareUpdate& self) mutable {
            self.drivesFound(std::move(drives));
        });
    });
}

void FirmwareUpdate::drivesFound(std::vector<BootloaderDrive> drives) {
    if (drives != drives_) {
        publish(drives_, std::move(drives));
    }
    offerDriveIfWaiting();
}

void FirmwareUpdate::offerDriveIfWaiting() {
    if (install_.kind() != Case::restarting && install_.kind() != Case::waitingForDrive) {
        return;
    }
    if (drives_.empty()) {
        return;
    }
    const BootloaderDrive drive = drives_.front();
    if (drive.infoReadable) {
        installFirmware(drive.path);
        return;
    }
    setInstall(FirmwareInstallState::needsDriveAccess(drive.path));
    requestDriveAccess(drive.path);
}

void FirmwareUpdate::requestDriveAccess(const std::optional<fs::path>& suggested) {
    const std::string name = suggested ? suggested->filename().string() : "XIAO-SENSE";
    // Firmware read from a folder on disk is not inside the program: the folder is named.
    const std::string source =
        bundledFolder_ ? "Veltoria installs the firmware (" + bundledVersionText() + ") from " +
                             bundledFolder_->string() + "."
                       : "the firmware (" + bundledVersionText() + ") is inside Veltoria.";
    const std::string message = "Veltoria can't read the board's drive (" + name +
                                ") yet: choose the drive to let it in. Click Allow. You don't "
                                "need to choose a file: " +
                                source;
    emit driveAccessRequested(QString::fromStdString(message),
                              suggested ? QString::fromStdString(suggested->string()) : QString());
}

void FirmwareUpdate::driveAccessAnswered(const std::optional<fs::path>& drive) {
    // A cancelled choice leaves the request standing; the card offers it again.
    if (drive && install_.kind() == Case::needsDriveAccess) {
        installFirmware(*drive);
    }
}

// ---- The install's file work -----------------------------------------------------------------

void FirmwareUpdate::installFirmware(const fs::path& drive) {
    if (!bundled_) {
        setInstall(FirmwareInstallState::failed(bundledError_.value_or(noFirmwareText)));
        return;
    }
    if (taskRunning_) {
        // A second backup and write would race the first one on the same board; the running
        // install carries on and its progress is what the user sees.
        setInstall(FirmwareInstallState::working(taskText_));
        return;
    }
    taskRunning_ = true;
    taskText_ = backingUpText;
    setInstall(FirmwareInstallState::working(taskText_));
    runOnWorker([drive, into = firmwareBackupFolder(), report = reporter()] {
        BackupResult result = backUp(drive, into);
        report([drive, result = std::move(result)](FirmwareUpdate& self) {
            if (result.failure) {
                self.taskFailed(*result.failure);
            } else {
                self.backedUp(drive, result.backup);
            }
        });
    });
}

void FirmwareUpdate::backedUp(const fs::path& drive, const std::optional<Backup>& backup) {
    taskText_ = "Installing firmware " + bundledVersionText() + "…";
    setInstall(FirmwareInstallState::working(taskText_));
    runOnWorker([drive, backup, firmware = bundled_, worker = neighbours_.worker,
                 volumes = neighbours_.volumes, writer = neighbours_.imageWriter,
                 report = reporter()] {
        // Which mount the drive is, taken before the board can restart and take it away.
        const std::optional<MountIdentity> mount =
            volumes != nullptr ? mountAt(*volumes, drive) : std::nullopt;
        const auto written =
            UF2Installer::write(firmware->image(), drive, writer ? writer : writeSyncAndClose);
        if (!written) {
            report([failure = written.error()](FirmwareUpdate& self) { self.taskFailed(failure); });
            return;
        }
        if (written->kind() == UF2Installer::Outcome::Case::written) {
            report([backup](FirmwareUpdate& self) { self.firmwareWritten(backup, std::nullopt); });
            return;
        }
        // A board that restarts with the new image takes its drive away, and the board's return
        // decides. A drive still there a moment later means the write itself failed.
        auto settled = [drive, backup, outcome = *written, volumes, mount, report] {
            const bool stillThere = driveStillThere(volumes, mount, drive);
            report([stillThere, backup, outcome](FirmwareUpdate& self) {
                if (stillThere) {
                    self.taskFailed(
                        UF2Installer::Failure::write(outcome.text()).errorDescription());
                } else {
                    self.firmwareWritten(backup, outcome);
                }
            });
        };
        if (worker != nullptr) {
            worker->post(driveSettleDelay, std::move(settled));
        } else {
            settled();
        }
    });
}

void FirmwareUpdate::taskFailed(const std::string& text) {
    taskRunning_ = false;
    setInstall(FirmwareInstallState::failed(text));
}

void FirmwareUpdate::firmwareWritten(const std::optional<Backup>& backup,
                                     const std::optional<UF2Installer::Outcome>& wentAway) {
    taskRunning_ = false;
    wentAway_ = wentAway;
    const Announcements::Batch held(link().announcements);
    link().session.disconnect(uptime());
    link().raiseSessionRevision();
    setInstall(FirmwareInstallState::waitingForBoard(uptime(), backup));
}

void FirmwareUpdate::runOnWorker(std::function<void()> job) {
    if (neighbours_.worker != nullptr) {
        neighbours_.worker->post(std::move(job));
    } else {
        job();
    }
}

FirmwareUpdate::Report FirmwareUpdate::reporter() {
    return [this, alive = std::weak_ptr<int>(alive_),
            main = &neighbours_.mainThread](std::function<void(FirmwareUpdate&)> work) {
        main->post([this, alive, work = std::move(work)] {
            if (alive.lock()) {
                work(*this);
            }
        });
    };
}

// ---- Backups ---------------------------------------------------------------------------------

bool FirmwareUpdate::showBackupsInFileManager() {
    const fs::path folder = firmwareBackupFolder();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return neighbours_.revealFolder && neighbours_.revealFolder(folder);
}

// ---- The tick --------------------------------------------------------------------------------

void FirmwareUpdate::tick() {
    const double now = uptime();
    if (install_.kind() == Case::waitingForBoard) {
        watchBoardReturn(now);
    } else if (install_.kind() == Case::restarting && now - install_.since() > restartTimeout) {
        // The board did not restart by itself; the next mount offers its drive.
        setInstall(FirmwareInstallState::waitingForDrive());
    }
    scanOtherBoards(now);
}

void FirmwareUpdate::watchBoardReturn(double now) {
    const ConfigSession& session = link().session;
    if (session.isReady() && session.hello()) {
        const FirmwareVersion reported = session.hello()->firmware;
        const std::string returned = session.hello()->firmwareString();
        const bool cutShort = wentAway_ && !wentAway_->wholeImageWritten();
        if (bundled_ && reported == bundled_->version() && !cutShort) {
            setInstall(FirmwareInstallState::done(reported, install_.backup()));
        } else if (bundled_ && reported == bundled_->version()) {
            // The board never had the whole image, so what it runs is what it ran before.
            finishFailed("Veltoria came back with firmware " + returned +
                         ", but the board's drive went away before the whole image was written (" +
                         wentAway_->text() + "), so the firmware was not installed.");
        } else {
            finishFailed("Veltoria restarted with firmware " + returned + ", not " +
                         bundledVersionText() + ".");
        }
        return;
    }
    if (now - install_.since() > boardTimeout) {
        finishFailed(noReturnText + writeErrorNote());
    }
}

std::string FirmwareUpdate::writeErrorNote() const {
    // The board may be gone because the write broke it off, not because it restarted.
    if (!wentAway_) {
        return {};
    }
    if (!wentAway_->wholeImageWritten()) {
        return " The board's drive went away before the whole image was written (" +
               wentAway_->text() + ").";
    }
    return " Writing the firmware reported an error as the drive went away (" + wentAway_->text() +
           ").";
}

void FirmwareUpdate::finishFailed(const std::string& text) {
    // Whoever looks for a backup to restore from learns here that there is none.
    const bool withoutBackup = !install_.backup();
    setInstall(FirmwareInstallState::failed(withoutBackup ? text + " " + noBackupText : text));
}

void FirmwareUpdate::scanOtherBoards(double now) {
    if (now - lastBoardScan_ <= boardScanInterval) {
        return;
    }
    const Case kind = install_.kind();
    const bool settled = kind == Case::idle || kind == Case::failed || kind == Case::done;
    const bool listBus = !neighbours_.veltoDetected() && settled;
    if (listBus && boardsListed_ && now - lastBoardScan_ < UsbWatch::missedChangeInterval) {
        return; // nothing changed on USB since the boards were listed
    }
    lastBoardScan_ = now;
    std::vector<USBBoardInfo> boards;
    if (listBus) {
        boards = USBBoardInfo::scan(neighbours_.usbDevices());
    }
    boardsListed_ = listBus && neighbours_.usbWatched;
    if (boards != otherBoards_) {
        publish(otherBoards_, std::move(boards));
    }
}

} // namespace veltoria
