/*
 * Lists the screenshot stops for the Presets tab, the Home tab's now-playing area and the preset
 * editor. Each `Stop` pairs a name with a lambda that builds one state on a `Tour`. The `Tour`
 * opens the window in a connection state, can set the window size, font, instrument and a preset
 * folder of its own, and can name a `sheet` to capture with it. Shared helpers build the common
 * scenes: saved presets, an edited built-in, long names, and the editor scrolled to a point.
 * `everyStateRenders` hands the whole table to `test::renderTour`.
 */
#include "app/look/stepper.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/screenshot_tour.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace veltoria {

using State = ConnectionCard::State;
using EditTarget = SoundEditing::EditTarget;
using test::Stop;
using test::Tour;

namespace {

// Firmware from before config pages: only page 0 of the sound.
test::FakeVeltoInstrument::Setup oldFirmware() {
    // Both capability bits are cleared together, and the firmware is set to 0.3.0 to match.
    test::FakeVeltoInstrument::Setup setup;
    setup.firmware = {0, 3, 0};
    setup.capabilities &= ~(VeltoProtocol::capConfigPages | VeltoProtocol::capStrikes);
    return setup;
}

// Returns the stock values of built-in `id`, or a default config when no built-in has that id.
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
    // Saves two presets: a theremin with a changed bend range, and drum strikes under a long name.
    t.withOwnFolder().open(State::connected);
    SoundEditing& sound = t.rig->model->sound();
    DeviceConfig lead = builtIn("theremin");
    lead.set(VeltoParam::bendRange, 12);
    sound.duplicate(lead, "Warm lead");
    sound.duplicate(builtIn("drum-strikes"), "Practice kit for the long set on Friday");
    // Chooses flick gestures as the built-in being edited, then saves a changed gesture base note
    // into it. That leaves the built-in edited, so its card shows a badge and its menu offers
    // restore.
    sound.choose(builtIn("flick-gestures"), EditTarget::builtIn("flick-gestures"));
    DeviceConfig flicks = sound.draft();
    flicks.set(VeltoParam::gestureBaseNote, 64);
    sound.setDraft(flicks);
    sound.saveEdits();
    // The rig runs between choices so each one is applied before the next.
    t.rig->run(0.3);
    // Tilt melody, chosen as the current sound, is what plays when the shot is taken.
    sound.choose(builtIn("tilt-melody"), EditTarget::current());
    t.rig->run(0.3);
}

// A connected window playing a preset saved under one long word, beside one saved under a long
// name with spaces, and edited as that preset.
void connectedWithLongNames(Tour& t) {
    // Saves two presets whose names are too long for their space: a sentence with spaces, and one
    // word that cannot wrap.
    t.withOwnFolder().open(State::connected);
    SoundEditing& sound = t.rig->model->sound();
    DeviceConfig lead = builtIn("theremin");
    lead.set(VeltoParam::bendRange, 7);
    sound.duplicate(builtIn("tilt-scale"),
                    "Slow evening strings over the warm drone of a distant harmony");
    std::string word;
    // Nine letters repeated 34 times make a 306-letter word with no break points.
    for (int i = 0; i < 34; ++i) {
        word += "Windchime";
    }
    sound.duplicate(lead, word);
    // Saved presets are appended, so `back()` is the one-word preset. Choosing its values as that
    // saved target plays and edits it.
    sound.choose(lead, EditTarget::saved(sound.presets().back().id));
    t.rig->run(0.3);
}

// Scrolls `area` to `at` (0 the top, 1 the bottom) once the window's layout has settled.
void scrollTo(QAbstractScrollArea* area, double at) {
    // Scrolling waits for layout, so `maximum()` reflects the settled content height.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QScrollBar* bar = area->verticalScrollBar();
    // The fraction maps onto the range: for example, 0.5 with a maximum of 800 scrolls to 400.
    bar->setValue(static_cast<int>(bar->maximum() * at));
}

// The Presets tab with the editor pushed on `config`, edited as `target`, scrolled to `at`
// (0 the top, 1 the bottom).
void editor(Tour& t, const DeviceConfig& config, EditTarget target, double at) {
    // The sound is chosen before the editor is shown, so the editor opens on that config and
    // target.
    t.rig->model->sound().choose(config, std::move(target));
    t.rig->model->setTab(AppTab::presets);
    t.window->presets()->showEditor();
    t.rig->run(0.3);
    scrollTo(t.window->presets()->editor(), at);
}

