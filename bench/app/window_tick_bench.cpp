// One turn of the application's main loop with the whole window on screen: the model's tick
// and the view refreshes and repaints it causes, while the fake instrument streams sensor and
// touch frames at 100 Hz and, in the loaded runs, 10,000 note events a second reach the MIDI
// monitor. Reports the median and the 99th percentile of the turn per screen: each tab (the
// Sensors tab on its Charts page), the MIDI monitor page, and the Sensors tab's Overview page
// with a tilt-plus-strike sound and a strike every second. On both Sensors pages the board
// moves, every frame anew: a steady signal would let the charts draw flat lines, far cheaper
// than a player's.
//
// BM_ChartsTick measures the Charts page alone, for a moving board and for a noisy one whose
// charts change their range on most ticks, with the charts' scrolling picture and with the
// painter drawing every point at every repaint as they did before it, side by side. Besides the
// turn's wall time it reports the main thread's CPU time per turn and the whole process's CPU
// time (fake instrument included) as a share of one core at the tick's 30 Hz.
#include "app/live/line_chart.h"
#include "app/live/sensors_view.h"
#include "app/model/app_model.h"
#include "app/shell/content_view.h"
#include "kit/sound/sensor_mode.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/moving_board.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace veltoria {
namespace {

constexpr double notesPerSecond = 10'000;
// Ten seconds of stream fill the sensor history before anything is measured.
constexpr int warmUpTicks = 300;

test::FakeVeltoInstrument::Setup multiTouchInstrument() {
    test::FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMultiTouch | VeltoProtocol::variantStatus;
    return setup;
}

/// What is on screen: one of the four tabs, the Settings tab's MIDI monitor page, or the
/// Sensors tab's Overview page.
enum class Screen { home, presets, sensorsCharts, settings, monitor, sensorsOverview };

/// How the board moves while a Sensors page is on screen.
using Board = test::FakeVeltoInstrument::Sensors (*)(double time);

/// The window over a model connected to the fake instrument, with the stream at 100 Hz.
struct Stage {
    test::FakeFileDialogs files;

    Stage(Screen screen, bool withNotes, Board board = test::movingBoard)
        : notes(withNotes), overview(screen == Screen::sensorsOverview),
          moving(overview || screen == Screen::sensorsCharts) {
        rig.settings.setString(SensorsView::pageKey, overview ? "overview" : "charts");
        rig.startConnected();
        if (overview) {
            DeviceConfig strikes;
            strikes.set(VeltoParam::mode, rawValue(SensorMode::tiltStrike));
            strikes.set(VeltoParam::strikeDirections, 6);
            rig.model->sound().choose(strikes, SoundEditing::EditTarget::current());
        }
        test::FakeVeltoInstrument::Sensors sensors;
        sensors.veltoStateCode = 2; // the touch strip runs
        sensors.touches = {{4000, 900}, {12000, 600}};
        rig.device.setSensors(sensors);
        if (moving) {
            rig.device.setSensorSource(board);
        }
        // The instrument page asks for the 100 Hz stream whatever tab is on screen.
        rig.model->appInstrument().setInstrumentVisible(true);
        window = std::make_unique<ContentView>(*rig.model, rig.scheduler, files,
                                               LaunchOptions::parse({"--skip-splash"}));
        window->resize(ContentView::defaultSize);
        window->show();
        rig.model->link().setTelemetryRateHz(100);
        if (screen == Screen::monitor) {
            rig.model->setTab(AppTab::settings);
            rig.model->setSettingsPath({SettingsPage::monitor});
        } else if (overview) {
            rig.model->setTab(AppTab::sensors);
        } else {
            rig.model->setTab(static_cast<AppTab>(screen));
        }
        for (int i = 0; i < warmUpTicks; ++i) {
            prepare();
            turn();
        }
        QObject::connect(&rig.model->link(), &DeviceLink::changed, [this] { ++announcements; });
    }

