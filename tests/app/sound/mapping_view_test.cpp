/*
 * A Qt Test suite that drives MappingView, the editor for a sound's draft configuration, through a
 * SoundRig that supplies the sound-editing model, the link and a simulated instrument. Each case
 * builds its own rig and starts it, either connected or not. It then sets the edit target and the
 * draft on the model, constructs the view and inspects its widgets. Changes made after
 * construction are followed by test::settle() or rig.run(...), so queued updates reach the view
 * before it is checked. Data-driven cases pair a _data slot with a body that fetches each column,
 * and the helpers below read visible labels, texts and control edges relative to the view.
 */
#include "app/look/elided_label.h"
#include "app/look/icon_label.h"
#include "app/look/toggle_switch.h"
#include "app/look/zone_strip.h"
#include "app/shell/content_view.h"
#include "app/sound/config_json_editor.h"
#include "app/sound/mapping_view.h"
#include "app/sound/routing_list.h"
#include "tests/app/sound/sound_rig.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Registering DeviceConfig and SensorMode as metatypes lets them be used as QTest data columns and
// read back with QFETCH; without it, addColumn<DeviceConfig> and addColumn<SensorMode> would not
// compile.
Q_DECLARE_METATYPE(veltoria::DeviceConfig)
Q_DECLARE_METATYPE(veltoria::SensorMode)

