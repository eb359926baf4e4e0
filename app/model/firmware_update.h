#pragma once

#include "app/model/feature.h"
#include "app/model/firmware_install_state.h"
#include "kit/firmware/bundled_firmware.h"
#include "kit/firmware/drive_files.h"
#include "kit/firmware/uf2_installer.h"
#include "kit/link/veltoria_usb.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/mounted_volumes.h"
#include "kit/platform/scheduler.h"
#include "kit/platform/volume_watch.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The firmware update: the firmware the application carries, the install state machine that
/// puts it on the board through the board's bootloader drive, the mounted bootloader drives,
/// the other development boards on USB and the folder of firmware backups.
///
/// Main thread only. The drive scans and an install's check, backup and write run on the
/// background worker it is given; every change of its state is made on the main thread. Its own
/// properties are announced on `changed()`. The model asks it whether an install waits for the
/// board, which keeps automatic connection on, and runs its tick once per tick.
class FirmwareUpdate final : public Feature {
    Q_OBJECT

public:
    /// A mounted volume taken for a UF2 bootloader drive.
    struct BootloaderDrive {
        std::filesystem::path path;
        /// Whether its "INFO_UF2.TXT" could be opened for reading when it was scanned.
        bool infoReadable = false;

        bool operator==(const BootloaderDrive&) const = default;
    };

    /// What the update calls of the rest of the application beyond the common link.
    struct Neighbours {
        /// Whether the instrument's settings port is online among both sources and
        /// destinations.
        std::function<bool()> veltoDetected;
        /// The devices on USB the other boards are found among (`USBBoardInfo::scan`): during
        /// the tick, the listing the tick's own USB scan uses, taken at most once per tick.
        std::function<const std::vector<UsbDevice>&()> usbDevices;
        /// The folder whose "Velto/firmware-backups" subfolder holds the backups.
        std::filesystem::path baseFolder;
        /// Where the worker's results come back to.
        MainThread& mainThread;
        /// Runs drive scans and the install's file work off the main thread; without one they
        /// run on the calling thread.
        Scheduler* worker = nullptr;
        /// The mounted volumes, and the watch that says when they changed; without them no
        /// bootloader drive is ever seen.
        const MountedVolumes* volumes = nullptr;
        VolumeWatch* volumeWatch = nullptr;
        /// Reads one file of the compiled-in firmware's folder; without it the build carries
        /// none of its own.
        BundledFirmware::FileReader firmwareFiles = {};
        /// Folders on disk looked in, in order, after the compiled-in firmware, for a
        /// "firmware.json" and the image it names. The first place that holds a manifest is
        /// the carried firmware, with the same checks; later places are not looked at.
        std::vector<std::filesystem::path> firmwareFolders = {};
        /// Writes the image's file on the drive; without it the system's write, sync and
        /// close. Tests give one that fails.
        FileWriter imageWriter = {};
        /// Opens a folder in the desktop's file manager; false when no program took it. Without
        /// it nothing opens.
        std::function<bool(const std::filesystem::path&)> revealFolder = {};
        /// Whether `usbChanged()` is called after every change on USB; then the other boards
        /// are listed again only after one, or after `UsbWatch::missedChangeInterval` without
        /// one. Without it they are listed at every interval.
        bool usbWatched = false;
    };

    /// Seconds an asked-for restart may take before the user is asked to press RESET.
    static constexpr double restartTimeout = 15;
    /// Seconds the board may take to come back after the write.
    static constexpr double boardTimeout = 45;
    /// Seconds after a write that failed part-way at which a drive still there is taken for a
    /// write error rather than a board that restarted.
    static constexpr double driveSettleDelay = 2;
    /// Least seconds between two scans for other boards.
    static constexpr double boardScanInterval = 2;
    /// The progress text while the board's firmware is backed up.
    static constexpr const char* backingUpText = "Backing up the firmware on the board…";
    static constexpr const char* noFirmwareText = "This build of Veltoria carries no firmware.";
    static constexpr const char* noReturnText =
        "Veltoria hasn't come back after the update. Unplug it and plug it in again. If it still "
        "isn't found, double-press RESET and install again.";
    /// Added to what an install that went on without a backup ends with.
    static constexpr const char* noBackupText =
        "The drive had no CURRENT.UF2, so no backup was taken.";

    /// Loads the carried firmware; a failure becomes its error text, never a stop.
    FirmwareUpdate(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);
    ~FirmwareUpdate() override;

    // ---- The carried firmware, loaded once ------------------------------------------------

    /// The carried firmware; null when the build carries none or it failed its checks.
    const BundledFirmware* bundledFirmware() const { return bundled_.get(); }
    /// Why there is no carried firmware; none when it loaded.
    const std::optional<std::string>& bundledFirmwareError() const { return bundledError_; }
    /// The carried version as "major.minor.patch", "?" without one.
    std::string bundledVersionText() const;
    /// The folder on disk the carried firmware, or the failure of its checks, comes from;
    /// none when it is compiled in or no place holds any.
    const std::optional<std::filesystem::path>& bundledFirmwareFolder() const {
        return bundledFolder_;
    }
    /// The folders looked in after the compiled-in firmware, in order.
    const std::vector<std::filesystem::path>& firmwareFolders() const {
        return neighbours_.firmwareFolders;
    }