// The first stepper on screen in the editor.
Stepper* visibleStepper(MappingView* view) {
    // `isVisible()` stays true for a stepper scrolled outside the viewport. An empty visible
    // region rules those out.
    for (Stepper* stepper : view->findChildren<Stepper*>()) {
        if (stepper->isVisible() &&
            !stepper->visibleRegion().isEmpty()) { // not scrolled out of sight
            return stepper;
        }
    }
    return nullptr;
}

// One entry per screenshot. Each lambda builds its state from a fresh `Tour`.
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
         // Scrolls to the bottom, where the saved presets lie below the built-in ones.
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
         // Picks a file that does not exist, so the import fails and raises the error alert
         // captured as the sheet.
         t.files.answer(QString::fromStdString((t.folder->path() / "missing.json").string()));
         t.rig->step();
         t.sheet = t.window->presets()->errorAlert();
     }},
    {"presets-import-empty-file",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         t.rig->model->setTab(AppTab::presets);
         const std::filesystem::path empty = t.folder->path() / "Warm lead.velto.json";
         // The temporary stream creates a zero-byte file and closes it at once.
         std::ofstream{empty};
         t.window->presets()->importButton()->click();
         t.files.answer(QString::fromStdString(empty.string()));
         t.rig->step();
         t.sheet = t.window->presets()->errorAlert();
     }},
    {"presets-imported",
     [](Tour& t) {
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
         const std::filesystem::path file = t.folder->path() / "Bright pad.velto.json";
         // Writes a valid preset file under a new id, so the import succeeds and the new card is
         // highlighted.
         std::ofstream{file}
             << *Preset{Uuid::random(), "Bright pad", builtIn("theremin")}.jsonData();
         t.window->presets()->importButton()->click();
         t.files.answer(QString::fromStdString(file.string()));
         t.rig->step();
     }},
    {"presets-restore-question",
     [](Tour& t) {
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
         // The menu is owned here and freed at the end of the lambda.
         const std::unique_ptr<QMenu> menu(t.window->presets()->builtInMenu("flick-gestures"));
         // Flick gestures was edited in `connectedWithPresets`, so the last entry is the restore
         // entry.
         menu->actions().last()->trigger(); // "Restore original…"
         t.sheet = t.window->presets()->restoreConfirmation();
     }},
    {"presets-focus-card",
     [](Tour& t) {
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
         test::focusFromKeyboard(t.window->presets()->builtInCard("strum-chords"));
     }},
    {"presets-14pt",
     [](Tour& t) {
         // The font size is set before the window opens, so the whole layout is built at 14
         // points.
         t.bodyFont(14);
         connectedWithPresets(t);
         t.rig->model->setTab(AppTab::presets);
     }},
    // A narrow window: half of a 1280-wide screen, narrower still, and the least width the
    // window allows.
    {"presets-640",
     [](Tour& t) {
         connectedWithPresets(t.windowSize({640, 720}));
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-500",
     [](Tour& t) {
         connectedWithPresets(t.windowSize({500, 720}));
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-least-width",
     [](Tour& t) {
         // A width of 0 lets the window settle at the least width it allows.
         connectedWithPresets(t.windowSize({0, 720}));
         t.rig->model->setTab(AppTab::presets);
     }},
    {"presets-least-width-my-presets",
     [](Tour& t) {
         connectedWithPresets(t.windowSize({0, 720}));
         t.rig->model->setTab(AppTab::presets);
         scrollTo(t.window->presets()->findChild<QScrollArea*>(), 1);
     }},
    {"home-now-playing", [](Tour& t) { connectedWithPresets(t); }},
    {"home-now-playing-least-width",
     [](Tour& t) {
         connectedWithPresets(t.windowSize({0, 720}));
     }},
    // Names too long for the window, shortened.
    {"presets-long-names",
     [](Tour& t) {
         connectedWithLongNames(t);
         t.rig->model->setTab(AppTab::presets);
         scrollTo(t.window->presets()->findChild<QScrollArea*>(), 1);
     }},
    {"home-long-name-least-width",
     [](Tour& t) {
         // Shows how the Home tab shortens the playing one-word name at the least width.
         connectedWithLongNames(t.windowSize({0, 720}));
     }},
    {"editor-long-name",
     [](Tour& t) {
         connectedWithLongNames(t);
         t.rig->model->setTab(AppTab::presets);
         t.window->presets()->showEditor();
         t.rig->run(0.3);
     }},
    {"editor-long-name-least-width",
     [](Tour& t) {
         connectedWithLongNames(t.windowSize({0, 720}));
         t.rig->model->setTab(AppTab::presets);
         t.window->presets()->showEditor();
         t.rig->run(0.3);
     }},
    {"editor-current-sound", [](Tour& t) { t.settings({SettingsPage::mapping}); }},
    {"editor-built-in-tilt-strike",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         // The editor is scrolled a little way down, to 0.12 of its range.
         editor(t, builtIn("strum-chords"), EditTarget::builtIn("strum-chords"), 0.12);
     }},
    {"editor-unsaved-live-off",
     [](Tour& t) {
         // Live apply is turned off before opening, so the draft edit below stays unsent and shows
         // as unsaved.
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
         // Editing as a new preset shows the editor with no saved or built-in target behind it.
         editor(t, builtIn("drum-strikes"), EditTarget::newPreset(), 0.55);
     }},
    {"editor-old-firmware",
     [](Tour& t) {
         t.instrument(oldFirmware()).withOwnFolder().open(State::connected);
         // Old firmware lacks the later settings pages, so the editor shows how it handles
         // settings the instrument does not support.
         editor(t, builtIn("drum-strikes"), EditTarget::current(), 0.5);
     }},
    {"editor-every-parameter",
     [](Tour& t) {
         t.instrument(oldFirmware()).withOwnFolder().open(State::connected);
         editor(t, builtIn("theremin"), EditTarget::current(), 0);
         MappingView* view = t.window->presets()->editor();
         // Opens the full parameter list before scrolling, so the scroll range covers every
         // parameter.
         view->everyParameterButton()->click();
         scrollTo(view, 0.75);
     }},
    {"editor-stepper-page-up",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("minor-bass"), EditTarget::builtIn("minor-bass"), 0.3);
         // The first stepper still in view after scrolling to 0.3, focused as if reached by
         // keyboard.
         Stepper* stepper = visibleStepper(t.window->presets()->editor());
         test::focusFromKeyboard(stepper);
         // Three Page Up presses change the value in large steps. `step()` then lets the change
         // show.
         for (int i = 0; i < 3; ++i) {
             QTest::keyClick(stepper, Qt::Key_PageUp);
         }
         t.rig->step();
     }},
    {"editor-focus-picker",
     [](Tour& t) {
         t.withOwnFolder().open(State::connected);
         editor(t, builtIn("minor-bass"), EditTarget::builtIn("minor-bass"), 0);
         MappingView* view = t.window->presets()->editor();
         for (QComboBox* picker : view->findChildren<QComboBox*>()) {
             if (picker->isVisible()) {
                 // The 120-pixel vertical margin leaves room around the picker after scrolling to
                 // it.
                 view->ensureWidgetVisible(picker, 0, 120);
                 test::focusFromKeyboard(picker);
                 break;
             }
         }
     }},
    {"editor-tilt-strike-14pt",
     [](Tour& t) {
         t.bodyFont(14).withOwnFolder().open(State::connected);
         editor(t, builtIn("strum-chords"), EditTarget::builtIn("strum-chords"), 0.12);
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
    {"presets-saved-without-lock",
     [](Tour& t) {
         // The folder must exist before the directory is made inside it, and before `open`.
         t.withOwnFolder();
         // A folder where the lock file belongs: saving goes on, unguarded, and says so.
         std::filesystem::create_directories(t.folder->path() / "Velto/.presets.json.lock");
         t.open(State::connected);
         t.rig->model->setTab(AppTab::presets);
         // Saving a new preset hits the blocked lock path. The resulting alert is captured as the
         // sheet.
         t.rig->model->sound().duplicate(builtIn("theremin"), "Warm lead");
         t.rig->step();
         t.sheet = t.window->presets()->errorAlert();
     }},
};

} // namespace

// Qt Test runs the single slot, which renders the whole stop table.
class SoundTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() { test::renderTour(stops); }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SoundTourTest)
#include "sound_tour_test.moc"