namespace veltoria {

using test::controlLabelled;
using test::SoundRig;
using test::stockSound;
using test::withValues;
using EditTarget = SoundEditing::EditTarget;
using MessageType = VeltoProtocol::MessageType;

namespace {

// The labels of the parameter controls on screen in `view`, in the form's order.
QStringList shownControls(const MappingView& view) {
    // Labels are gathered in the order view.controls() yields them, so a comparison of two lists
    // also checks the order of the rows.
    QStringList labels;
    for (const ParamControl* control : view.controls()) {
        // isVisibleTo asks whether the control would show if the view were shown, so rows hidden
        // inside the form count as absent even before the window is exposed.
        if (control->isVisibleTo(&view)) {
            labels << control->label();
        }
    }
    // An empty list means no parameter control is visible; the callers treat that like any other
    // list.
    return labels;
}

// Used for notes and hints that have no accessor of their own: the text is looked up among
// test::visibleTexts(view) rather than in a specific widget.
bool shows(const MappingView& view, const QString& text) {
    return test::visibleTexts(view).contains(text);
}

// Where the control of each parameter row on screen in `view` ends, against the form's content;
// the segmented picker's last segment stands for its row, which has no badge.
std::vector<std::pair<QString, int>> controlRightEdges(const MappingView& view) {
    // Each pair holds a row name and the x of its control's top-right corner, collected in the
    // order the controls are visited.
    std::vector<std::pair<QString, int>> edges;
    const auto add = [&](const QString& name, const QWidget* control) {
        if (control->isVisibleTo(&view)) {
            // Mapping to view.widget(), the scrolled content, measures x in content coordinates,
            // so the value does not depend on where the page is scrolled; rect().topRight() gives
            // x = width - 1 in the part's own coordinates.
            edges.emplace_back(name, control->mapTo(view.widget(), control->rect().topRight()).x());
        }
    };
    // Only three kinds of control report an edge here; any other kind, such as a toggle, adds
    // nothing to the list.
    for (const ParamControl* control : view.controls()) {
        // For a stepper row, the inner stepper widget is measured rather than the whole row,
        // because the row spans the full width and would not show where its control actually
        // stops.
        if (auto* stepper = qobject_cast<const ParamStepper*>(control)) {
            add(control->label(), stepper->stepper());
        } else if (auto* choice = qobject_cast<const ParamChoice*>(control)) {
            add(control->label(), choice->picker());
        } else if (auto* segments = qobject_cast<const ParamSegments*>(control)) {
            // segments().back() is the rightmost segment, so its right edge is where the picker
            // ends; this assumes at least one segment exists.
            add(control->label(), segments->segments().back());
        }
    }
    // The raw rows of the "Every parameter" list are named by the parameter's key, and each one is
    // cast to RawParamRow to reach its stepper.
    for (const ParamControl* row : view.rawRows()) {
        add(QString::fromUtf8(key(row->param()).data()),
            static_cast<const RawParamRow*>(row)->stepper());
    }
    // Rows hidden from the view are skipped by add, so the count depends on which sections are
    // open.
    return edges;
}

// Expected wording of the note when no instrument is connected; the connection test compares it
// exactly.
const QString notConnected = QStringLiteral(
    "Not connected: you can edit and save presets; hearing them needs a connection.");
// Expected wording of the note shown when live apply is off and the draft has edits not yet sent.
const QString orangeNote = QStringLiteral(
    "Orange values show what Veltoria is using now; press Apply to send your edits.");

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class MappingViewTest : public QObject {
    Q_OBJECT

private slots:
    // The target column holds an EditTarget::Kind as an int; -1 marks a saved target whose random
    // id matches no preset.
    void theHeaderFollowsWhatIsEdited_data() {
        // The remaining columns give the window title, headline, Save visibility, Save-as button
        // text, dialog title and the name the dialog suggests.
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("saveShown");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("suggested");
        using K = EditTarget::Kind;
        // A saved preset keeps Save and suggests its own name with " copy" appended, e.g. "Mine"
        // becomes "Mine copy".
        QTest::newRow("saved preset") << int(K::saved) << "Mine"
                                      << "Editing: Mine" << true << "Save as new…"
                                      << "Save as new preset"
                                      << "Mine copy";
        // A saved target pointing at a missing preset falls back to the current-sound title and
        // headline, yet Save stays shown and the suggested name is empty.
        QTest::newRow("deleted preset") << -1 << "Sound & mapping"
                                        << "Current sound" << true << "Save as new…"
                                        << "Save as new preset"
                                        << "";
        // A built-in is headed by its display name, "Theremin", while its id is "theremin".
        QTest::newRow("built-in") << int(K::builtIn) << "Theremin"
                                  << "Editing: Theremin" << true << "Save as new…"
                                  << "Save as new preset"
                                  << "Theremin copy";
        // The current sound has no Save button; only Save as is offered.
        QTest::newRow("current sound") << int(K::current) << "Sound & mapping"
                                       << "Current sound" << false << "Save as new…"
                                       << "Save as new preset"
                                       << "";
        // For a new preset, the second button becomes "Save preset…" and the dialog drops "as new"
        // from its title.
        QTest::newRow("new preset") << int(K::newPreset) << "New preset"
                                    << "Editing: New preset" << false << "Save preset…"
                                    << "Save preset"
                                    << "";
    }
    void theHeaderFollowsWhatIsEdited() {
        QFETCH(int, target);
        QFETCH(QString, title);
        QFETCH(QString, headline);
        QFETCH(bool, saveShown);
        QFETCH(QString, second);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, suggested);
        SoundRig s;
        s.rig.start();
        // duplicate adds the only preset, so presets().front() is the one named "Mine".
        s.sound().duplicate(DeviceConfig(), "Mine");
        const Uuid mine = s.sound().presets().front().id;
        // A fresh random id is used so that the saved target cannot name any existing preset.
        if (target == -1) {
            s.sound().setEditing(EditTarget::saved(Uuid::random()));
        } else {
            const auto kind = EditTarget::Kind(target);
            // Only saved and built-in targets carry an id: the preset's uuid text or "theremin";
            // the other kinds get an empty string.
            s.sound().setEditing({kind, kind == EditTarget::Kind::saved     ? mine.text()
                                        : kind == EditTarget::Kind::builtIn ? "theremin"
                                                                            : ""});
        }
        MappingView view(s.sound(), s.link());
        view.show();
        QCOMPARE(view.windowTitle(), title);
        QCOMPARE(view.headline()->text(), headline);
        QCOMPARE(view.saveButton()->isVisibleTo(&view), saveShown);
        QCOMPARE(view.saveAsButton()->text(), second);
        // No built-in edit has been stored in any row, so Restore stays hidden throughout.
        QVERIFY(!view.restoreButton()->isVisibleTo(&view));
        // The dialog is checked straight after the click with no settle, so opening it is expected
        // to happen at once.
        view.saveAsButton()->click();
        QVERIFY(view.saveAsDialog());
        QCOMPARE(view.saveAsDialog()->windowTitle(), dialogTitle);
        QCOMPARE(view.saveAsDialog()->nameField()->text(), suggested);
    }

    void savingAsNewEditsTheNewPresetAndABlankNameSavesNothing() {
        SoundRig s;
        s.rig.start();
        MappingView view(s.sound(), s.link());
        view.show();
        view.openSaveAs();
        // A name of only spaces counts as blank: no preset is created and the edit target stays on
        // the current sound.
        view.saveAsDialog()->nameField()->setText("   ");
        view.saveAsDialog()->saveButton()->click();
        QVERIFY(s.sound().presets().empty());
        QCOMPARE(s.sound().editing(), EditTarget::current());

        view.openSaveAs();
        view.saveAsDialog()->nameField()->setText("Warm pad");
        view.saveAsDialog()->saveButton()->click();
        // settle lets the view catch up with the new target before its title and buttons are read.
        test::settle();
        QCOMPARE(s.sound().presets().size(), std::size_t(1));
        QCOMPARE(view.windowTitle(), QStringLiteral("Warm pad"));
        QVERIFY(view.saveButton()->isVisibleTo(&view));
        // The preset was saved moments ago, so there are no unsaved edits and Save is shown but
        // disabled.
        QVERIFY(!view.saveButton()->isEnabled());
    }

