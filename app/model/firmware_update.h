#pragma once

#include "app/model/feature.h"
#include "kit/platform/usb_registry.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace veltoria {

/// The firmware update: (with the firmware subsystem) the firmware the application carries,
/// the install state machine, the mounted bootloader drives, the other development boards on
/// USB and the folder of firmware backups.
///
/// Created by the central model after the microphone test; main thread only. Its own
/// properties are announced on `changed()`. The model asks it whether an install waits for the
/// board, which keeps automatic connection on, and runs its tick once per tick.
class FirmwareUpdate final : public Feature {
    Q_OBJECT

public:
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
    };

    /// Loads the carried firmware; a failure becomes its error text, never a stop.
    FirmwareUpdate(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);

    /// Whether an install waits for the board to come back; false until installs exist.
    bool waitsForBoard() const;

    /// Registers the watch for bootloader drives and scans once; called once, at the end of
    /// the model's start-up.
    void startDriveWatch();
    /// One step of the model's tick, after the session revision step: install time-outs, the
    /// board's return and the scan of other boards.
    void tick();

    // The carried firmware (`bundledFirmware`, `bundledFirmwareError`), the published
    // `install`, `bootloaderDrives` and `otherBoards`, `lastBoardScan`, and the install's
    // operations (`startFirmwareInstall`, `cancelFirmwareInstall`, `dismissFirmwareResult`,
    // `scanDrives`, `installFirmware`, `requestDriveAccess`, `showBackupsInFinder`) join here
    // with the firmware subsystem; the mount watch and the file dialogs arrive as platform
    // services.

private:
    Neighbours neighbours_;
};

} // namespace veltoria
