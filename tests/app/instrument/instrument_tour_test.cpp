/*
 * Renders a table of named stops of the instrument screen, each a lambda that puts the tour's rig
 * and window into one state. The states cover the entry card, not connected, the demonstration
 * feed at chosen moments, a tilted board struck toward a direction, failed MIDI output, keyboard
 * focus on a segment button or slider, an open scale list, and a 14-point body font. Helpers open
 * the screen on the Presets tab, scroll it once its layout settles, play the demo, or feed the
 * runner synthetic accelerations at 100 samples a second. The single test passes the whole table
 * to renderTour.
 */
#include "app/instrument/instrument_controls.h"
#include "app/instrument/instrument_view.h"
#include "app/instrument/pref_slider.h"
#include "app/look/segment_button.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/screenshot_tour.h"
#include "tests/kit/instrument/motion_stream.h"

#include <QComboBox>
#include <QScrollBar>
#include <QSlider>

namespace veltoria {

using State = ConnectionCard::State;
using test::Stop;
using test::Tour;

namespace {

// The instrument screen on the Presets tab, as "--tab=instrument" opens it.
InstrumentView* openScreen(Tour& t) {
    // The model is put on the Presets tab with the instrument shown, and step lets the window
    // follow before the screen is looked up.
    t.rig->model->setTab(AppTab::presets);
    t.rig->model->appInstrument().setShowInstrument(true);
    t.rig->step();
    // qobject_cast yields null if the presets view holds no InstrumentView at that moment.
    return qobject_cast<InstrumentView*>(t.window->presets()->instrumentScreen());
}

// The screen's scroll position once its layout has settled: 0 the top, 1 the bottom.
void scrollTo(InstrumentView* screen, double at) {
    // Several rounds of events let the layout settle, so the scrollbar's maximum is final before
    // it is scaled.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QScrollBar* bar = screen->verticalScrollBar();
    // For example, 0.5 of a maximum of 801 gives 400, since the cast truncates.
    bar->setValue(static_cast<int>(bar->maximum() * at));
}

// The demonstration feed playing on the application's source, `seconds` in.
void demo(Tour& t, double seconds) {
    // The demo and instrument MIDI start before the screen opens, and the rig then runs for the
    // given seconds so the shot catches the feed at that point.
    t.open(State::plugIn);
    t.rig->model->appInstrument().startDemo();
    t.rig->model->appInstrument().setInstrumentMIDI(true);
    openScreen(t);
    t.rig->run(seconds);
}

// A board held at `tilt` degrees, struck toward `angle`, with the screen on it.
void struck(Tour& t, double tilt, double angle) {
    t.open(State::connected);
    openScreen(t);
    InstrumentRunner& runner = t.rig->model->appInstrument().runner();
    const test::TiltedBoard board(tilt);
    // Sample time starts at 10 and advances by 0.01 per sample, and the same value is passed as
    // both timestamps.
    double time = 10;
    const auto hold = [&](const Vec3& accel, double seconds) {
        // seconds × 100 samples are fed, so 2 s gives 200 and 0.01 s a single sample.
        for (int i = 0; i < static_cast<int>(seconds * 100); ++i, time += 0.01) {
            runner.process(time, accel, {}, std::nullopt, time);
        }
    };
    // Two seconds of steady gravity settle the estimate. Then a 1.5 push toward angle, a 0.3 s
    // rest, and a weaker 0.4 push 30 degrees further round.
    hold(board.gravity, 2);
    hold(board.push(angle, 1.5), 0.01);
    hold(board.gravity, 0.3);
    hold(board.push(angle + 30, 0.4), 0.01);
    t.rig->step();
}

const Stop stops[] = {
    {"presets-instrument-card",
     [](Tour& t) {
         t.open(State::plugIn);
         t.rig->model->setTab(AppTab::presets);
     }},
    {"instrument-not-connected",
     [](Tour& t) {
         t.open(State::plugIn);
         openScreen(t);
     }},
    {"instrument-demo-strike", [](Tour& t) { demo(t, 2.45); }},
    {"instrument-demo-between-strikes", [](Tour& t) { demo(t, 3.8); }},
    {"instrument-demo-readouts",
     [](Tour& t) {
         demo(t, 4.0);
         scrollTo(qobject_cast<InstrumentView*>(t.window->presets()->instrumentScreen()), 0.5);
     }},
    {"instrument-second-ring", [](Tour& t) { struck(t, 40, 100); }},
    {"instrument-ding", [](Tour& t) { struck(t, 70, 0); }},
    {"instrument-controls-output",
     [](Tour& t) {
         t.open(State::connected);
         // The virtual MIDI source is set to fail before instrument MIDI is switched on, so the
         // output controls at the bottom show the failure.
         t.rig->backend.failVirtualSources(
             MidiFailure{"snd_seq_create_simple_port", -12, "Cannot allocate memory", false});
         t.rig->model->appInstrument().setInstrumentMIDI(true);
         scrollTo(openScreen(t), 1);
     }},
    {"instrument-focus-segment",
     [](Tour& t) {
         t.open(State::connected);
         InstrumentView* screen = openScreen(t);
         scrollTo(screen, 0);
         // Keyboard-style focus goes to the first SegmentButton that findChild returns.
         test::focusFromKeyboard(screen->findChild<SegmentButton*>());
     }},
    {"instrument-focus-slider",
     [](Tour& t) {
         t.open(State::connected);
         InstrumentView* screen = openScreen(t);
         QSlider* threshold = screen->controls()->slider(QStringLiteral("Threshold"))->slider();
         scrollTo(screen, 0);
         // After scrolling to the top, the threshold slider is brought into view with margins of 8
         // and 40 pixels.
         screen->ensureWidgetVisible(threshold, 8, 40);
         test::focusFromKeyboard(threshold);
     }},
    {"instrument-scale-list-open",
     [](Tour& t) {
         t.open(State::connected);
         InstrumentView* screen = openScreen(t);
         scrollTo(screen, 0);
         test::openList(t, screen->controls()->scalePicker());
     }},
    {"instrument-controls-output-14pt",
     [](Tour& t) {
         // This repeats the output stop with a 14-point body font and a failure that opens no
         // sequencer at all.
         t.bodyFont(14).open(State::connected);
         t.rig->backend.failVirtualSources(
             MidiFailure{"snd_seq_open", -2, "No such file or directory", true});
         t.rig->model->appInstrument().setInstrumentMIDI(true);
         scrollTo(openScreen(t), 1);
     }},
};

} // namespace

class InstrumentTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::InstrumentTourTest)
#include "instrument_tour_test.moc"
