#pragma once

#include "app/model/app_model.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/uf2_images.h"

#include <filesystem>
#include <string>
#include <utility>

namespace veltoria::test {

/// The instrument on firmware that can restart into its bootloader from the app.
inline FakeVeltoInstrument::Setup boardSetup(FirmwareVersion firmware = {0, 6, 0}) {
    FakeVeltoInstrument::Setup setup;
    setup.firmware = firmware;
    setup.capabilities |= VeltoProtocol::capBoard;
    return setup;
}

/// The model rig with a carried firmware (0.6.2 unless told otherwise), a base folder of its
/// own, and bootloader drives made as folders in a temporary folder.
struct InstallRig {
    static constexpr const char* carriedVersion = "0.6.2";

    explicit InstallRig(FakeVeltoInstrument::Setup setup = boardSetup(),
                        std::optional<std::string> carried = carriedVersion)
        : rig(std::move(setup)) {
        rig.baseFolder = folder / "base";
        if (carried) {
            rig.firmwareFiles = carriedFirmware(image, *carried);
        }
    }

    /// A folder laid out like the board's bootloader drive, not yet mounted.
    std::filesystem::path makeDrive(const std::string& name, bool withCurrent = true) {
        const std::filesystem::path drive = folder / "media" / name;
        makeBootloaderDrive(drive, xiaoInfoText(), flashDump(applicationCode(2)));
        if (!withCurrent) {
            std::filesystem::remove(drive / "CURRENT.UF2");
        }
        return drive;
    }

    /// `drive` as a mounted volume: a mount of its own, on a block device of its own.
    MountedVolume volume(const std::filesystem::path& drive) {
        ++mounts;
        return {drive, drive.filename().string(), MountIdentity{600 + mounts, 8, 16 * mounts + 1}};
    }

    /// Lists `drive` among the mounted volumes and reports the mount.
    void mount(const std::filesystem::path& drive) {
        rig.volumes.list.push_back(volume(drive));
        rig.volumeWatch.notify();
    }

    FirmwareUpdate& firmware() { return rig.model->firmware(); }
    const FirmwareInstallState& install() { return rig.model->firmware().install(); }
    FirmwareInstallState::Case kind() { return install().kind(); }
    std::filesystem::path backups() { return firmware().firmwareBackupFolder(); }

    TemporaryFolder folder{"veltoria-install"};
    Bytes image = applicationImage(applicationCode(4));
    AppModelRig rig;
    /// How many mounts `volume` has made.
    unsigned mounts = 0;
};

} // namespace veltoria::test
