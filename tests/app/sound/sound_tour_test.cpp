#include "app/sound/mapping_view.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/screenshot_tour.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace veltoria {

using State = ConnectionCard::State;
using EditTarget = SoundEditing::EditTarget;
using test::Stop;
using test::Tour;

namespace {

// Firmware from before config pages: only page 0 of the sound.
test::FakeVeltoInstrument::Setup oldFirmware() {
    test::FakeVeltoInstrument::Setup setup;
    setup.firmware = {0, 3, 0};
    setup.capabilities &= ~(VeltoProtocol::capConfigPages | VeltoProtocol::capStrikes);
    return setup;
}

DeviceConfig builtIn(const std::string& id) {
    for (const BuiltInPreset& sound : BuiltInPreset::all()) {
        if (sound.id == id) {
            return sound.config;
        }
    }
    return {};
}

// A connected window with a saved preset or two, an edited built-in, and tilt melody playing.
void connectedWithPresets(Tour& t) {
    t.withOwnFolder().open(State::connected);
    SoundEditing& sound = t.rig->model->sound();
    DeviceConfig lead = builtIn("theremin");
    lead.set(VeltoParam::bendRange, 12);
    sound.duplicate(lead, "Warm lead");
    sound.duplicate(builtIn("drum-strikes"), "Practice kit for the long set on Friday");
    sound.choose(builtIn("flick-gestures"), EditTarget::builtIn("flick-gestures"));
    DeviceConfig flicks = sound.draft();
    flicks.set(VeltoParam::gestureBaseNote, 64);
    sound.setDraft(flicks);
    sound.saveEdits();
    t.rig->run(0.3);
    sound.choose(builtIn("tilt-melody"), EditTarget::current());
    t.rig->run(0.3);
}

// Scrolls `area` to `at` (0 the top, 1 the bottom) once the window's layout has settled.
void scrollTo(QAbstractScrollArea* area, double at) {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(static_cast<int>(bar->maximum() * at));
}

// The Presets tab with the editor pushed on `config`, edited as `target`, scrolled to `at`
// (0 the top, 1 the bottom).
void editor(Tour& t, const DeviceConfig& config, EditTarget target, double at) {
    t.rig->model->sound().choose(config, std::move(target));
    t.rig->model->setTab(AppTab::presets);
    t.window->presets()->showEditor();
    t.rig->run(0.3);
    scrollTo(t.window->presets()->editor(), at);
}

const Stop stops[] = {
    {"presets-not-connected",
     [](Tour& t) {
         t.open(State::plugIn);
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-connected",
     [](Tour& t) {
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-my-presets",
     [](Tour& t) {
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
         scrollTo(t.window->presets()->findChild<QScrollArea*>(), 1);
     }},
    {"presets-old-firmware",
     [](Tour& t) {
         t.instrument(oldFirmware()).open(State::connected);
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-import-failed",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         t.rig->model->setTab(AppTab::presets);
         t.window->presets()->importButton()->click();
         t.files.answer(QString::fromStdString((t.folder->path() / "missing.json").string()));
         t.rig->step();
         t.sheet = t.window->presets()->errorAlert();
     }},
    {"home-now-playing", [](Tour& t) { connectedWithPresets(t); }},
    {"editor-current-sound", [](Tour& t) { t.settings({SettingsPage::mapping}); }},
    {"editor-built-in-tilt-strike",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("strum-chords"), EditTarget::builtIn("strum-chords"), 0.12);
     }},
    {"editor-unsaved-live-off",
     [](Tour& t) {
         t.rig->settings.setBool("liveApply", false);
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("minor-bass"), EditTarget::builtIn("minor-bass"), 0);
         DeviceConfig edited = builtIn("minor-bass");
         edited.set(VeltoParam::tiltSpanDeg, 50);
         t.rig->model->sound().setDraft(edited);
     }},
    {"editor-taps",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("drum-strikes"), EditTarget::newPreset(), 0.55);
     }},
    {"editor-old-firmware",
     [](Tour& t) {
         t.instrument(oldFirmware()).withOwnFolder().open(State::connected);
         editor(t, builtIn("drum-strikes"), EditTarget::current(), 0.5);
     }},
    {"editor-every-parameter",
     [](Tour& t) {
         t.instrument(oldFirmware()).withOwnFolder().open(State::connected);
         editor(t, builtIn("theremin"), EditTarget::current(), 0);
         MappingView* view = t.window->presets()->editor();
         view->everyParameterButton()->click();
         scrollTo(view, 0.75);
     }},
    {"editor-save-as",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("tilt-scale"), EditTarget::builtIn("tilt-scale"), 0);
         t.window->presets()->editor()->openSaveAs();
         t.sheet = t.window->presets()->editor()->saveAsDialog();
     }},
    {"json-editor",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("percussion"), EditTarget::builtIn("percussion"), 1);
         MappingView* view = t.window->presets()->editor();
         view->openJSONEditor();
         t.sheet = view->jsonEditor();
     }},
};

} // namespace

class SoundTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SoundTourTest)
#include "sound_tour_test.moc"
