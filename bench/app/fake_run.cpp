// The application as it runs, in real time with its own timer, against the fake instrument on
// the loopback MIDI backend instead of hardware; test-only. It opens the window on a screen,
// lets the instrument stream (and optionally play notes) for a while, then prints the CPU time
// it used as a share of one core and its memory.
//
//   veltoria_fake_run [--screen=sensors|overview|monitor|home|presets|settings|instrument|tour]
//                     [--seconds=30] [--warmup=2] [--rate=100] [--notes=0]
//                     [--instrument=plugged|none] [--board=moving|noisy]
//                     [--drawing=picture|painter]
//
// "sensors" is the Sensors tab's Charts page; "overview" its Overview page with a
// tilt-plus-strike sound and a strike every second. On both the board moves as a player's, every
// frame anew; "noisy" swings it wide and shakes it, so that the charts' ranges change on most
// ticks. "painter" has the charts stroke every point with the painter at every repaint, as they
// did before they kept a scrolling picture, to measure the two side by side.
// "home" is the 100 Hz stream with no view of it on screen; "settings" the Settings list;
// "instrument" the app instrument's screen. "tour" visits every tab and Settings page once
// and then rests on Home, for the memory a long session ends with. The CPU time is counted
// after the first `warmup` seconds, which hold the start-up, the handshake, the first visit of
// the page and a history still filling. With --instrument=none nothing is plugged in: the
// application idles. It also prints the main thread's CPU time for each tick and the repaint
// that follows it, and on the Charts page the share of ticks on which a chart's range changed.
#include "app/live/line_chart.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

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

// Visits every tab, the instrument screen, both Sensors pages and every Settings page, one a
// tenth of a second, then goes back to Home.
void tour(QApplication& app, AppModel& model, ContentView& window) {
    struct Visit {
        AppTab tab;
        std::vector<SettingsPage> path;
        bool instrument = false;
    };
    static const std::vector<Visit> visits = [] {
        std::vector<Visit> all{{AppTab::presets, {}},
                               {AppTab::presets, {}, true},
                               {AppTab::sensors, {}},
                               {AppTab::sensors, {}},
                               {AppTab::settings, {}}};
        for (const SettingsPage page : SettingsPages::allCases) {
            all.push_back({AppTab::settings, {page}});
        }
        all.push_back(
            {AppTab::settings, {SettingsPage::firmware, SettingsPage::firmwareAssistant}});
        all.push_back({AppTab::home, {}});
        return all;
    }();
    for (std::size_t i = 0; i < visits.size(); ++i) {
        QTimer::singleShot(std::chrono::milliseconds(100 * (i + 1)), &app, [&model, &window, i] {
            const Visit& visit = visits[i];
            model.appInstrument().setShowInstrument(visit.instrument);
            model.setTab(visit.tab);
            model.setSettingsPath(visit.path);
            if (visit.tab == AppTab::sensors) {
                // Once the tab is up, the other of its two pages each time.
                QTimer::singleShot(50, &window, [&window] {
                    if (auto* sensors = window.findChild<SensorsView*>()) {
                        sensors->setPage(sensors->page() == SensorsPage::charts
                                             ? SensorsPage::overview
                                             : SensorsPage::charts);
                    }
                });
            }
        });
    }
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The main thread's CPU time from one tick to the next: the tick, the refreshes and repaints
/// it causes and whatever else the thread did in that period (frames arriving, timers). On the
/// Charts page it also counts the ticks on which a chart's range changed.
class TickTimes : public QObject {
public:
    explicit TickTimes(AppModel& model) {
        // The link announces its changes once, at the end of each tick; other announcements
        // come between ticks and are left out.
        connect(&model.link(), &DeviceLink::changed, this, [this] {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastTick_ > std::chrono::milliseconds(20)) {
                lastTick_ = now;
                tick();
            }
        });
    }

    /// Counts from now on, with the charts the window has now.
    void start(const QWidget& window) {
        charts_.clear();
        for (const LineChart* chart : window.findChildren<LineChart*>()) {
            charts_.push_back(chart);
        }
        milliseconds_.clear();
        counting_ = true;
        rangeTicks_ = 0;
        rangeChanges_ = 0;
    }

    void print() const {
        std::vector<double> sorted = milliseconds_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double fraction) {
            return sorted.empty() ? 0.0
                                  : sorted[static_cast<std::size_t>(
                                        fraction * static_cast<double>(sorted.size() - 1))];
        };
        std::printf("main thread CPU from tick to tick: p50 %.2f ms, p99 %.2f ms (%zu ticks)\n",
                    at(0.5), at(0.99), sorted.size());
        if (rangeTicks_ > 0) {
            std::printf("chart ranges changed on %.0f %% of ticks\n",
                        100.0 * static_cast<double>(rangeChanges_) /
                            static_cast<double>(rangeTicks_));
        }
    }

