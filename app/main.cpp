#include "app/core/app_model.h"
#include "app/core/qt_main_thread.h"
#include "app/core/qt_settings_store.h"
#include "kit/platform/clock.h"
#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/linux/sysfs_usb_registry.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>
#include <QStringList>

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
    const bool skipSplash = app.arguments().contains(QStringLiteral("--skip-splash"));
    (void)skipSplash; // the splash arrives with the real window

    // The services live as long as the application; the model is the one of the whole run.
    const veltoria::SteadyClock clock;
    veltoria::QtMainThread mainThread(&app);
    veltoria::QtSettingsStore settings;
    veltoria::SysfsUsbRegistry usbRegistry;
    veltoria::AppModel model({
        .midiBackend = std::make_unique<veltoria::AlsaMidiBackend>(clock),
        .clock = clock,
        .mainThread = mainThread,
        .settings = settings,
        .usbRegistry = usbRegistry,
        .baseFolder = baseFolder(),
        .runTimer = true,
    });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltoria"));
    window.resize(980, 720);
    window.show();
    return app.exec();
}
