#include "app/model/app_model.h"
#include "kit/platform/serial_queue.h"
#include "tests/app/support/install_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(veltoria::FirmwareInstallState)
Q_DECLARE_METATYPE(veltoria::FirmwareInstallState::Case)

namespace veltoria {

namespace fs = std::filesystem;
using Case = FirmwareInstallState::Case;
using test::InstallRig;

namespace {

/// The folders directly inside `folder`; none when it does not exist.
std::vector<fs::path> foldersIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        found.push_back(entry.path());
    }
    return found;
}

/// Runs the step that writes the image with the process's file size limited to `bytes`, so that
/// the write stops there as on a full or failing drive.
void writeWithFileSizeLimit(InstallRig& t, rlim_t bytes) {
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = bytes;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    t.rig.step();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

/// Takes a connected board with the Board capability through restart, drive, check, backup and
/// write, checking each stage on the way, up to waiting for the board.
void reachWaitingForBoard(InstallRig& t, const fs::path& drive) {
    t.rig.startConnected();
    QCOMPARE(t.rig.phase(), ConfigSession::Phase::Kind::ready);
    const int revision = t.rig.model->link().sessionRevision();
    t.firmware().startFirmwareInstall();
    QCOMPARE(t.kind(), Case::restarting);
    QVERIFY(t.rig.model->link().sessionRevision() > revision);
    t.rig.step();
    QCOMPARE(t.rig.actionsSent(VeltoAction::enterBootloader), 1);

    // The board restarts into its bootloader: its MIDI ports go and its drive mounts.
    t.rig.backend.removeDevice(t.rig.midiHandle);
    t.mount(drive);
    t.rig.step(); // the scan finds the drive and the install takes it
    QCOMPARE(t.install(), FirmwareInstallState::working(FirmwareUpdate::backingUpText));
    t.rig.model->firmware().dismissFirmwareResult(); // nothing to dismiss while working
    QCOMPARE(t.kind(), Case::working);
    t.rig.step();
    QCOMPARE(t.install(), FirmwareInstallState::working("Installing firmware 0.6.2…"));
    t.rig.step();
    QCOMPARE(t.kind(), Case::waitingForBoard);
}

} // namespace

class FirmwareUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void installsAndWaitsForTheBoardToReturnWithTheCarriedVersion_data() {
        QTest::addColumn<QString>("returns");
        QTest::addColumn<FirmwareInstallState>("expected");
        QTest::newRow("the carried version")
            << "0.6.2" << FirmwareInstallState::done({0, 6, 2}, {});
        QTest::newRow("another version")
            << "0.6.1"
            << FirmwareInstallState::failed("Veltoria restarted with firmware 0.6.1, not "
                                            "0.6.2.");
    }
    void installsAndWaitsForTheBoardToReturnWithTheCarriedVersion() {
        QFETCH(QString, returns);
        QFETCH(FirmwareInstallState, expected);
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        reachWaitingForBoard(t, drive);

        // The image is on the drive, and the board's firmware is in a dated backup folder.
        QCOMPARE(test::readBytes(drive / "VELTORIA.UF2"), t.image);
        const std::vector<fs::path> backups = foldersIn(t.backups());
        QCOMPARE(backups.size(), std::size_t{1});
        QCOMPARE(t.install().backup(),
                 std::optional(FirmwareInstallState::Backup{backups.front(), true}));
        for (const char* name : {"CURRENT.UF2", "INFO_UF2.TXT", "app-only.uf2"}) {
            QVERIFY2(fs::is_regular_file(backups.front() / name), name);
        }

        // The board comes back with new firmware; waiting for it connects even with automatic
        // connection switched off.
        t.rig.model->setAutoConnect(false);
        t.rig.device.install(*FirmwareVersion::parse(returns.toStdString()), 2);
        t.rig.plugInMIDI();
        t.rig.run(0.5);
        QCOMPARE(t.rig.phase(), ConfigSession::Phase::Kind::ready);
        if (expected.kind() == Case::done) {
            expected = FirmwareInstallState::done(
                {0, 6, 2}, FirmwareInstallState::Backup{backups.front(), true});
        }
        QCOMPARE(t.install(), expected);
        t.firmware().cancelFirmwareInstall(); // nothing to cancel once finished
        QCOMPARE(t.install(), expected);
        t.firmware().dismissFirmwareResult();
        QCOMPARE(t.kind(), Case::idle);
    }

    void timeLimitsAreStrictAndATimeOutTakesNoDrive() {
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.startConnected();
        // A drive mounted before the start is left for the board's own drive to come.
        t.firmware().startFirmwareInstall();
        const double restarted = t.install().since();
        t.rig.step();
        QCOMPARE(t.kind(), Case::restarting);

        // The board ignores the request.
        t.rig.clock.set(restarted + FirmwareUpdate::restartTimeout);
        t.rig.model->tick();
        QCOMPARE(t.kind(), Case::restarting);
        t.rig.clock.set(restarted + FirmwareUpdate::restartTimeout + 0.01);
        t.rig.model->tick();
        QCOMPARE(t.kind(), Case::waitingForDrive);
        t.rig.step();
        QCOMPARE(t.kind(), Case::waitingForDrive);

        // The next mount or unmount offers it.
        t.rig.volumeWatch.notify();
        t.rig.run(0.1);
        QCOMPARE(t.kind(), Case::waitingForBoard);

        // The board never comes back.
        const double written = t.install().since();
        t.rig.backend.removeDevice(t.rig.midiHandle);
        t.rig.clock.set(written + FirmwareUpdate::boardTimeout);
        t.rig.model->tick();
        QCOMPARE(t.kind(), Case::waitingForBoard);
        t.rig.clock.set(written + FirmwareUpdate::boardTimeout + 0.01);
        t.rig.model->tick();
        QCOMPARE(t.install(), FirmwareInstallState::failed(FirmwareUpdate::noReturnText));
    }

    // A write that failed on a drive still mounted (full, an I/O error, a failed sync) used to be
    // taken for the board restarting, and the user waited 45 s for nothing.
    void aFailedWriteIsTheBoardRestartingOnlyWhenItsDriveWentAway_data() {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<FirmwareInstallState::Case>("expected");
        QTest::addColumn<QString>("text");
        const QString writeFailed = QStringLiteral("Writing the firmware failed: File too large");
        QTest::newRow("gone after the failed write") << "gone after" << Case::waitingForBoard << "";
        // The drive's files used to be read to tell, which a mount that outlived the board (by
        // hand, fstab, a slow automounter) still served from the cache: a flash that worked
        // read as a write error.
        QTest::newRow("unmounted, its files still cached")
            << "unmounted" << Case::waitingForBoard << "";
        QTest::newRow("still there after the failed write")
            << "stays" << Case::failed << writeFailed;
        // The mount at the bottom of the stack used to be taken for the drive's own.
        QTest::newRow("still there, stacked over a removed device's mount")
            << "stacked" << Case::failed << writeFailed;
        QTest::newRow("a folder that is no mount, still there")
            << "no mount" << Case::failed << writeFailed;
        QTest::newRow("gone before the write")
            << "gone before" << Case::failed
            << "This drive can't take Veltoria firmware: The selected item is not a folder or "
               "mounted drive.";
    }
    void aFailedWriteIsTheBoardRestartingOnlyWhenItsDriveWentAway() {
        QFETCH(QString, drive);
        QFETCH(FirmwareInstallState::Case, expected);
        QFETCH(QString, text);
        InstallRig t;
        const fs::path folder = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {drive == QStringLiteral("no mount")
                                  ? MountedVolume{folder, "XIAO-SENSE"}
                                  : t.volume(folder)};
        if (drive == QStringLiteral("stacked")) {
            // An earlier board's mount, left behind when it was unplugged, under the drive's.
            const MountedVolume stale = t.volume(folder);
            t.rig.volumes.removedDevices = {*stale.mount};
            t.rig.volumes.list.insert(t.rig.volumes.list.begin(), stale);
        }
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall(); // no instrument: straight to the mounted drive
        t.rig.step();
        QCOMPARE(t.install(), FirmwareInstallState::working("Installing firmware 0.6.2…"));

        if (drive == QStringLiteral("gone before")) {
            fs::remove_all(folder);
            t.rig.step();
        } else {
            writeWithFileSizeLimit(t, 1024); // stops part-way
            QVERIFY(fs::file_size(folder / "VELTORIA.UF2") < t.image.size());
            // The drive is given a moment to go away, as a restarting board's does.
            QCOMPARE(t.install(), FirmwareInstallState::working("Installing firmware 0.6.2…"));
            if (drive == QStringLiteral("gone after")) {
                fs::remove_all(folder);
            }
            if (drive == QStringLiteral("gone after") || drive == QStringLiteral("unmounted")) {
                t.rig.volumes.list.clear();
                t.rig.volumeWatch.notify();
            }
            t.rig.run(FirmwareUpdate::driveSettleDelay + 0.1);
        }
        QCOMPARE(t.kind(), expected);
        if (expected == Case::failed) {
            QCOMPARE(t.install().text(), text.toStdString());
        }
    }

    // A write whose sync or close failed as the drive went away, followed by a board that never
    // came back, used to end in the come-back text alone: the write's own error was lost.
    void aBoardThatNeverReturnsIsToldWithTheWritesError_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("allWritten");
        QTest::addColumn<QString>("note");
        QTest::newRow("written") << 0 << true << "";
        QTest::newRow("failed at sync or close")
            << EIO << true
            << " Writing the firmware reported an error as the drive went away (Input/output "
               "error).";
        QTest::newRow("cut short")
            << ENOSPC << false
            << " The board's drive went away before the whole image was written (No space left "
               "on device).";
    }
    void aBoardThatNeverReturnsIsToldWithTheWritesError() {
        QFETCH(int, error);
        QFETCH(bool, allWritten);
        QFETCH(QString, note);
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {t.volume(drive)};
        t.rig.firmwareImageWriter = [error, allWritten](int fd, std::span<const std::uint8_t> b) {
            const FileWriteResult written = writeSyncAndClose(fd, allWritten ? b : b.first(512));
            return error == 0 ? written : FileWriteResult{error, allWritten};
        };
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall();
        t.rig.step();
        t.rig.step();          // the write
        fs::remove_all(drive); // the board restarts, or is unplugged
        t.rig.volumes.list.clear();
        t.rig.volumeWatch.notify();
        t.rig.run(FirmwareUpdate::driveSettleDelay + 0.1);
        QCOMPARE(t.kind(), Case::waitingForBoard);

        t.rig.clock.set(t.install().since() + FirmwareUpdate::boardTimeout + 0.01);
        t.rig.model->tick();
        QCOMPARE(t.install(),
                 FirmwareInstallState::failed(FirmwareUpdate::noReturnText + note.toStdString()));
    }

    // A write that stored nothing, followed by the board returning with the version it already
    // ran, used to end in "Firmware 0.6.2 installed".
    void aBoardBackOnTheSameVersionAfterACutShortWriteIsNoInstall() {
        InstallRig t(test::boardSetup({0, 6, 2}));
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall();
        t.rig.step();
        writeWithFileSizeLimit(t, 0);
        QCOMPARE(fs::file_size(drive / "VELTORIA.UF2"), std::uintmax_t{0});
        fs::remove_all(drive); // the user pressed RESET
        t.rig.volumes.list.clear();
        t.rig.run(FirmwareUpdate::driveSettleDelay + 0.1);
        QCOMPARE(t.kind(), Case::waitingForBoard);

        t.rig.plugInMIDI();
        t.rig.run(0.5);
        QCOMPARE(t.install(),
                 FirmwareInstallState::failed(
                     "Veltoria came back with firmware 0.6.2, but the board's drive went away "
                     "before the whole image was written (File too large), so the firmware was "
                     "not installed."));
    }

    // A dump that could not be read used to pass for a drive without one, so the install wrote
    // without the backup it promised.
    void aDumpThatCantBeReadStopsTheInstallBeforeWriting() {
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE", false);
        QCOMPARE(::mkfifo((drive / "CURRENT.UF2").c_str(), 0644), 0);
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall();
        t.rig.run(0.1);
        QCOMPARE(t.install(),
                 FirmwareInstallState::failed(
                     "CURRENT.UF2 on the drive can't be read (it is a named pipe, not a file), so "
                     "the current firmware can't be backed up. Nothing was written to the board."));
        QVERIFY(!fs::exists(drive / "VELTORIA.UF2"));
        QVERIFY(foldersIn(t.backups()).empty());
    }

    void aDriveWithoutCurrentFirmwareInstallsWithoutBackupOnTheFirstDriveListed() {
        InstallRig t;
        const fs::path first = t.makeDrive("XIAO-SENSE", false);
        const fs::path second = t.makeDrive("XIAO-SENSE-2");
        t.rig.volumes.list = {{first, "XIAO-SENSE"}, {second, "XIAO-SENSE-2"}};
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall();
        t.rig.run(0.1);
        QCOMPARE(t.install(), FirmwareInstallState::waitingForBoard(t.install().since(), {}));
        QVERIFY(fs::exists(first / "VELTORIA.UF2"));
        QVERIFY(!fs::exists(second / "VELTORIA.UF2"));
        QVERIFY(foldersIn(t.backups()).empty());

        // Whoever then looks for a backup to restore from is told there is none.
        t.rig.clock.set(t.install().since() + FirmwareUpdate::boardTimeout + 0.01);
        t.rig.model->tick();
        QCOMPARE(t.install(),
                 FirmwareInstallState::failed(std::string(FirmwareUpdate::noReturnText) + " " +
                                              FirmwareUpdate::noBackupText));
    }

    // Cancel returns to idle while the backup and write go on; a new start used to run a
    // second backup and write on the same drive beside the first.
    void aNewInstallWaitsForTheRunningOneInsteadOfStartingASecond() {
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.start();
        t.rig.step();
        t.firmware().startFirmwareInstall();
        QCOMPARE(t.kind(), Case::working);
        t.firmware().cancelFirmwareInstall();
        QCOMPARE(t.kind(), Case::idle);

        t.firmware().startFirmwareInstall();
        QCOMPARE(t.install(), FirmwareInstallState::working(FirmwareUpdate::backingUpText));
        t.rig.run(0.1);
        QCOMPARE(t.kind(), Case::waitingForBoard);
        QCOMPARE(foldersIn(t.backups()).size(), std::size_t{1});

        // Once it has finished, an install starts afresh.
        t.firmware().cancelFirmwareInstall();
        t.firmware().startFirmwareInstall();
        t.rig.run(0.1);
        QCOMPARE(t.kind(), Case::waitingForBoard);
        QCOMPARE(foldersIn(t.backups()).size(), std::size_t{2});
    }

    void anUnreadableDriveAsksTheUserForIt() {
        InstallRig t;
        // Taken for a bootloader drive by its name alone; its information can't be read.
        const fs::path hidden = t.folder / "media" / "xiao-sense";
        fs::create_directories(hidden);
        t.rig.volumes.list = {{hidden, "xiao-sense"}};
        t.rig.start();
        t.rig.step();
        QSignalSpy asked(&t.firmware(), &FirmwareUpdate::driveAccessRequested);
        t.firmware().startFirmwareInstall();
        QCOMPARE(t.install(), FirmwareInstallState::needsDriveAccess(hidden));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().at(0).toString(),
                 QStringLiteral("Veltoria can't read the board's drive (xiao-sense) yet: choose "
                                "the drive to let it in. Click Allow. You don't need to choose a "
                                "file: the firmware (0.6.2) is inside Veltoria."));
        QCOMPARE(asked.front().at(1).toString(), QString::fromStdString(hidden.string()));

        t.firmware().driveAccessAnswered(std::nullopt); // cancelled
        QCOMPARE(t.kind(), Case::needsDriveAccess);
        const fs::path chosen = t.makeDrive("XIAO-SENSE");
        t.firmware().driveAccessAnswered(chosen);
        QCOMPARE(t.kind(), Case::working);
        t.rig.run(0.1);
        QVERIFY(fs::exists(chosen / "VELTORIA.UF2"));

        // A choice that arrives after the card's Cancel does nothing.
        t.firmware().cancelFirmwareInstall();
        t.firmware().driveAccessAnswered(chosen);
        QCOMPARE(t.kind(), Case::idle);
    }

    void startingWithoutACarriedFirmwareFails_data() {
        QTest::addColumn<bool>("brokenManifest");
        QTest::addColumn<QString>("text");
        QTest::newRow("none carried") << false << "This build of Veltoria carries no firmware.";
        QTest::newRow("unreadable manifest")
            << true << "The firmware manifest in the app is unreadable.";
    }
    void startingWithoutACarriedFirmwareFails() {
        QFETCH(bool, brokenManifest);
        QFETCH(QString, text);
        InstallRig t(test::boardSetup(), std::nullopt);
        if (brokenManifest) {
            t.rig.firmwareFiles = [](const std::string&) {
                return std::optional(std::vector<std::uint8_t>{'{'});
            };
        }
        t.rig.start();
        QVERIFY(t.firmware().bundledFirmware() == nullptr);
        QCOMPARE(t.firmware().bundledFirmwareError(), std::optional(text.toStdString()));
        t.firmware().startFirmwareInstall();
        QCOMPARE(t.install(), FirmwareInstallState::failed(text.toStdString()));
    }

    void theFirstPlaceHoldingAManifestGivesTheFirmware_data() {
        QTest::addColumn<bool>("compiledIn");
        QTest::addColumn<QString>("prefix"); // "": no folder, "broken": a manifest without image
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("versionOrError");
        QTest::addColumn<int>("folder"); // -1: none, else the index among the folders
        QTest::newRow("compiled in first") << true << "0.7.0"
                                           << "0.8.0"
                                           << "0.6.2" << -1;
        QTest::newRow("the prefix's before the user's") << false << "0.7.0"
                                                        << "0.8.0"
                                                        << "0.7.0" << 0;
        QTest::newRow("the user's alone") << false << ""
                                          << "0.8.0"
                                          << "0.8.0" << 1;
        QTest::newRow("a failing folder is shown, not passed over")
            << false << "broken"
            << "0.8.0"
            << "The firmware.json in F names the image veltoria.uf2, which is not in that folder "
               "or can't be read."
            << 0;
        QTest::newRow("none anywhere") << false << ""
                                       << ""
                                       << "This build of Veltoria carries no firmware." << -1;
    }
    void theFirstPlaceHoldingAManifestGivesTheFirmware() {
        QFETCH(bool, compiledIn);
        QFETCH(QString, prefix);
        QFETCH(QString, dataHome);
        QFETCH(QString, versionOrError);
        QFETCH(int, folder);
        InstallRig t(test::boardSetup(),
                     compiledIn ? std::optional<std::string>("0.6.2") : std::nullopt);
        const std::vector<fs::path> folders = {t.folder / "usr/share/veltoria/firmware",
                                               t.folder / "home/.local/share/veltoria/firmware"};
        const QString versions[] = {prefix, dataHome};
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (versions[i] == QLatin1String("broken")) {
                test::writeFirmwareFolder(folders[i], t.image, "0.7.0");
                fs::remove(folders[i] / "veltoria.uf2");
            } else if (!versions[i].isEmpty()) {
                test::writeFirmwareFolder(folders[i], t.image, versions[i].toStdString());
            }
        }
        t.rig.firmwareFolders = folders;
        t.rig.start();

        const FirmwareUpdate& firmware = t.firmware();
        QCOMPARE(firmware.firmwareFolders(), folders);
        const BundledFirmware* carried = firmware.bundledFirmware();
        if (folder >= 0) { // "F" stands for the folder
            versionOrError.replace(QStringLiteral(" F "),
                                   QStringLiteral(" %1 ").arg(QString::fromStdString(
                                       folders[static_cast<std::size_t>(folder)].string())));
        }
        QCOMPARE(QString::fromStdString(carried ? carried->version().description()
                                                : firmware.bundledFirmwareError().value()),
                 versionOrError);
        QCOMPARE(firmware.bundledFirmwareFolder(),
                 folder < 0 ? std::nullopt : std::optional(folders[folder]));
    }

    // Firmware read from a folder used to be worded as if built into the app: "This build of
    // Veltoria carries no firmware." for an image missing from the folder, "in the app" for the
    // rest, without saying where or what.
    void theCarriedFirmwaresFailureSaysWhereItCameFrom_data() {
        QTest::addColumn<bool>("fromFolder");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text"); // "F" stands for the folder; empty: it loads
        const QStringList builtIn = {
            "This build of Veltoria carries no firmware.",
            "The firmware manifest in the app is unreadable.",
            "The firmware manifest in the app is unreadable.",
            "The firmware in the app does not match its checksum.",
            "",
        };
        const QStringList folder = {
            "The firmware.json in F names the image veltoria.uf2, which is not in that folder or "
            "can't be read.",
            "The firmware.json in F can't be read: it is not valid JSON.",
            "The firmware.json in F can't be read: it has no \"board\".",
            "Veltoria read firmware from F, but the firmware in that folder does not match its "
            "checksum.",
            "",
        };
        const QStringList faults = {"image missing", "not JSON", "no board", "wrong checksum",
                                    "ok"};
        for (qsizetype i = 0; i < faults.size(); ++i) {
            QTest::addRow("built in, %s", qPrintable(faults[i]))
                << false << faults[i] << builtIn[i];
            QTest::addRow("folder, %s", qPrintable(faults[i])) << true << faults[i] << folder[i];
        }
    }
    void theCarriedFirmwaresFailureSaysWhereItCameFrom() {
        QFETCH(bool, fromFolder);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        InstallRig t(test::boardSetup(), std::nullopt);
        const BundledFirmware::FileReader good = test::carriedFirmware(t.image, "0.6.3");
        std::map<std::string, test::Bytes> files = {{"firmware.json", *good("firmware.json")},
                                                    {"veltoria.uf2", *good("veltoria.uf2")}};
        const auto manifest = [&](const std::string& json) {
            files["firmware.json"] = test::Bytes(json.begin(), json.end());
        };
        if (fault == QLatin1String("image missing")) {
            files.erase("veltoria.uf2");
        } else if (fault == QLatin1String("not JSON")) {
            manifest("{\"version\": ");
        } else if (fault == QLatin1String("no board")) {
            manifest(R"({"version": "0.6.3", "file": "veltoria.uf2", "sha256": "00"})");
        } else if (fault == QLatin1String("wrong checksum")) {
            manifest(BundledFirmware::Manifest{"0.6.3", "veltoria.uf2", "00", "XIAO"}.encode());
        }
        const fs::path folder = t.folder / "share/veltoria/firmware";
        if (fromFolder) {
            for (const auto& [name, bytes] : files) {
                t.folder.write(folder / name, bytes);
            }
            t.rig.firmwareFolders = {folder};
        } else {
            t.rig.firmwareFiles = [files](const std::string& name) -> std::optional<test::Bytes> {
                const auto found = files.find(name);
                return found == files.end() ? std::nullopt : std::optional(found->second);
            };
        }
        t.rig.start();
        const FirmwareUpdate& firmware = t.firmware();
        if (text.isEmpty()) {
            QVERIFY(firmware.bundledFirmware() != nullptr);
            QCOMPARE(firmware.bundledFirmware()->version(), (FirmwareVersion{0, 6, 3}));
            return;
        }
        QCOMPARE(
            QString::fromStdString(firmware.bundledFirmwareError().value_or("")),
            QString(text).replace(QStringLiteral(" F"),
                                  QStringLiteral(" ") + QString::fromStdString(folder.string())));
    }

    void drivesAreRecognisedByTheirInformationFileOrTheirName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<bool>("expected");
        QTest::newRow("XIAO name") << "XIAO-SENSE" << false << true;
        QTest::newRow("lower-case name") << "xiao-sense" << false << true;
        QTest::newRow("other name, information file") << "BOOT" << true << true;
        QTest::newRow("other name only") << "BOOT" << false << false;
        QTest::newRow("name shorter than XIAO") << "XIA" << false << false;
    }
    void drivesAreRecognisedByTheirInformationFileOrTheirName() {
        QFETCH(QString, name);
        QFETCH(bool, withInfo);
        QFETCH(bool, expected);
        test::TemporaryFolder folder;
        const fs::path volume = folder / name.toStdString();
        fs::create_directories(volume);
        if (withInfo) {
            folder.write(volume / "INFO_UF2.TXT", test::xiaoInfoText());
        }
        QCOMPARE(FirmwareUpdate::looksLikeBootloaderDrive({volume, name.toStdString()}), expected);
    }

    void otherBoardsAreListedOnlyWithoutInstrumentOrInstallAndAtMostEvery2Seconds() {
        InstallRig t;
        const UsbDevice feather{7, 0x239a, 0x8029, "Feather"};
        t.rig.usb.deviceList = {feather};
        t.rig.start();
        t.rig.step();
        QCOMPARE(t.firmware().otherBoards(),
                 (std::vector{USBBoardInfo{0x239a, 0x8029, "Feather"}}));

        // Unplugged, then plugged in again: seen again only after the next 2 s.
        const double scanned = t.firmware().lastBoardScan();
        t.rig.usb.deviceList.clear();
        t.rig.clock.set(scanned + FirmwareUpdate::boardScanInterval);
        t.rig.model->tick();
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});
        t.rig.clock.set(scanned + FirmwareUpdate::boardScanInterval + 0.01);
        t.rig.model->tick();
        QVERIFY(t.firmware().otherBoards().empty());

        // Not while an install waits for a drive, nor while the instrument is detected.
        t.rig.usb.deviceList = {feather};
        t.firmware().startFirmwareInstall();
        t.rig.run(2.5);
        QVERIFY(t.firmware().otherBoards().empty());
        t.firmware().cancelFirmwareInstall();
        t.rig.plugInMIDI();
        t.rig.run(2.5);
        QVERIFY(t.firmware().otherBoards().empty());
    }

    void withAUSBWatchOtherBoardsAreListedAgainOnlyAfterAChange() {
        test::FakeUsbWatch watch;
        InstallRig t;
        t.rig.usbWatch = &watch;
        const UsbDevice feather{7, 0x239a, 0x8029, "Feather"};
        t.rig.usb.deviceList = {feather};
        t.rig.start();
        t.rig.step();
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});

        // Gone without a word from the watch: nobody looks, so the list stands.
        t.rig.usb.deviceList.clear();
        t.rig.run(5);
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});
        watch.notify();
        t.rig.run(FirmwareUpdate::boardScanInterval + 0.1);
        QVERIFY(t.firmware().otherBoards().empty());

        // While the instrument is there the list is empty; once it is gone the bus is listed
        // again, though nothing on USB was heard to change since.
        t.rig.usb.deviceList = {feather};
        watch.notify();
        t.rig.run(2.5);
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});
        t.rig.plugInMIDI();
        t.rig.run(2.5);
        QVERIFY(t.firmware().otherBoards().empty());
        QVERIFY(t.rig.backend.removeDevice(t.rig.midiHandle));
        t.rig.run(2.5);
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});

        // A change the watch missed is seen at the slow look every half minute.
        t.rig.usb.deviceList.clear();
        t.rig.run(UsbWatch::missedChangeInterval - 5);
        QCOMPARE(t.firmware().otherBoards().size(), std::size_t{1});
        t.rig.run(5 + FirmwareUpdate::boardScanInterval);
        QVERIFY(t.firmware().otherBoards().empty());
    }

    // As in the application: the check, backup and write on a worker thread of their own, their
    // results back on the main thread.
    void anInstallRunsItsFileWorkOnAWorkerThread() {
        InstallRig t;
        // Gone before the rig: work still running posts to the rig's main queue.
        SerialQueue worker("veltoria.firmware");
        t.rig.firmwareWorker = &worker;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.start();
        QVERIFY(t.rig.main.runUntil([&] { return !t.firmware().bootloaderDrives().empty(); }));

        t.firmware().startFirmwareInstall(); // no instrument: straight to the mounted drive
        QCOMPARE(t.install(), FirmwareInstallState::working(FirmwareUpdate::backingUpText));
        QVERIFY(t.rig.main.runUntil([&] { return t.kind() != Case::working; }));
        QCOMPARE(t.kind(), Case::waitingForBoard);
        QCOMPARE(test::readBytes(drive / "VELTORIA.UF2"), t.image);
        const std::vector<fs::path> backups = foldersIn(t.backups());
        QCOMPARE(backups.size(), std::size_t{1});
        QVERIFY(fs::is_regular_file(backups.front() / "CURRENT.UF2"));
    }

    void showingBackupsMakesTheFolderAndOpensIt() {
        InstallRig t;
        t.rig.start();
        QVERIFY(!fs::exists(t.backups()));
        QVERIFY(t.firmware().showBackupsInFileManager());
        QVERIFY(fs::is_directory(t.backups()));
        QCOMPARE(t.rig.revealed, std::vector{t.backups()});
        // Where no program opens folders, the caller hears of it.
        t.rig.folderOpens = false;
        QVERIFY(!t.firmware().showBackupsInFileManager());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FirmwareUpdateTest)
#include "firmware_update_test.moc"