    // ---- Published state -----------------------------------------------------------------

    const FirmwareInstallState& install() const { return install_; }
    /// Mounted volumes that look like bootloader drives, in the system's order.
    const std::vector<BootloaderDrive>& bootloaderDrives() const { return drives_; }
    /// Other development boards on USB, refreshed while no instrument and no install is there.
    const std::vector<USBBoardInfo>& otherBoards() const { return otherBoards_; }
    /// When `otherBoards` was last refreshed (uptime seconds).
    double lastBoardScan() const { return lastBoardScan_; }
    /// Where backups go: "Velto/firmware-backups" in the base folder. It may not exist yet.
    std::filesystem::path firmwareBackupFolder() const;

    /// Whether an install waits for the board to come back.
    bool waitsForBoard() const;

    // ---- Operations, all on the main thread ----------------------------------------------

    /// Begins an install, whatever the state: asks a connected board that can do it to restart
    /// into its bootloader, else waits for a drive (taking one that is already mounted). Fails
    /// at once without a carried firmware.
    void startFirmwareInstall();
    /// Back to idle from every state but idle, failed and done. A running check, backup or
    /// write goes on.
    void cancelFirmwareInstall();
    /// Back to idle from failed and done.
    void dismissFirmwareResult();
    /// Watches the volumes and scans them once; called once, at the end of the model's
    /// start-up.
    void startDriveWatch();
    /// Lists the bootloader drives again on the worker; the result updates
    /// `bootloaderDrives` and is offered to an install that waits for a drive.
    void scanDrives();
    /// Backs up the board's firmware from `drive` and writes the carried image on it, on the
    /// worker. While an install's file work still runs, no second one starts: the state shows
    /// that install's progress again.
    void installFirmware(const std::filesystem::path& drive);
    /// Asks the user, without blocking, to choose the board's drive (`driveAccessRequested`).
    void requestDriveAccess(const std::optional<std::filesystem::path>& suggested);
    /// The answer to that request: a chosen folder installs on it while the install still
    /// needs drive access; nothing (a cancelled choice) changes nothing.
    void driveAccessAnswered(const std::optional<std::filesystem::path>& drive);
    /// Creates the backup folder (a failure is ignored) and opens it in the file manager. False
    /// when nothing opened it: the caller then tells the user where the folder is.
    [[nodiscard]] bool showBackupsInFileManager();
    /// One step of the model's tick, after the session revision step: install time-outs, the
    /// board's return and the scan of other boards.
    void tick();
    /// Something on USB changed: the next scan for other boards lists the bus again.
    void usbChanged() { boardsListed_ = false; }

    /// Whether a mounted volume is taken for a UF2 bootloader drive: it holds "INFO_UF2.TXT",
    /// or its name starts with "XIAO" in any case. Reads the volume; any thread.
    static bool looksLikeBootloaderDrive(const MountedVolume& volume);

signals:
    /// The install needs the user to choose the board's drive; `message` says why and
    /// `folder` is where to start (may be empty). The answer goes to `driveAccessAnswered`.
    void driveAccessRequested(const QString& message, const QString& folder);

private:
    /// Hands work done on the worker back to the main thread, while this object exists.
    using Report = std::function<void(std::function<void(FirmwareUpdate&)>)>;
    using Backup = FirmwareInstallState::Backup;

    void setInstall(FirmwareInstallState state);
    void offerDriveIfWaiting();
    void drivesFound(std::vector<BootloaderDrive> drives);
    void backedUp(const std::filesystem::path& drive, const std::optional<Backup>& backup);
    /// `wentAway`: how the write ended when writing, synchronising or closing the image failed
    /// as the drive went away; none when it was written.
    void firmwareWritten(const std::optional<Backup>& backup,
                         const std::optional<UF2Installer::Outcome>& wentAway);
    void taskFailed(const std::string& text);
    void watchBoardReturn(double now);
    /// What the write reported when it failed as the drive went away, as a sentence to add to
    /// a failure (with a leading space); empty when it was written.
    std::string writeErrorNote() const;
    /// Ends an install after the write with `text`, saying so when no backup was taken.
    void finishFailed(const std::string& text);
    void scanOtherBoards(double now);
    void runOnWorker(std::function<void()> job);
    Report reporter();

    Neighbours neighbours_;
    std::shared_ptr<const BundledFirmware> bundled_;
    std::optional<std::string> bundledError_;
    std::optional<std::filesystem::path> bundledFolder_;

    // Published state.
    FirmwareInstallState install_;
    std::vector<BootloaderDrive> drives_;
    std::vector<USBBoardInfo> otherBoards_;
    double lastBoardScan_ = 0;
    /// Whether `otherBoards_` holds a listing of the bus that no change heard since has made
    /// stale; only ever true with a USB watch.
    bool boardsListed_ = false;

    /// Whether an install's file work runs on the worker, and the progress it last reported.
    bool taskRunning_ = false;
    std::string taskText_;
    /// How the last write failed as its drive went away; none when it was written.
    std::optional<UF2Installer::Outcome> wentAway_;
    /// Expires with this object, so that late results of the worker are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace veltoria
