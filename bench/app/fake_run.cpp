// The application as it runs, in real time with its own timer, against the fake instrument on
// the loopback MIDI backend instead of hardware; test-only. It opens the window on a screen,
// lets the instrument stream (and optionally play notes) for a while, then prints the CPU time
// it used as a share of one core and its memory.
//
//   veltoria_fake_run [--screen=sensors|overview|monitor|home] [--seconds=30] [--rate=100]
//                     [--notes=0]
//
// "sensors" is the Sensors tab's Charts page; "overview" its Overview page with a
// tilt-plus-strike sound and a strike every second. On both the board moves as a player's.
#include "app/live/sensors_view.h"
#include "app/model/app_model.h"
#include "app/platform/qt_main_thread.h"
#include "app/platform/qt_scheduler.h"
#include "app/shell/content_view.h"
#include "kit/platform/clock.h"
#include "kit/sound/sensor_mode.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/moving_board.h"
#include "tests/support/fake_usb_registry.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/loopback_midi_backend.h"
#include "tests/support/memory_settings_store.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

using namespace veltoria;

constexpr std::int32_t port1Source = 100;
constexpr std::int32_t port2Source = 101;
constexpr std::int32_t port2Destination = 103;

std::string option(const QStringList& arguments, const QString& name, const char* fallback) {
    const QString prefix = QStringLiteral("--%1=").arg(name);
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size()).toStdString();
        }
    }
    return fallback;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A line of /proc/self/status in megabytes, such as "VmRSS".
double statusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const std::string screen = option(arguments, QStringLiteral("screen"), "sensors");
    const double seconds = std::stod(option(arguments, QStringLiteral("seconds"), "30"));
    const int rate = std::stoi(option(arguments, QStringLiteral("rate"), "100"));
    const int notesPerSecond = std::stoi(option(arguments, QStringLiteral("notes"), "0"));

    const SteadyClock clock;
    QtMainThread mainThread(&app);
    QtScheduler scheduler(&app);
    test::MemorySettingsStore settings;
    settings.setString(SensorsView::pageKey, screen == "overview" ? "overview" : "charts");
    test::FakeUsbRegistry usb;
    auto backend = std::make_unique<test::LoopbackMidiBackend>();
    test::LoopbackMidiBackend& loopback = *backend;

    test::FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMultiTouch;
    test::FakeVeltoInstrument device(
        clock, scheduler,
        [&](const std::vector<std::uint8_t>& message, double time) {
            loopback.injectBytes(port2Source, message, time);
        },
        setup);
    test::FakeVeltoInstrument::Sensors sensors;
    sensors.veltoStateCode = 2;
    sensors.touches = {{4000, 900}, {12000, 600}};
    device.setSensors(sensors);
    loopback.setResponder(port2Destination,
                          [&](std::span<const std::uint8_t> bytes) { device.receive(bytes); });

    // The user's files go to a folder of this run's own.
    const QTemporaryDir baseFolder;
    if (!baseFolder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    AppModel model({
        .midiBackend = std::move(backend),
        .clock = clock,
        .mainThread = mainThread,
        .settings = settings,
        .usbRegistry = usb,
        .baseFolder = baseFolder.path().toStdString(),
        .runTimer = true,
    });
    model.setTelemetryRateHz(rate);
    test::FakeFileDialogs files;
    ContentView window(model, scheduler, files, LaunchOptions::parse({"--skip-splash"}));
    window.resize(ContentView::defaultSize);
    window.show();
    if (screen == "monitor") {
        model.setTab(AppTab::settings);
        model.setSettingsPath({SettingsPage::monitor});
    } else if (screen == "home") {
        // The stream without its views: what the Sensors tab adds shows against this.
        model.appInstrument().setInstrumentVisible(true);
    } else {
        model.setTab(AppTab::sensors);
    }

    // On the Sensors tab the board moves, at the rate the window draws it, and strikes on the
    // sound's channel once a second.
    QTimer moves;
    double lastStrike = clock.now();
    QObject::connect(&moves, &QTimer::timeout, [&] {
        const double now = clock.now();
        device.setSensors(test::movingBoard(now));
        if (now - lastStrike >= 1.0 && model.session().isReady()) {
            lastStrike = now;
            const std::uint8_t strike[] = {0x90, 60, 100};
            loopback.injectBytes(port1Source, strike);
        }
    });
    if (screen == "overview") {
        QTimer::singleShot(500, &app, [&] {
            DeviceConfig strikes;
            strikes.set(VeltoParam::mode, rawValue(SensorMode::tiltStrike));
            strikes.set(VeltoParam::strikeDirections, 6);
            model.sound().choose(strikes, SoundEditing::EditTarget::current());
        });
    }
    if (screen == "sensors" || screen == "overview") {
        moves.start(33);
    }

    // The instrument is plugged in once the window is up, as a user would: plugged in before,
    // its handshake would run while the window is built and, in a slow (sanitized) build, time
    // out before the first tick.
    QTimer::singleShot(0, &app, [&] {
        loopback.addDevice(test::LoopbackDevice::twoPort("Veltoria", port1Source));
    });

    // The notes arrive in bursts every 10 ms, as a busy player's would.
    QTimer notes;
    std::uint64_t sent = 0;
    QObject::connect(&notes, &QTimer::timeout, [&] {
        for (int i = 0; i < notesPerSecond / 100; ++i, ++sent) {
            const auto note = static_cast<std::uint8_t>(36 + sent % 48);
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(sent % 2 ? 0x80 : 0x90), note,
                                          100};
            loopback.injectBytes(port1Source, bytes);
        }
    });
    if (notesPerSecond > 0) {
        notes.start(10);
    }

    const double cpuStart = cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(seconds * 1000)), &app,
                       &QApplication::quit);
    app.exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("screen %s, %.0f s, stream %d Hz (%zu frames), %d notes/s\n", screen.c_str(), wall,
                device.streamRate(), device.sensorFramesSent(), notesPerSecond);
    std::printf("CPU: %.2f s = %.1f %% of one core\n", cpu, 100 * cpu / wall);
    std::printf("memory: resident %.1f MB, peak %.1f MB\n", statusMegabytes("VmRSS"),
                statusMegabytes("VmHWM"));
    return 0;
}
