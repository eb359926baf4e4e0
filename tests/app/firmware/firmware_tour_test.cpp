#include "app/firmware/firmware_assistant.h"
#include "app/firmware/firmware_view.h"
#include "app/platform/data_folders.h"
#include "app/shell/settings_view.h"
#include "tests/app/support/install_rig.h"
#include "tests/app/support/screenshot_tour.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

namespace veltoria {

namespace fs = std::filesystem;
using State = ConnectionCard::State;
using test::Stop;
using test::Tour;

namespace {

/// Drives and backups of the whole tour.
test::TemporaryFolder& scratch() {
    static test::TemporaryFolder folder("veltoria-firmware-tour");
    return folder;
}

const test::Bytes& image() {
    static const test::Bytes bytes = test::applicationImage(test::applicationCode(4));
    return bytes;
}

fs::path drive() {
    const fs::path path = scratch() / "media" / "XIAO-SENSE";
    if (!fs::exists(path)) {
        test::makeBootloaderDrive(path, test::xiaoInfoText(),
                                  test::flashDump(test::applicationCode(2)));
    }
    return path;
}

/// The tour's instrument on `firmware`, with the application carrying 0.6.2.
Tour& carrying(Tour& t, FirmwareVersion firmware = {0, 5, 0}) {
    t.instrument(test::boardSetup(firmware));
    t.rig->firmwareFiles = test::carriedFirmware(image(), test::InstallRig::carriedVersion);
    t.rig->baseFolder = scratch() / "base";
    return t;
}

/// The tour's instrument on 0.6.2, with the application carrying no firmware of its own and
/// looking in its firmware folders, the user's under the data home `home` of the tour's own.
Tour& lookingInFolders(Tour& t, const char* home = "data-home") {
    t.instrument(test::boardSetup({0, 6, 2}));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((scratch() / home).string()));
    t.rig->firmwareFolders = firmwareFolders();
    t.rig->baseFolder = scratch() / "base";
    return t;
}

/// With nothing plugged in and the board's drive mounted, starts an install and lets it run
/// `steps` steps.
void installOnDrive(Tour& t, int steps) {
    carrying(t).rig->volumes.list = {{drive(), "XIAO-SENSE"}};
    t.open(State::plugIn);
    t.rig->model->firmware().startFirmwareInstall();
    for (int i = 0; i < steps; ++i) {
        t.rig->step();
    }
}

/// The assistant with an image and the board's drive chosen.
FirmwareAssistant* openAssistant(Tour& t) {
    carrying(t).settings({SettingsPage::firmware, SettingsPage::firmwareAssistant});
    test::settle();
    auto* assistant = qobject_cast<FirmwareAssistant*>(t.window->settings()->currentView());
    scratch().write("veltoria-0.6.2.uf2", image());
    assistant->loadImage(scratch() / "veltoria-0.6.2.uf2");
    assistant->loadDrive(drive());
    return assistant;
}

const Stop stops[] = {
    {"firmware-home-update", [](Tour& t) { carrying(t).open(State::connected); }},
    {"firmware-home-board-waiting",
     [](Tour& t) {
         carrying(t).rig->volumes.list = {{drive(), "XIAO-SENSE"}};
         t.open(State::plugIn);
     }},
    {"firmware-home-installing", [](Tour& t) { installOnDrive(t, 1); }},
    {"firmware-home-waiting-for-board", [](Tour& t) { installOnDrive(t, 2); }},
    {"firmware-home-done",
     [](Tour& t) {
         installOnDrive(t, 2);
         t.rig->device.install({0, 6, 2}, 2);
         t.rig->plugInMIDI();
         t.rig->run(0.5);
     }},
    {"firmware-home-failed",
     [](Tour& t) {
         installOnDrive(t, 2);
         t.rig->clock.advance(FirmwareUpdate::boardTimeout + 1); // the board never returns
         t.rig->step();
     }},
    {"firmware-home-double-press-reset",
     [](Tour& t) {
         carrying(t).open(State::plugIn);
         t.rig->model->firmware().startFirmwareInstall();
         t.rig->step();
     }},
    {"firmware-page",
     [](Tour& t) {
         carrying(t, {0, 6, 2}).settings({SettingsPage::firmware});
     }},
    {"firmware-page-none", [](Tour& t) { lookingInFolders(t).settings({SettingsPage::firmware}); }},
    {"firmware-page-backups-without-file-manager",
     [](Tour& t) {
         carrying(t, {0, 6, 2}).rig->folderOpens = false;
         t.settings({SettingsPage::firmware});
         test::settle();
         auto* page = qobject_cast<FirmwareView*>(t.window->settings()->currentView());
         page->showBackupsButton()->click();
         t.sheet = page->findChild<QMessageBox*>();
     }},
    {"firmware-page-folder",
     [](Tour& t) {
         test::writeFirmwareFolder(scratch() / "data-home/veltoria/firmware", image(), "0.6.3");
         lookingInFolders(t).settings({SettingsPage::firmware});
     }},
    {"firmware-page-folder-broken",
     [](Tour& t) {
         const fs::path folder = scratch() / "broken-home/veltoria/firmware";
         test::writeFirmwareFolder(folder, image(), "0.6.3");
         fs::remove(folder / "veltoria.uf2");
         lookingInFolders(t, "broken-home").settings({SettingsPage::firmware});
     }},
    {"firmware-home-folder-drive-access",
     [](Tour& t) {
         test::writeFirmwareFolder(scratch() / "data-home/veltoria/firmware", image(), "0.6.3");
         const fs::path unreadable = scratch() / "locked" / "XIAO-SENSE";
         fs::create_directories(unreadable);
         lookingInFolders(t).rig->volumes.list = {{unreadable, "XIAO-SENSE"}};
         t.open(State::plugIn);
         t.rig->model->firmware().startFirmwareInstall();
     }},
    {"firmware-assistant", [](Tour& t) { openAssistant(t); }},
    {"firmware-assistant-commands",
     [](Tour& t) {
         FirmwareAssistant* assistant = openAssistant(t);
         QCoreApplication::processEvents(); // lays the page out, so that it can scroll
         assistant->verticalScrollBar()->setValue(assistant->verticalScrollBar()->maximum());
     }},
};

} // namespace

class FirmwareTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders the firmware card's states, the firmware page and the assistant; with
    /// VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FirmwareTourTest)
#include "firmware_tour_test.moc"
