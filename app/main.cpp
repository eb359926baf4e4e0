#include "app/look/veltoria_stage.h"
#include "app/model/app_model.h"
#include "app/platform/data_folders.h"
#include "app/platform/file_dialogs.h"
#include "app/platform/key_repeat.h"
#include "app/platform/mount_watch.h"
#include "app/platform/qt_audio_output.h"
#include "app/platform/qt_main_thread.h"
#include "app/platform/qt_scheduler.h"
#include "app/platform/qt_settings_store.h"
#include "app/platform/quit_on_signals.h"
#include "app/platform/resource_files.h"
#include "app/platform/single_instance.h"
#include "app/platform/usb_monitor_watch.h"
#include "app/platform/window_activation.h"
#include "app/platform/window_fit.h"
#include "app/shell/command_line.h"
#include "app/shell/content_view.h"
#include "app/shell/launch_options.h"
#include "kit/platform/clock.h"
#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/linux/mountinfo_volumes.h"
#include "kit/platform/linux/sysfs_usb_registry.h"
#include "kit/platform/linux/udev_usb_monitor.h"
#include "kit/platform/serial_queue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// The folder the application's files live under: the user's data folder, else the temporary one.
std::filesystem::path baseFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return std::filesystem::path(folder.toStdString());
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

/// What the command line and the environment decide before the window: a text to print, or no
/// graphical session. The exit status then; none when the application is to start.
std::optional<int> answerOnTheTerminal(int argc, char* argv[]) {
    if (const auto text = veltoria::CommandLine::textToPrint(argumentsOf(argc, argv))) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!veltoria::CommandLine::hasGraphicalSession(QProcessEnvironment::systemEnvironment())) {
        std::fputs(veltoria::CommandLine::noGraphicalSessionText().toLocal8Bit().constData(),
                   stderr);
        return 1;
    }
    return std::nullopt;
}

/// Makes this process the running application, or hands the command line to the one already
/// running. The exit status when this process is to end; none when it runs the application.
std::optional<int> claimTheSession(veltoria::SingleInstance& instance,
                                   const veltoria::LaunchTokens& tokens) {
    using Claim = veltoria::SingleInstance::Claim;
    // Long enough for a running instance that is still starting to answer.
    switch (instance.claim(QApplication::arguments(), std::chrono::seconds(15), tokens)) {
    case Claim::running:
        return std::nullopt;
    case Claim::handedOver:
        return 0;
    case Claim::unguarded:
        std::fprintf(stderr, "veltoria: %s Going on without checking for another Veltoria.\n",
                     qPrintable(instance.errorText()));
        return std::nullopt;
    case Claim::noAnswer:
        std::fprintf(stderr, "veltoria: %s Close it, or end its process, then start again.\n",
                     qPrintable(instance.errorText()));
        return 1;
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const auto status = answerOnTheTerminal(argc, argv)) {
        return *status;
    }
    // Read before Qt starts, which takes the X11 one out of the environment; a later launch
    // hands them to the running window, which comes forward with them.
    const veltoria::LaunchTokens launchTokens = veltoria::launchTokensFromEnvironment();
    std::optional<veltoria::WindowSystemGuard> guard(std::in_place);
    QApplication app(argc, argv);
    guard.reset();
    veltoria::setUpApplicationIdentity();
    veltoria::SingleInstance instance(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
        QStringLiteral(VELTORIA_APP_ID));
    if (const auto status = claimTheSession(instance, launchTokens)) {
        return *status;
    }
    // The session ending, the terminal closing and Ctrl+C quit as closing the window does, so
    // that the settings and all else saved at quit are saved then too. One that comes while the
    // window is being made waits for the event loop.
    const veltoria::QuitOnSignals quitOnSignals;
    if (!quitOnSignals.errorText().isEmpty()) {
        std::fprintf(stderr,
                     "veltoria: %s Changes made just before the session ends may be lost.\n",
                     qPrintable(quitOnSignals.errorText()));
    }
    // A style that draws with the palette it is given, so the stage's colours hold on every
    // desktop theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    veltoria::useStagePalette();
    // A held key then lets go once, however Qt's X11 backend reads the repeats.
    veltoria::repeatHeldKeysAsPressesAlone();

    // The services live as long as the application; the model is the one of the whole run.
    const veltoria::SteadyClock clock;
    veltoria::QtMainThread mainThread(&app);
    veltoria::QtScheduler scheduler(&app);
    veltoria::QtSettingsStore settings(scheduler);
    veltoria::SysfsUsbRegistry usbRegistry;
    // USB changes as udev announces them; without udev the bus is listed every second.
    const std::unique_ptr<veltoria::UdevUsbMonitor> usbMonitor = veltoria::UdevUsbMonitor::open();
    veltoria::UsbMonitorWatch usbWatch(
        usbMonitor ? veltoria::UsbMonitorWatch::Monitor{usbMonitor->descriptor(),
                                                        [&] { return usbMonitor->drain(); }}
                   : veltoria::UsbMonitorWatch::Monitor{});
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
        .firmwareFolders = veltoria::firmwareFolders(),
        .revealFolder =
            [](const std::filesystem::path& folder) {
                // False where no program opens folders (no xdg-open, say).
                return QDesktopServices::openUrl(
                    QUrl::fromLocalFile(QString::fromStdString(folder.string())));
            },
        .noteOffs = &noteOffs,
        .usbWatch = &usbWatch,
    });

    veltoria::QtFileDialogs files;
    veltoria::ContentView window(model, scheduler, files,
                                 veltoria::LaunchOptions::parse(QApplication::arguments()));
    window.resize(veltoria::ContentView::openingSize(window.screen()->availableGeometry()));
    veltoria::keepFirstFrameOnScreen(window);
    window.show();
    veltoria::activateFirstShown(window);
    const veltoria::WindowActivation activation = veltoria::WindowActivation::desktop();
    QObject::connect(&instance, &veltoria::SingleInstance::launched, &window,
                     [&](const QStringList& arguments, const veltoria::LaunchTokens& tokens) {
                         veltoria::bringForward(window, model,
                                                veltoria::LaunchOptions::parse(arguments), tokens,
                                                activation);
                     });
    return app.exec();
}
