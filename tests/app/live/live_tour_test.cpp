#include "app/live/health_panel.h"
#include "app/live/motion_overview.h"
#include "app/live/playing_now.h"
#include "app/live/sensors_view.h"
#include "app/live/strike_compass.h"
#include "app/live/unavailable_notes.h"
#include "tests/app/support/moving_board.h"
#include "tests/app/support/screenshot_tour.h"

#include <QScrollArea>
#include <QSize>
#include <QTest>

#include <cmath>

namespace veltoria {

using State = ConnectionCard::State;
using test::FakeVeltoInstrument;
using test::Stop;
using test::Tour;

namespace {

/// A board with the motion sensor, a running touch strip reporting several contacts, and the
/// device status.
FakeVeltoInstrument::Setup stripBoard() {
    FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMultiTouch;
    return setup;
}

/// Moves the board in slow waves, two fingers on the strip and a tap now and then, for
/// `seconds` of the stream.
void play(Tour& t, double seconds) {
    test::AppModelRig& rig = *t.rig;
    const long steps = std::lround(seconds / test::AppModelRig::period);
    for (long i = 0; i < steps; ++i) {
        const double s = rig.clock.now();
        FakeVeltoInstrument::Sensors sensors;
        sensors.veltoStateCode = 2; // running
        sensors.accelMg = {static_cast<int>(300 * std::sin(s * 1.3)),
                           static_cast<int>(220 * std::sin(s * 2.1 + 1)),
                           static_cast<int>(950 + 60 * std::sin(s * 0.7))};
        sensors.gyroDdps = {static_cast<int>(900 * std::sin(s * 1.7)),
                            static_cast<int>(500 * std::cos(s * 1.1)),
                            static_cast<int>(200 * std::sin(s * 3.0))};
        sensors.pitchCdeg = static_cast<int>(2500 * std::sin(s * 0.9));
        sensors.rollCdeg = static_cast<int>(6000 * std::sin(s * 0.5 + 0.4));
        sensors.taps = static_cast<int>(s * 0.8) % 16384;
        sensors.touches = {{static_cast<int>(4000 + 2500 * std::sin(s)), 2000}, {12500, 7000}};
        rig.device.setSensors(sensors);
        rig.step();
    }
}

/// The Sensors tab on `page`, connected to `setup`, after a few seconds of stream.
void sensors(Tour& t, SensorsPage page, FakeVeltoInstrument::Setup setup = stripBoard()) {
    t.instrument(setup);
    t.rig->settings.setString(SensorsView::pageKey, std::string(rawValue(page)));
    t.open(State::connected);
    t.rig->model->setTab(AppTab::sensors);
    play(t, 4);
}

/// Makes a sound of the firmware defaults with `values` over them the current one, which the
/// instrument confirms.
void sound(Tour& t, std::initializer_list<std::pair<VeltoParam, int>> values) {
    DeviceConfig config;
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    t.rig->model->sound().choose(config, SoundEditing::EditTarget::current());
    t.rig->run(0.2);
}

/// The monitor page while the instrument plays notes, bends and turns a controller.
void monitor(Tour& t) {
    t.settings({SettingsPage::monitor});
    test::AppModelRig& rig = *t.rig;
    for (int i = 0; i < 24; ++i) {
        const auto note = static_cast<std::uint8_t>(57 + (i * 5) % 17);
        rig.play({0x90, note, static_cast<std::uint8_t>(60 + i)});
        rig.play({0xE0, 0x00, static_cast<std::uint8_t>(64 + i)});
        rig.play({0xB0, 74, static_cast<std::uint8_t>(i * 5)});
        if (i % 3 != 0) {
            rig.play({0x80, note, 0});
        }
        rig.play({0x99, 38, 100}); // a tap on the percussion channel
        rig.step();
    }
    rig.play({0xD0, 90});
    rig.play({0xB0, 1, 33});
    rig.step();
}

/// The Overview page with a tilt-plus-strike sound, just after a strike.
void tiltAndStrike(Tour& t) {
    sensors(t, SensorsPage::overview);
    sound(t, {{VeltoParam::mode, 3}, {VeltoParam::strikeDirections, 6}});
    t.rig->play({0x90, 62, 100}); // a strike on the sound's own channel
    play(t, 0.4);
}

/// Scrolls the Sensors tab down to the widget `part` picks.
void scrollTo(Tour& t, QWidget* (*part)(SensorsView&)) {
    QCoreApplication::processEvents(); // lays the page out
    auto* view = t.window->findChild<SensorsView*>();
    view->findChild<QScrollArea*>()->ensureWidgetVisible(part(*view), 0, 0);
}

const Stop stops[] = {
    {"sensors-charts-streaming", [](Tour& t) { sensors(t, SensorsPage::charts); }},
    {"sensors-charts-paused",
     [](Tour& t) {
         sensors(t, SensorsPage::charts);
         t.rig->model->link().setSensorsPaused(true);
         play(t, 1.5);
     }},
    {"sensors-charts-panels",
     [](Tour& t) {
         sensors(t, SensorsPage::charts);
         scrollTo(t, [](SensorsView& view) -> QWidget* { return view.healthPanel(); });
     }},
    {"sensors-charts-microphone",
     [](Tour& t) {
         FakeVeltoInstrument::Setup board = stripBoard();
         board.capabilities |= VeltoProtocol::capBoard;
         board.variant |= VeltoProtocol::variantMic;
         sensors(t, SensorsPage::charts, board);
         scrollTo(t, [](SensorsView& view) -> QWidget* { return view.unavailableNotes(); });
     }},
    {"sensors-charts-labels-over-lines",
     [](Tour& t) {
         sensors(t, SensorsPage::charts);
         // Swung fast from one end of its range to the other, all across the window: the
         // lines pass where the range's labels stand.
         t.rig->device.setSensorSource([](double s) {
             FakeVeltoInstrument::Sensors sensors = test::noisyBoard(s);
             sensors.accelMg[0] = static_cast<int>(1500 * std::sin(s * 4));
             sensors.gyroDdps[0] = static_cast<int>(5000 * std::sin(s * 3));
             return sensors;
         });
         for (int i = 0; i < 330; ++i) {
             t.rig->step();
         }
     }},
    {"sensors-charts-no-strip",
     [](Tour& t) { sensors(t, SensorsPage::charts, FakeVeltoInstrument::Setup{}); }},
    {"sensors-overview", [](Tour& t) { sensors(t, SensorsPage::overview); }},
    {"sensors-overview-tilt-strike", tiltAndStrike},
    // A larger desktop font.
    {"sensors-overview-tilt-strike-14pt", [](Tour& t) { tiltAndStrike(t.bodyFont(14)); }},
    {"sensors-overview-playing-14pt",
     [](Tour& t) {
         tiltAndStrike(t.bodyFont(14));
         scrollTo(t, [](SensorsView& view) -> QWidget* {
             return view.motionOverview()->playingNow()->parentWidget(); // the whole card
         });
     }},
    {"sensors-overview-strikes",
     [](Tour& t) {
         sensors(t, SensorsPage::overview);
         sound(t, {{VeltoParam::mode, 1},
                   {VeltoParam::percussionEnabled, 1},
                   {VeltoParam::strikeDirections, 4}});
         t.rig->play({0x99, 49, 100}); // the drum of an upward strike
         play(t, 0.3);
         scrollTo(t, [](SensorsView& view) -> QWidget* {
             return view.motionOverview()->strikeCompass()->parentWidget(); // the whole card
         });
     }},
    {"sensors-not-connected",
     [](Tour& t) {
         t.rig->settings.setString(SensorsView::pageKey, "charts");
         t.open(State::plugIn);
         t.rig->model->setTab(AppTab::sensors);
         t.rig->step();
     }},
    {"sensors-old-firmware",
     [](Tour& t) {
         FakeVeltoInstrument::Setup old;
         old.firmware = {0, 2, 4};
         old.capabilities = VeltoProtocol::capSetConfig | VeltoProtocol::capActions;
         sensors(t, SensorsPage::charts, old);
     }},
    {"settings-monitor-traffic", monitor},
    // Narrower windows, and a short one that the page scrolls in.
    {"settings-monitor-traffic-640",
     [](Tour& t) { monitor(t.windowSize(QSize(640, ContentView::defaultSize.height()))); }},
    {"settings-monitor-traffic-500",
     [](Tour& t) { monitor(t.windowSize(QSize(500, ContentView::defaultSize.height()))); }},
    {"settings-monitor-traffic-640x480", [](Tour& t) { monitor(t.windowSize(QSize(640, 480))); }},
    // A larger desktop font.
    {"sensors-charts-14pt",
     [](Tour& t) {
         t.bodyFont(14);
         sensors(t, SensorsPage::charts);
     }},
    {"settings-monitor-traffic-14pt",
     [](Tour& t) {
         t.bodyFont(14);
         monitor(t);
     }},
};

} // namespace

class LiveTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders the Sensors tab and the monitor page in their main states.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LiveTourTest)
#include "live_tour_test.moc"