    void saveIsEnabledByUnsavedEditsAndCtrlSWorksOnlyThen() {
        SoundRig s;
        s.rig.start();
        s.sound().setEditing(EditTarget::builtIn("theremin"));
        s.sound().setDraft(stockSound("theremin").config);
        MappingView view(s.sound(), s.link());
        view.show();
        // Key clicks only reach the view's shortcut once its window is active, so the test waits
        // for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // saves mirrors the number of stored built-in edits each time the model reports a change,
        // so it rises to 1 only when an edit is actually stored.
        int saves = 0;
        QObject::connect(&s.sound(), &SoundEditing::changed,
                         [&] { saves = static_cast<int>(s.sound().builtInEdits().size()); });
        // The shortcut presses the button at once, which clicks a moment later; where the
        // shortcut does nothing, the button is not pressed and no click can follow.
        QSignalSpy pressed(view.saveButton(), &QAbstractButton::pressed);
        const auto pressCtrlS = [&] {
            pressed.clear();
            QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier);
        };
        // The draft equals the stock theremin config, so there is nothing unsaved.
        QVERIFY(!view.saveButton()->isEnabled());
        QVERIFY(!view.unsavedLabel()->isVisibleTo(&view));
        pressCtrlS();
        QVERIFY(pressed.isEmpty());
        QCOMPARE(saves, 0); // nothing to save: nothing saved