    /// What arrives between two ticks: replies and frames, and the notes of the load.
    void prepare() {
        if (moving) {
            const double s = rig.clock.now();
            // A strike on the sound's own channel every second.
            if (std::floor(s) != std::floor(s - test::AppModelRig::period)) {
                rig.play({0x90, 60, 100});
            }
        }
        rig.scheduler.advance(test::AppModelRig::period);
        if (notes) {
            owed += notesPerSecond * test::AppModelRig::period;
            for (; owed >= 1; owed -= 1) {
                const auto note = static_cast<std::uint8_t>(36 + sent % 48);
                const std::uint8_t status = sent % 2 == 0 ? 0x90 : 0x80;
                rig.play({status, note, 100});
                ++sent;
            }
        }
        rig.main.drain();
    }

    /// The measured part: the tick and the event-loop turns that follow it, until its repaints
    /// are done. The first turn refreshes the views, which ask the window for an update; the
    /// second delivers it (the platform's update timer is set to fire at once).
    void turn() {
        rig.model->tick();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    test::AppModelRig rig{multiTouchInstrument()};
    std::unique_ptr<ContentView> window;
    bool notes;
    bool overview; // the Sensors tab's Overview page, with a tilt-plus-strike sound
    bool moving;   // the board moves and strikes, on both Sensors pages
    double owed = 0;
    std::uint64_t sent = 0;
    long announcements = 0; // of the link, while measuring
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

void BM_WindowTick(benchmark::State& state) {
    Stage stage(static_cast<Screen>(state.range(0)), state.range(1) != 0);
    std::vector<double> turns;
    for (auto _ : state) {
        stage.prepare();
        const auto start = std::chrono::steady_clock::now();
        stage.turn();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        turns.push_back(took.count() * 1000.0);
    }
    state.counters["announcements"] =
        static_cast<double>(stage.announcements) / static_cast<double>(turns.size());
    state.counters["median_ms"] = percentile(turns, 0.5);
    state.counters["p99_ms"] = percentile(turns, 0.99);
}
BENCHMARK(BM_WindowTick)
    ->ArgNames({"screen", "notes"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

/// The ranges the charts show, to count the ticks on which one changed.
std::vector<ValueRange> chartRanges(const std::vector<LineChart*>& charts) {
    std::vector<ValueRange> ranges;
    for (const LineChart* chart : charts) {
        ranges.push_back(chart->range());
    }
    return ranges;
}

void BM_ChartsTick(benchmark::State& state) {
    const bool noisy = state.range(0) != 0;
    Stage stage(Screen::sensorsCharts, false, noisy ? test::noisyBoard : test::movingBoard);
    const QList<LineChart*> found = stage.window->findChildren<LineChart*>();
    const std::vector<LineChart*> charts(found.begin(), found.end());
    for (LineChart* chart : charts) {
        chart->setPainterDrawing(state.range(1) != 0);
    }
    std::vector<double> turns;
    std::vector<double> cpu;
    long rangeChanges = 0;
    std::vector<ValueRange> ranges = chartRanges(charts);
    const double processStart = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        stage.prepare();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        stage.turn();
        cpu.push_back((threadCpuSeconds() - cpuStart) * 1000.0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        turns.push_back(took.count() * 1000.0);
        std::vector<ValueRange> now = chartRanges(charts);
        rangeChanges += now != ranges ? 1 : 0;
        ranges = std::move(now);
    }
    const double ticks = static_cast<double>(turns.size());
    const double processCpu = cpuSeconds(RUSAGE_SELF) - processStart;
    state.counters["median_ms"] = percentile(turns, 0.5);
    state.counters["p99_ms"] = percentile(turns, 0.99);
    state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
    state.counters["process_pct"] = 100 * processCpu / (ticks * test::AppModelRig::period);
    state.counters["range_changes_pct"] = 100 * static_cast<double>(rangeChanges) / ticks;
}
BENCHMARK(BM_ChartsTick)
    ->ArgNames({"noisy", "painter"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace veltoria

int main(int argc, char** argv) {
    // The window is drawn off screen, whatever display the machine has. Its repaints follow
    // at once instead of after the platform's few milliseconds, so that each tick's repaint
    // falls in its own turn however fast the turns follow each other.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // The off-screen platform's notes about what it cannot do would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
