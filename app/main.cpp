#include "app/model/app_model.h"
#include "app/platform/file_dialogs.h"
#include "app/platform/mount_watch.h"
#include "app/platform/qt_audio_output.h"
#include "app/platform/qt_main_thread.h"
#include "app/platform/qt_scheduler.h"
#include "app/platform/qt_settings_store.h"
#include "app/platform/resource_files.h"
#include "app/shell/content_view.h"
#include "app/shell/launch_options.h"
#include "kit/platform/clock.h"
#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/linux/mountinfo_volumes.h"
#include "kit/platform/linux/sysfs_usb_registry.h"
#include "kit/platform/serial_queue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QUrl>

#include <filesystem>
#include <memory>

namespace {

// The folder the application's files live under: the user's data folder, else the temporary one.
std::filesystem::path baseFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return std::filesystem::path(folder.toStdString());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltoria"));
    QApplication::setApplicationVersion(QStringLiteral(VELTORIA_VERSION));
    // A style that draws with the palette it is given, so the stage's colours hold on every
    // desktop theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The services live as long as the application; the model is the one of the whole run.
    const veltoria::SteadyClock clock;
    veltoria::QtMainThread mainThread(&app);
    veltoria::QtSettingsStore settings;
    veltoria::SysfsUsbRegistry usbRegistry;
    veltoria::QtScheduler scheduler(&app);
    veltoria::QtAudioOutput audioOutput;
    const veltoria::MountinfoVolumes volumes;
    veltoria::MountWatch mountWatch;
    // Destroyed before the services its work uses; a backup or write under way finishes first.
    veltoria::SerialQueue firmwareWorker("veltoria.firmware");
    veltoria::SerialQueue noteOffs("veltoria.instrument.noteoff");
    veltoria::AppModel model({
        .midiBackend = std::make_unique<veltoria::AlsaMidiBackend>(clock),
        .clock = clock,
        .mainThread = mainThread,
        .settings = settings,
        .usbRegistry = usbRegistry,
        .baseFolder = baseFolder(),
        .runTimer = true,
        .scheduler = &scheduler,
        .audioOutput = &audioOutput,
        .firmwareWorker = &firmwareWorker,
        .volumes = &volumes,
        .volumeWatch = &mountWatch,
        .firmwareFiles =
            [](const std::string& name) {
                return veltoria::readResource(QStringLiteral(":/Firmware/") +
                                              QString::fromStdString(name));
            },
        .revealFolder =
            [](const std::filesystem::path& folder) {
                QDesktopServices::openUrl(
                    QUrl::fromLocalFile(QString::fromStdString(folder.string())));
            },
        .noteOffs = &noteOffs,
    });

    veltoria::QtFileDialogs files;
    veltoria::ContentView window(model, scheduler, files,
                                 veltoria::LaunchOptions::parse(QApplication::arguments()));
    window.resize(veltoria::ContentView::openingSize(window.screen()->availableGeometry()));
    window.show();
    return app.exec();
}