        // Changing bendRange to 12 makes the draft differ from what is stored, which should enable
        // Save and show the unsaved label.
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::bendRange, 12}}));
        test::settle();
        QVERIFY(view.saveButton()->isEnabled());
        QVERIFY(view.unsavedLabel()->isVisibleTo(&view));
        pressCtrlS();
        // QTRY_COMPARE polls, because the click follows the press a moment later, as the comment
        // above explains.
        QTRY_COMPARE(saves, 1);
        QCOMPARE(s.sound().builtInEdits().at("theremin")[VeltoParam::bendRange], 12);
        test::settle();
        // Once the edit is stored, the draft matches it again and Save turns off.
        QVERIFY(!view.saveButton()->isEnabled());

        // The current sound has no Save button, so Ctrl+S saves nothing.
        s.sound().setEditing(EditTarget::current());
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::bendRange, 2}}));
        test::settle();
        pressCtrlS();
        QVERIFY(pressed.isEmpty());
        // The stored built-in edit still holds 12, and no preset was created, so Ctrl+S had no
        // effect at all.
        QCOMPARE(s.sound().builtInEdits().at("theremin")[VeltoParam::bendRange], 12);
        QVERIFY(s.sound().presets().empty());
    }

    void anEditedBuiltInCanBeRestoredFromTheEditor() {
        SoundRig s;
        s.rig.start();
        // A draft differing from stock in channel gives Save something to store.
        s.sound().setEditing(EditTarget::builtIn("minor-bass"));
        s.sound().setDraft(withValues(stockSound("minor-bass").config, {{VeltoParam::channel, 3}}));
        MappingView view(s.sound(), s.link());
        view.show();
        // Restore only appears after an edit to the built-in has been saved, not while the edit is
        // merely in the draft.
        QVERIFY(!view.restoreButton()->isVisibleTo(&view));
        view.saveButton()->click();
        test::settle();
        QVERIFY(view.restoreButton()->isVisibleTo(&view));
        // The button text names the built-in by its display name, "Minor bass", not by its id.
        QCOMPARE(view.restoreButton()->text(), QStringLiteral("Restore the original Minor bass"));
        view.restoreButton()->click();
        test::settle();
        // Restoring replaces the draft with the stock config and discards the stored edit, which
        // is why the button hides again.
        QCOMPARE(s.sound().draft(), stockSound("minor-bass").config);
        QVERIFY(!view.restoreButton()->isVisibleTo(&view));
    }

    void theConnectionRowsFollowReadinessAndLiveApply_data() {
        // ready: the rig starts connected; live: the liveApply setting; unapplied: the draft is
        // edited after start; rowShown: whether the apply row is visible; note: the expected note,
        // empty when hidden.
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("unapplied");
        QTest::addColumn<bool>("rowShown");
        QTest::addColumn<QString>("note");
        QTest::newRow("not connected") << false << true << false << true << notConnected;
        // With a connection and live apply on, edits go out by themselves, so the apply row is
        // hidden.
        QTest::newRow("connected, live") << true << true << false << false << "";
        // With live apply off, the row is shown even with no edits, but no note appears until the
        // draft changes.
        QTest::newRow("connected, live off") << true << false << false << true << "";
        QTest::newRow("connected, live off, edited") << true << false << true << true << orangeNote;
    }
    void theConnectionRowsFollowReadinessAndLiveApply() {
        QFETCH(bool, ready);
        QFETCH(bool, live);
        QFETCH(bool, unapplied);
        QFETCH(bool, rowShown);
        QFETCH(QString, note);
        SoundRig s;
        // The setting is written before the rig starts, so the view sees it from the outset.
        s.rig.settings.setBool("liveApply", live);
        // The conditional expression is used only for its side effect, starting the rig connected
        // or not.
        ready ? s.rig.startConnected() : s.rig.start();
        MappingView view(s.sound(), s.link());
        view.show();
        if (unapplied) {
            s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::baseNote, 50}}));
            test::settle();
        }
        QCOMPARE(view.liveToggle()->isChecked(), live);
        QCOMPARE(view.liveToggle()->isEnabled(), ready);
        QCOMPARE(view.applyRow()->isVisibleTo(&view), rowShown);
        // Apply needs both a connection and something to send; Revert needs only unapplied edits,
        // so it works offline too.
        QCOMPARE(view.applyButton()->isEnabled(), ready && unapplied);
        QCOMPARE(view.revertButton()->isEnabled(), unapplied);
        QCOMPARE(view.readButton()->isEnabled(), ready);
        // A hidden note compares as an empty string, so one column covers both the text and
        // whether it is shown.
        QCOMPARE(view.note()->isVisibleTo(&view) ? view.note()->text() : QString(), note);
    }

    void applyRevertAndReadActOnTheInstrument() {
        SoundRig s;
        // Live apply is off, so draft edits stay local until Apply is pressed.
        s.rig.settings.setBool("liveApply", false);
        s.rig.startConnected();
        MappingView view(s.sound(), s.link());
        view.show();
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::baseNote, 50}}));
        test::settle();
        view.revertButton()->click();
        // Revert puts back 48, the value the draft held before the edit to 50.
        QCOMPARE(s.sound().draft()[VeltoParam::baseNote], 48);

        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::baseNote, 52}}));
        test::settle();
        view.applyButton()->click();
        // run advances the rig for 0.3 so the simulated instrument can take in and confirm the
        // applied value.
        s.rig.run(0.3);
        QCOMPARE(s.rig.device.settings()[VeltoParam::baseNote], 52);
        QVERIFY(!view.note()->isVisibleTo(&view)); // the orange note goes once confirmed

        // The count of getConfig requests is sampled before Read, so only the requests caused by
        // Read are counted.
        const int reads = s.rig.count(MessageType::getConfig);
        const int revision = s.link().sessionRevision();
        view.readButton()->click();
        // The session revision rises as soon as Read is clicked, before any message is exchanged.
        QVERIFY(s.link().sessionRevision() > revision);
        s.rig.run(0.3);
        QCOMPARE(s.rig.count(MessageType::getConfig), reads + 3); // every page
    }

    void theLiveToggleStoresTheSetting() {
        SoundRig s;
        s.rig.startConnected();
        MappingView view(s.sound(), s.link());
        view.show();
        // liveApply defaults to on in this rig, so one click turns it off.
        view.liveToggle()->click();
        // boolOr falls back to true, so reading false proves the setting was actually written.
        QCOMPARE(s.rig.settings.boolOr("liveApply", true), false);
        test::settle();
        // With live apply now off, the apply row appears after the view settles.
        QVERIFY(view.applyRow()->isVisibleTo(&view));
    }

    void eachModeShowsItsOwnRows_data() {
        // rows must all be visible controls; absent must all be hidden; both are matched against
        // exact labels.
        QTest::addColumn<DeviceConfig>("config");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("absent");
        // Default values make up the "touch" row; the other rows change only the values they name.
        const DeviceConfig defaults;
        QTest::newRow("touch") << defaults << QStringList{"Pitch", "Play notes on taps"}
                               << QStringList{"Roll to reach each end", "Note-change hysteresis",
                                              "Strike strength needed"};
        QTest::newRow("tilt notes")
            << withValues(defaults, {{VeltoParam::mode, 1}})
            << QStringList{"Roll to reach each end", "Forward tilt to sound",
                           "Note-change hysteresis", "Tilt depth also sends"}
            << QStringList{"Pitch", "Zone edge stickiness"};
        QTest::newRow("theremin") << withValues(defaults, {{VeltoParam::mode, 2}})
                                  << QStringList{"Forward tilt to sound", "Tilt depth also sends"}
                                  << QStringList{"Pitch", "Note-change hysteresis"};
        // With registerTilt and strikeVoicing at 0, the octave-change and directions rows
        // disappear even though the mode offers them.
        QTest::newRow("tilt plus strike, toggles off")
            << withValues(defaults, {{VeltoParam::mode, 3},
                                     {VeltoParam::registerTilt, 0},
                                     {VeltoParam::strikeVoicing, 0}})
            << QStringList{"Roll to reach each end", "Zone edge stickiness", "Note length",
                           "Strike strength needed", "Fastest repeat"}
            << QStringList{"Tilt for an octave change", "Directions", "Play notes on taps"};
        // With the defaults for those toggles, the same mode shows the octave-change and
        // directions rows.
        QTest::newRow("tilt plus strike, toggles on")
            << withValues(defaults, {{VeltoParam::mode, 3}})
            << QStringList{"Tilt for an octave change", "Directions"} << QStringList{"Pitch"};
        // Turning motion off leaves its switch visible but hides the controller rows under it.
        QTest::newRow("motion off") << withValues(defaults, {{VeltoParam::motionEnabled, 0}})
                                    << QStringList{"Send motion controllers"}
                                    << QStringList{"Controller A from", "Smoothing"};
        // An empty absent list means this row only checks that the flick rows are added.
        QTest::newRow("flicks") << withValues(defaults, {{VeltoParam::gestureAxis, 2}})
                                << QStringList{"Flick speed", "Notes"} << QStringList{};
    }
    void eachModeShowsItsOwnRows() {
        QFETCH(DeviceConfig, config);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, absent);
        SoundRig s;
        s.rig.start();
        s.sound().setDraft(config);
        MappingView view(s.sound(), s.link());
        view.show();
        const QStringList shown = shownControls(view);
        for (const QString& row : rows) {
            QVERIFY2(shown.contains(row), qPrintable(row));
        }
        for (const QString& row : absent) {
            QVERIFY2(!shown.contains(row), qPrintable(row));
        }
        // The zone strip belongs only to mode 3, and the pitch-bend range hint only to mode 2; the
        // expected values are derived from the config, not from extra columns.
        QCOMPARE(view.zoneStrip()->isVisibleTo(&view), config[VeltoParam::mode] == 3);
        QCOMPARE(shows(view, "Set your synth's pitch-bend range to ±24 semitones (also sent as "
                             "RPN 0), or the pitch will be wrong."),
                 config[VeltoParam::mode] == 2);
    }

    void rowsComeAndGoAsTheDraftChanges() {
        SoundRig s;
        s.rig.start();
        s.sound().setDraft(
            withValues(DeviceConfig(), {{VeltoParam::mode, 3}, {VeltoParam::registerTilt, 0}}));
        MappingView view(s.sound(), s.link());
        view.show();
        const QStringList before = shownControls(view);
        auto* octave =
            controlLabelled<ParamToggle>(view, "Tilt forward / back for octave up / down");
        QVERIFY(octave);
        octave->toggle()->click();
        test::settle();
        QStringList expected = before;
        // The new row must appear directly after its toggle, with every other row unchanged in
        // order, so the whole list is compared.
        expected.insert(before.indexOf("Tilt forward / back for octave up / down") + 1,
                        "Tilt for an octave change");
        QCOMPARE(shownControls(view), expected);

        // The mode's segments write the draft; the tilt-plus-strike rows give way at once.
        auto* mode = controlLabelled<ParamSegments>(view, "Mode");
        // Segment 2 writes mode 2 into the draft at once; the compare runs before any settle.
        mode->segments()[2]->click();
        QCOMPARE(s.sound().draft()[VeltoParam::mode], 2);
        test::settle();
        QVERIFY(!shownControls(view).contains("Zone edge stickiness"));
        // The checked segment moves from 3 to 2 together with the draft, so the picker never shows
        // the old mode.
        QVERIFY(mode->segments()[2]->isChecked() && !mode->segments()[3]->isChecked());
    }

    void theStrikeNotesFollowTheDirectionsAndTheFirmware_data() {
        // pages is the number of config pages the simulated firmware offers; directions is the
        // strikeDirections value written into the draft.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("directions");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("choiceEnabled");
        // With no directions, a single "Note" row stands for every strike.
        QTest::newRow("no directions") << 3 << 0 << QStringList{"Note"} << true;
        QTest::newRow("four directions")
            << 3 << 4 << QStringList{"Down", "Up", "Left", "Right", "Unclear direction"} << true;
        // Firmware with 2 pages shows only "Note", disables the directions choice and asks for a
        // firmware update.
        QTest::newRow("firmware without strikes") << 2 << 4 << QStringList{"Note"} << false;
    }
    void theStrikeNotesFollowTheDirectionsAndTheFirmware() {
        QFETCH(int, pages);
        QFETCH(int, directions);
        QFETCH(QStringList, notes);
        QFETCH(bool, choiceEnabled);
        SoundRig s(test::firmwareWithPages(pages));
        s.rig.settings.setBool("liveApply", false);
        s.rig.startConnected();
        s.sound().setDraft(
            withValues(DeviceConfig(), {{VeltoParam::percussionEnabled, 1},
                                        {VeltoParam::strikeDirections, directions}}));
        MappingView view(s.sound(), s.link());
        view.show();
        // All possible strike-note labels; filtering shownControls keeps the form's order, so the
        // comparison also checks the order.
        const QStringList all{"Note",  "Down",    "Up",   "Left",
                              "Right", "Forward", "Back", "Unclear direction"};
        QStringList shown;
        for (const QString& label : shownControls(view)) {
            if (all.contains(label)) {
                shown << label;
            }
        }
        QCOMPARE(shown, notes);
        QCOMPARE(controlLabelled(view, "Strike directions")->isEnabled(), choiceEnabled);
        QCOMPARE(shows(view, "Update Veltoria's firmware to 0.5.0 to use these settings."),
                 !choiceEnabled);
    }

    void firmwareNotesNameTheVersionThatAddsTheSettings_data() {
        // Both notes are matched by their full sentence, so each row checks whether the note
        // naming 0.4.0 and the note naming 0.5.0 appear.
        QTest::addColumn<int>("pages"); // 0: no instrument
        QTest::addColumn<DeviceConfig>("config");
        QTest::addColumn<bool>("pagesNote");
        QTest::addColumn<bool>("strikesNote");
        // A draft using scale 2 (the "major" rows) brings in settings the 0.5.0 note covers when
        // the firmware lacks strike pages.
        const DeviceConfig major = withValues(DeviceConfig(), {{VeltoParam::scale, 2}});
        QTest::newRow("no instrument, major") << 0 << major << false << false;
        QTest::newRow("page 0 only, major") << 1 << major << true << true;
        QTest::newRow("no strikes, major") << 2 << major << false << true;
        QTest::newRow("everything, major") << 3 << major << false << false;
        // With the default scale and one page, only the 0.4.0 note appears.
        QTest::newRow("page 0 only, chromatic") << 1 << DeviceConfig() << true << false;
    }
    void firmwareNotesNameTheVersionThatAddsTheSettings() {
        QFETCH(int, pages);
        QFETCH(DeviceConfig, config);
        QFETCH(bool, pagesNote);
        QFETCH(bool, strikesNote);
        // A firmware must have at least one page, so 0 is raised to 1; in that row the rig starts
        // unconnected, and no instrument is known.
        SoundRig s(test::firmwareWithPages(std::max(pages, 1)));
        s.rig.settings.setBool("liveApply", false);
        pages == 0 ? s.rig.start() : s.rig.startConnected();
        s.sound().setDraft(config);
        MappingView view(s.sound(), s.link());
        view.show();
        QCOMPARE(shows(view, "Update Veltoria's firmware to 0.4.0 to use these settings."),
                 pagesNote);
        QCOMPARE(shows(view, "Update Veltoria's firmware to 0.5.0 to use these settings."),
                 strikesNote);
    }

    void theLevelButtonNeedsConfigPagesAndQueuesTheAction_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("with config pages") << 3 << true;
        QTest::newRow("without") << 1 << false;
    }
    void theLevelButtonNeedsConfigPagesAndQueuesTheAction() {
        QFETCH(int, pages);
        QFETCH(bool, enabled);
        SoundRig s(test::firmwareWithPages(pages));
        s.rig.settings.setBool("liveApply", false);
        s.rig.startConnected();
        // Mode 1 is a mode whose rows include a level button.
        s.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::mode, 1}}));
        MappingView view(s.sound(), s.link());
        view.show();
        // If several level buttons are visible, the last one visited is tested.
        QPushButton* level = nullptr;
        for (QPushButton* button : view.levelButtons()) {
            if (button->isVisibleTo(&view)) {
                level = button;
            }
        }
        QVERIFY(level);
        QCOMPARE(level->isEnabled(), enabled);
        level->click();
        s.rig.run(0.3);
        // Clicking a disabled button does nothing, so no zeroOrientation action reaches the
        // instrument when the firmware lacks config pages.
        QCOMPARE(s.rig.actionsSent(VeltoAction::zeroOrientation), enabled ? 1 : 0);
    }

    void theSummaryDescribesTheDraftOnTheSupportedPages() {
        SoundRig s(test::firmwareWithPages(1));
        // With autoConnect off and MIDI plugged in before start, the instrument is detected but
        // not connected, so the summary describes the draft without firmware limits.
        s.rig.settings.setBool("autoConnect", false);
        s.rig.plugInMIDI();
        s.rig.start();
        s.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::gestureAxis, 1}}));
        MappingView view(s.sound(), s.link());
        view.show();
        const auto inputs = [&] {
            QStringList list;
            for (const RoutingLine& line : view.summary()->lines()) {
                list << QString::fromStdString(line.input);
            }
            return list;
        };
        // Offline, the flick input set by gestureAxis 1 is listed.
        QVERIFY(inputs().contains("Flick / zig-zag"));
        s.link().connectToDetected();
        s.rig.run(0.5);
        // The draft is set again after connecting to one-page firmware, and the summary is read
        // only after settle; now the flick input is no longer listed.
        s.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::gestureAxis, 1}}));
        test::settle();
        QVERIFY(!inputs().contains("Flick / zig-zag"));
    }

    void theEveryParameterListIsCollapsedAtFirst() {
        SoundRig s;
        s.rig.start();
        MappingView view(s.sound(), s.link());
        view.show();
        // The button's count and the number of raw rows must both be 41, one row per parameter.
        QCOMPARE(view.everyParameterButton()->text(), QStringLiteral("Every parameter (41)"));
        QCOMPARE(view.rawRows().size(), std::size_t(41));
        // The list starts collapsed, so its first row is hidden until the button is clicked.
        QVERIFY(!view.rawRows().front()->isVisibleTo(&view));
        view.everyParameterButton()->click();
        QVERIFY(view.rawRows().front()->isVisibleTo(&view));
    }

    void everyRowFitsTheColumnAndTheControlsLineUpWithBadgesShowing_data() {
        // A size of 0 keeps the desktop font; 14 forces a larger one, and each size is combined
        // with every SensorMode.
        QTest::addColumn<double>("points"); // 0: the application's own size
        QTest::addColumn<SensorMode>("mode");
        for (double points : {0.0, 14.0}) {
            for (SensorMode mode : SensorModes::allCases) {
                QTest::addRow("%s at %g pt", std::string(name(mode)).c_str(), points)
                    << points << mode;
            }
        }
    }
    void everyRowFitsTheColumnAndTheControlsLineUpWithBadgesShowing() {
        QFETCH(double, points);
        QFETCH(SensorMode, mode);
        const QFont desktop = QApplication::font();
        // The scope guard puts back the application font even when a failed check leaves the slot
        // early, so later cases are not affected by the larger font.
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktop); });
        if (points > 0) {
            QFont larger = desktop;
            larger.setPointSizeF(points);
            QApplication::setFont(larger);
        }
        SoundRig s;
        s.rig.settings.setBool("liveApply", false);
        s.rig.startConnected();
        // As many rows as the mode has, each with the instrument on another value.
        const DeviceConfig draft = withValues(DeviceConfig(), {{VeltoParam::mode, rawValue(mode)},
                                                               {VeltoParam::registerTilt, 1},
                                                               {VeltoParam::strikeVoicing, 1},
                                                               {VeltoParam::percussionEnabled, 1},
                                                               {VeltoParam::motionEnabled, 1},
                                                               {VeltoParam::gestureAxis, 1},
                                                               {VeltoParam::strikeDirections, 6},
                                                               {VeltoParam::tapThresholdCg, 400},
                                                               {VeltoParam::gestureBaseNote, 125}});
        // The instrument is first given different values in every parameter and confirmed through
        // the acknowledged session.
        s.sound().setDraft(test::everyValueMoved(draft));
        s.sound().applyDraft();
        s.rig.run(0.5);
        QCOMPARE(*s.link().session().acknowledged(), test::everyValueMoved(draft));
        // The draft is then set back, so every visible row differs from the instrument and shows
        // its badge.
        s.sound().setDraft(draft);

        MappingView view(s.sound(), s.link());
        // The view gets the application's default content size, so the width checks match a real
        // window.
        view.resize(ContentView::defaultSize);
        view.show();
        view.everyParameterButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Several rounds of event processing let deferred layout and resize events finish before
        // any geometry is measured.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }

        // Used to widen the page past the window, cutting off the controls and other badges.
        const int window = view.viewport()->width();
        // The content must not be wider than the viewport, or parts on the right would need
        // scrolling or be cut off.
        QVERIFY2(view.widget()->width() <= window,
                 qPrintable(QString("page %1 wide in %2").arg(view.widget()->width()).arg(window)));
        for (const ParamControl* control : view.findChildren<ParamControl*>()) {
            if (!control->isVisibleTo(&view)) {
                continue;
            }
            if (control->badge() != nullptr) {
                // Every visible control that has a badge must show it, because each parameter now
                // differs from the instrument.
                QVERIFY2(control->badge()->isVisibleTo(&view), qPrintable(control->label()));
            }
            for (const QWidget* part : control->findChildren<QWidget*>()) {
                const int right = part->mapTo(view.widget(), part->rect().topRight()).x();
                // Every visible child of a visible control must start its right edge inside the
                // viewport, checked part by part; hidden parts are ignored.
                QVERIFY2(!part->isVisibleTo(&view) || right < window,
                         qPrintable(control->label() + ": " + part->metaObject()->className()));
            }
        }
        // Used to stand further left in the rows that showed a badge.
        const std::vector<std::pair<QString, int>> edges = controlRightEdges(view);
        // More than 41 edges means the 41 raw rows were measured along with at least one form
        // control.
        QVERIFY(edges.size() > 41);
        for (const auto& [label, right] : edges) {
            // Every control, badge or not, must end at the same x as the first one measured.
            QVERIFY2(right == edges.front().second, qPrintable(QString("%1 ends at %2, %3 at %4")
                                                                   .arg(label)
                                                                   .arg(right)
                                                                   .arg(edges.front().first)
                                                                   .arg(edges.front().second)));
        }
    }

    void theJSONEditorStartsFromTheDraftAndUseReplacesIt() {
        SoundRig s;
        s.rig.start();
        s.sound().duplicate(DeviceConfig(), "Mine");
        const Uuid mine = s.sound().presets().front().id;
        // The target is the saved preset "Mine", while the draft differs from it in channel.
        s.sound().setEditing(EditTarget::saved(mine));
        s.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::channel, 4}}));
        MappingView view(s.sound(), s.link());
        view.show();
        view.jsonButton()->click();
        ConfigJSONEditor* editor = view.jsonEditor();
        QVERIFY(editor);
        // The editor's text must decode as a preset whose config equals the draft, not the stored
        // preset.
        const Result<Preset> shown = Preset::decode(editor->editor()->toPlainText().toStdString());
        QVERIFY(shown);
        QCOMPARE(shown->name, std::string("Mine"));
        QCOMPARE(shown->config, s.sound().draft());
        // The shown id is not the preset's own id.
        QVERIFY(shown->id != mine);

        // Only "mode" is given: every other parameter goes back to its default; the name and id
        // in the text change nothing.
        editor->editor()->setPlainText("{\"format\": \"velto-preset\", \"version\": 1, "
                                       "\"id\": \"not an id\", \"name\": \"Renamed\", "
                                       "\"values\": {\"mode\": 2}}");
        // Using the text replaces the whole draft, leaving the edit target and the stored preset's
        // name as they were.
        editor->useButton()->click();
        QCOMPARE(s.sound().draft(), withValues(DeviceConfig(), {{VeltoParam::mode, 2}}));
        QCOMPARE(s.sound().editing(), EditTarget::saved(mine));
        QCOMPARE(s.sound().presets().front().name, std::string("Mine"));
        // A text that is accepted closes the editor.
        QVERIFY(!editor->isVisible());
    }

    void aRefusedTextKeepsTheEditorOpenAndTheDraftUntouched_data() {
        // Each row pairs a refused text with the exact message the error label must show.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << R"({"format": "other", "version": 1, "name": "", "values": {}})"
                                << "Not a Veltoria preset file.";
        QTest::newRow("version")
            << R"({"format": "velto-preset", "version": 2, "name": "", "values": {}})"
            << "Unsupported preset version 2.";
        QTest::newRow("unknown key")
            << R"({"format": "velto-preset", "version": 1, "name": "", "values": {"tempo": 1}})"
            << "Unknown parameter tempo.";
        // The text breaks off in the middle of a key, so it is rejected as JSON before any check
        // of format or version.
        QTest::newRow("cut short") << "{\"format\": \"velto-preset\", \"vers"
                                   << "Not valid JSON: the text breaks off or is malformed at "
                                      "line 1, column 33.";
    }
    void aRefusedTextKeepsTheEditorOpenAndTheDraftUntouched() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        SoundRig s;
        s.rig.start();
        const DeviceConfig draft = withValues(DeviceConfig(), {{VeltoParam::scale, 1}});
        s.sound().setDraft(draft);
        MappingView view(s.sound(), s.link());
        view.show();
        view.openJSONEditor();
        ConfigJSONEditor* editor = view.jsonEditor();
        // The editor is a separate window, so the test waits for it to be exposed before touching
        // its fields.
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(editor->errorLabel()->isHidden());
        editor->editor()->setPlainText(text);
        editor->useButton()->click();
        // A refused text keeps the editor open with the error label showing the reason.
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->errorLabel()->isHidden());
        QCOMPARE(editor->errorLabel()->text(), message);
        QCOMPARE(s.sound().draft(), draft);

        // Cancelling after a refusal closes the editor without touching the draft either.
        editor->cancelButton()->click();
        QCOMPARE(s.sound().draft(), draft);
    }

    void theSettingsEditorShowsAFailedSave() {
        SoundRig s;
        // A file written under the name "Velto" takes the place where presets are stored, so
        // saving a preset fails.
        s.folder.write("Velto", std::string_view("not a folder"));
        s.rig.start();
        MappingView view(s.sound(), s.link());
        view.show();
        view.openSaveAs();
        view.saveAsDialog()->nameField()->setText("Lead");
        view.saveAsDialog()->saveButton()->click();
        test::settle();
        // The model records the failure, and the standalone view reports it in a message box of
        // its own.
        QVERIFY(s.sound().presetError());
        QVERIFY(view.findChild<QMessageBox*>());

        // Inside the Presets tab the tab shows it instead.
        MappingView inTab(s.sound(), s.link(), MappingView::PresetErrors::leftToPresetsTab);
        // Built with leftToPresetsTab, the view leaves the error to the Presets tab and opens no
        // message box.
        inTab.show();
        test::settle();
        QVERIFY(!inTab.findChild<QMessageBox*>());
    }
};

} // namespace veltoria

// QTEST_MAIN provides main() and the application object the widgets need; the .moc include builds
// the meta-object code for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(veltoria::MappingViewTest)
#include "mapping_view_test.moc"