private:
    void tick() {
        const double now = threadCpuSeconds();
        if (counting_ && previous_ > 0) {
            milliseconds_.push_back((now - previous_) * 1000.0);
            countRanges();
        }
        previous_ = now;
    }

    void countRanges() {
        std::vector<ValueRange> ranges;
        for (const LineChart* chart : charts_) {
            if (chart->isVisible()) {
                ranges.push_back(chart->range());
            }
        }
        if (!ranges.empty()) {
            ++rangeTicks_;
            rangeChanges_ += ranges != ranges_ ? 1 : 0;
        }
        ranges_ = std::move(ranges);
    }

    std::vector<const LineChart*> charts_;
    std::chrono::steady_clock::time_point lastTick_;
    bool counting_ = false;
    double previous_ = 0;
    std::vector<double> milliseconds_;
    std::vector<ValueRange> ranges_;
    long rangeTicks_ = 0;
    long rangeChanges_ = 0;
};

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
    const double warmup = std::stod(option(arguments, QStringLiteral("warmup"), "2"));
    const bool plugged = option(arguments, QStringLiteral("instrument"), "plugged") != "none";
    const bool noisy = option(arguments, QStringLiteral("board"), "moving") == "noisy";
    const bool painter = option(arguments, QStringLiteral("drawing"), "picture") == "painter";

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
    model.link().setTelemetryRateHz(rate);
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
    } else if (screen == "presets" || screen == "instrument") {
        model.setTab(AppTab::presets);
        model.appInstrument().setShowInstrument(screen == "instrument");
    } else if (screen == "settings") {
        model.setTab(AppTab::settings);
    } else if (screen == "tour") {
        tour(app, model, window);
    } else {
        model.setTab(AppTab::sensors);
    }

    // On the Sensors tab the board moves with every frame and strikes on the sound's channel
    // once a second.
    QTimer moves;
    double lastStrike = clock.now();
    QObject::connect(&moves, &QTimer::timeout, [&] {
        const double now = clock.now();
        if (now - lastStrike >= 1.0 && model.link().session().isReady()) {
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
        device.setSensorSource(noisy ? test::noisyBoard : test::movingBoard);
        moves.start(33);
    }
    TickTimes ticks(model);

    // The instrument is plugged in once the window is up, as a user would: plugged in before,
    // its handshake would run while the window is built and, in a slow (sanitized) build, time
    // out before the first tick.
    if (plugged) {
        QTimer::singleShot(0, &app, [&] {
            loopback.addDevice(test::LoopbackDevice::twoPort("Veltoria", port1Source));
        });
    }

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

    // Measured from the end of the warm-up: the window drawn, the page built, the instrument
    // connected and, with ten seconds, the charts' window full.
    double cpuStart = 0;
    auto wallStart = std::chrono::steady_clock::now();
    QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(warmup * 1000)), &app, [&] {
        // The pages are built when first shown, so the charts are looked up now.
        for (LineChart* chart : window.findChildren<LineChart*>()) {
            chart->setPainterDrawing(painter);
        }
        ticks.start(window);
        cpuStart = cpuSeconds();
        wallStart = std::chrono::steady_clock::now();
        QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(seconds * 1000)), &app,
                           &QApplication::quit);
    });
    app.exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("screen %s, %.0f s, stream %d Hz (%zu frames), %d notes/s\n", screen.c_str(), wall,
                device.streamRate(), device.sensorFramesSent(), notesPerSecond);
    std::printf("CPU: %.2f s = %.2f %% of one core\n", cpu, 100 * cpu / wall);
    std::printf("memory: resident %.1f MB, peak %.1f MB\n", statusMegabytes("VmRSS"),
                statusMegabytes("VmHWM"));
    if (screen == "sensors" || screen == "overview") {
        std::printf("board %s, charts drawn with the %s\n", noisy ? "noisy" : "moving",
                    painter ? "painter at every repaint" : "scrolling picture");
    }
    ticks.print();
    return 0;
}
