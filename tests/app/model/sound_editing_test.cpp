/*
 * Tests the sound-editing part of the app model, run by a rig against a fake instrument, with the
 * preset stores kept in a temporary folder. Most cases build a Presets fixture and start it with
 * or without a connection. They then drive SoundEditing through drafts, edit targets, saves,
 * imports and exports, and check the model's lists, its error text and the store files read back
 * with PresetStore. Two rigs on one folder stand for two windows sharing the stores. Each
 * data-driven case pairs a _data slot, which adds columns and rows, with the same-named slot that
 * fetches them.
 */
#include "kit/sound/preset_file.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/support/temporary_folder.h"

#include <QSignalSpy>
#include <QTest>

// Lets DeviceConfig be a QTest column type, as addColumn<DeviceConfig> and QFETCH require.
Q_DECLARE_METATYPE(veltoria::DeviceConfig)

namespace veltoria {

using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::FileInPlaceOfFolder;
using test::TemporaryFolder;
using EditTarget = SoundEditing::EditTarget;

namespace {

// Sets each listed parameter on a copy of config and returns it, so the caller's base is left
// alone. With no base given, the firmware defaults are used: with({{VeltoParam::baseNote, 61}}) is
// the defaults with only baseNote changed to 61.
DeviceConfig with(std::initializer_list<ParamValue> values,
                  DeviceConfig config = DeviceConfig::firmwareDefaults()) {
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    return config;
}

// Finds a built-in by a linear search of BuiltInPreset::all() and returns a reference into that
// list. An unknown id throws logic_error naming it, so a mistyped id ends the test instead of
// comparing against nothing.
const BuiltInPreset& stock(const std::string& id) {
    for (const BuiltInPreset& builtIn : BuiltInPreset::all()) {
        if (builtIn.id == id) {
            return builtIn;
        }
    }
    throw std::logic_error("no built-in " + id);
}

// The model over its own folder of preset stores, not yet connected.
struct Presets {
    // Declared before rig, so the rig is built after the folder and destroyed before it.
    TemporaryFolder folder;
    AppModelRig rig;

    // Only the base folder is set here, so nothing is read from the folder until start() or
    // startConnected() is called.
    explicit Presets(FakeVeltoInstrument::Setup setup = {}) : rig(std::move(setup)) {
        rig.baseFolder = folder.path();
    }
    SoundEditing& sound() { return rig.model->sound(); }
    void start() { rig.start(); }
    void startConnected() { rig.startConnected(); }
};

} // namespace

class SoundEditingTest : public QObject {
    Q_OBJECT

private slots:
    // The melody row saves a preset with the same sound as the built-in, so both match and the
    // built-in's name wins. In the "none" row, baseNote 62 on the instrument differs from the
    // saved 61, so nothing matches and the name is empty. The last two rows differ only in whether
    // the firmware has the page that holds mode.
    void theActivePresetIsTheFirstThatSoundsLikeTheInstrument_data() {
        QTest::addColumn<bool>("configPages");
        QTest::addColumn<DeviceConfig>("saved");
        QTest::addColumn<DeviceConfig>("instrument");
        QTest::addColumn<QString>("expected");
        const DeviceConfig melody = stock("tilt-melody").config;
        // Built-ins win over a saved preset with the same values.
        QTest::newRow("built-in before saved") << true << melody << melody << "Tilt melody";
        const DeviceConfig mine = with({{VeltoParam::baseNote, 61}});
        QTest::newRow("saved") << true << mine << mine << "Mine";
        QTest::newRow("none") << true << mine << with({{VeltoParam::baseNote, 62}}) << "";
        // Firmware without page 1 plays "Mine" whatever its mode says.
        const DeviceConfig tilted = with({{VeltoParam::mode, 1}}, mine);
        QTest::newRow("a page the firmware has counts") << true << mine << tilted << "";
        QTest::newRow("a page it lacks does not") << false << mine << tilted << "Mine";
    }
    void theActivePresetIsTheFirstThatSoundsLikeTheInstrument() {
        QFETCH(bool, configPages);
        QFETCH(DeviceConfig, saved);
        QFETCH(DeviceConfig, instrument);
        QFETCH(QString, expected);
        FakeVeltoInstrument::Setup setup;
        // Clearing both capability bits makes the fake instrument stand for firmware without the
        // later config pages.
        if (!configPages) {
            setup.capabilities &= ~(VeltoProtocol::capConfigPages | VeltoProtocol::capStrikes);
        }
        Presets p(setup);
        p.startConnected();
        // The preset is saved as "Mine", and the instrument is sent its sound through a draft.
        // value_or("") turns "no active preset" into the empty string that the rows expect.
        p.sound().duplicate(saved, "Mine");
        p.sound().setDraft(instrument);
        p.sound().applyDraft();
        p.rig.run(0.3);
        QCOMPARE(QString::fromStdString(p.sound().activePresetName().value_or("")), expected);
    }

    // Saving edits to the theremin makes its edited sound the one it is known by. In the second
    // step, the stock theremin sound matches neither the edited theremin nor any other preset, so
    // no name is active.
    void anEditedBuiltInIsKnownByItsEditedSound() {
        Presets p;
        p.startConnected();
        const DeviceConfig edited = with({{VeltoParam::channel, 5}}, stock("theremin").config);
        p.sound().choose(edited, EditTarget::builtIn("theremin"));
        p.sound().saveEdits();
        p.rig.run(0.3);
        QCOMPARE(p.sound().activePresetName(), std::optional<std::string>("Theremin"));
        p.sound().choose(stock("theremin").config, EditTarget::current());
        p.rig.run(0.3);
        QCOMPARE(p.sound().activePresetName(), std::nullopt);
    }

    void withoutAnInstrumentEveryPageOfTheDraftCounts() {
        // Only page 0 used to be compared, so the theremin, first in order, passed for the
        // touch strip's sound.
        Presets p;
        // Started without an instrument, the active name follows the draft. The default built-in's
        // sound must be named "Touch strip" and not a built-in earlier in the list.
        p.start();
        p.sound().setDraft(stock("default").config);
        QCOMPARE(p.sound().activePresetName(), std::optional<std::string>("Touch strip"));
    }

    // An old board playing its default sound was named "Theremin": compared on page 0 alone,
    // every built-in that differs only on later pages matched, and the theremin comes first.
    void aSoundBuiltInsShareOnTheKnownPagesIsTheDefaultSoundOrUnnamed_data() {
        // In both rows the instrument lacks the later pages, so every built-in equal to the
        // firmware defaults on page 0 matches. The name is given only when the defaults built-in
        // is among them.
        QTest::addColumn<bool>("defaultEdited");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the default sound is among them") << false << "Touch strip";
        QTest::newRow("none of them is the defaults") << true << "";
    }
    void aSoundBuiltInsShareOnTheKnownPagesIsTheDefaultSoundOrUnnamed() {
        QFETCH(bool, defaultEdited);
        QFETCH(QString, expected);
        FakeVeltoInstrument::Setup setup;
        setup.capabilities &= ~(VeltoProtocol::capConfigPages | VeltoProtocol::capStrikes);
        Presets p(setup);
        p.startConnected();
        if (defaultEdited) {
            // Still the defaults on page 0, so it matches with the others there.
            p.sound().setEditing(EditTarget::builtIn("default"));
            p.sound().setDraft(with({{VeltoParam::mode, 1}}));
            p.sound().saveEdits();
            p.sound().setEditing(EditTarget::current());
        }
        p.sound().setDraft(DeviceConfig::firmwareDefaults());
        p.sound().applyDraft();
        p.rig.run(0.3);
        QCOMPARE(QString::fromStdString(p.sound().activePresetName().value_or("")), expected);
    }

    // kind is stored as an int and cast back to EditTarget::Kind in the test. Only the built-in
    // and new-preset rows expect unsaved edits: minor bass's sound differs from the draft, which
    // is the default sound saved as "Mine". A new preset has no saved sound to match.
    void whatIsEditedHasANameASoundAndUnsavedEdits_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasSavedSound");
        QTest::addColumn<bool>("unsaved");
        using K = EditTarget::Kind;
        QTest::newRow("saved preset") << int(K::saved) << "Mine" << true << false;
        QTest::newRow("built-in") << int(K::builtIn) << "Minor bass" << true << true;
        QTest::newRow("current sound") << int(K::current) << "" << false << false;
        QTest::newRow("new preset") << int(K::newPreset) << "New preset" << false << true;
    }
    void whatIsEditedHasANameASoundAndUnsavedEdits() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, hasSavedSound);
        QFETCH(bool, unsaved);
        Presets p;
        p.start();
        p.sound().saveAsNew("Mine"); // now edits the saved preset "Mine", the default sound
        // The fixture starts with no presets, so front() is the one just saved.
        const std::string savedID = p.sound().presets().front().id.text();
        const auto target = EditTarget::Kind(kind);
        // Only the saved and built-in kinds take an id: the saved preset's id or "minor-bass". The
        // others get an empty string.
        p.sound().setEditing({target, target == EditTarget::Kind::saved     ? savedID
                                      : target == EditTarget::Kind::builtIn ? "minor-bass"
                                                                            : ""});
        QCOMPARE(QString::fromStdString(p.sound().editingName().value_or("")), name);
        QCOMPARE(p.sound().editingSavedConfig().has_value(), hasSavedSound);
        QCOMPARE(p.sound().hasUnsavedPresetEdits(), unsaved);
    }

    // After each save the unsaved flag clears, and a second save of the same built-in replaces the
    // first.
    void savingEditsTracksWhatIsSavedAndKeepsOneEditPerBuiltIn() {
        Presets p;
        p.start();
        p.sound().setEditing(EditTarget::builtIn("percussion"));
        p.sound().setDraft(with({{VeltoParam::percussionNote, 40}}, stock("percussion").config));
        QVERIFY(p.sound().hasUnsavedPresetEdits());
        p.sound().saveEdits();
        QVERIFY(!p.sound().hasUnsavedPresetEdits());
        p.sound().setDraft(with({{VeltoParam::percussionNote, 41}}, p.sound().draft()));
        QVERIFY(p.sound().hasUnsavedPresetEdits());
        p.sound().saveEdits();

        // One stored edit, with the latest sound, in the file too.
        PresetStore stored(PresetStore::builtInEditsFile(p.folder.path()));
        QCOMPARE(stored.presets().size(), std::size_t(1));
        // A built-in's stored edit is named by the built-in's id, not by its display name.
        QCOMPARE(stored.presets().front().name, std::string("percussion"));
        QCOMPARE(stored.presets().front().config[VeltoParam::percussionNote], 41);
        QCOMPARE(p.sound().builtInEdits().at("percussion"), stored.presets().front().config);
        // Built-in edits live in their own store file, so the list of saved presets stays empty.
        QVERIFY(p.sound().presets().empty());
    }

    // Saving edits to a deleted preset neither recreates it nor sets an error. The target keeps
    // the deleted id, but it has no name since no preset carries that id.
    void savingEditsOfADeletedPresetDoesNothing() {
        Presets p;
        p.start();
        p.sound().saveAsNew("Gone soon");
        const Uuid id = p.sound().presets().front().id;
        p.sound().deletePreset(id);
        p.sound().setDraft(with({{VeltoParam::channel, 2}}));
        p.sound().saveEdits();
        QVERIFY(p.sound().presets().empty());
        QCOMPARE(p.sound().editing(), EditTarget::saved(id)); // the target stays
        QCOMPARE(p.sound().editingName(), std::nullopt);
        QVERIFY(!p.sound().presetError());
    }

    void saveAsNewTrimsTheNameOrDoesNothing_data() {
        // Leading and trailing blanks, tabs and line breaks are trimmed, and inner ones are kept.
        // A name that trims to nothing saves nothing and leaves the target on newPreset.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: nothing is saved
        QTest::newRow("blanks and a line break") << " \tLead\n "
                                                 << "Lead";
        QTest::newRow("inner blanks stay") << "Soft  pad"
                                           << "Soft  pad";
        QTest::newRow("blanks only") << " \n\t "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void saveAsNewTrimsTheNameOrDoesNothing() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Presets p;
        p.start();
        p.sound().setEditing(EditTarget::newPreset());
        p.sound().saveAsNew(typed.toStdString());
        if (stored.isEmpty()) {
            QVERIFY(p.sound().presets().empty());
            QCOMPARE(p.sound().editing(), EditTarget::newPreset());
            return;
        }
        QCOMPARE(p.sound().presets().size(), std::size_t(1));
        const Preset& preset = p.sound().presets().front();
        QCOMPARE(QString::fromStdString(preset.name), stored);
        // A successful save moves the target to the new preset, whose sound then equals the draft.
        QCOMPARE(p.sound().editing(), EditTarget::saved(preset.id));
        QVERIFY(!p.sound().hasUnsavedPresetEdits());
    }

    // Unlike saveAsNew, duplicate keeps the name untrimmed and allows the same name twice. Each
    // copy gets its own id. Deleting the preset being edited leaves the target as it was, and the
    // store file then holds exactly the list shown.
    void duplicateAndDeleteChangeOnlyTheList() {
        Presets p;
        p.start();
        const DeviceConfig sound = with({{VeltoParam::scale, 1}});
        p.sound().duplicate(sound, " Lead copy ");
        p.sound().duplicate(sound, " Lead copy ");
        QCOMPARE(p.sound().presets().size(), std::size_t(2));
        const Preset first = p.sound().presets()[0];
        const Preset second = p.sound().presets()[1];
        QCOMPARE(first.name, std::string(" Lead copy ")); // kept as given
        QVERIFY(first.id != second.id);
        QCOMPARE(second.config, sound);

        p.sound().setEditing(EditTarget::saved(first.id));
        p.sound().deletePreset(first.id);
        QCOMPARE(p.sound().presets(), std::vector<Preset>{second});
        QCOMPARE(p.sound().editing(), EditTarget::saved(first.id));
        QCOMPARE(PresetStore(PresetStore::savedPresetsFile(p.folder.path())).presets(),
                 p.sound().presets());
    }

    // The duplicate fails, so the list stays empty. The error names the Velto path, and changed is
    // emitted exactly once for the failure. A later save of a built-in edit fails the same way and
    // stores no edit.
    void aStoreThatCannotBeWrittenReportsAndKeepsTheListShown() {
        Presets p;
        // A regular file where the "Velto" folder should be: nothing can be written below it.
        p.folder.write("Velto", std::string_view("not a folder"));
        p.start();
        QSignalSpy changed(&p.sound(), &SoundEditing::changed);
        p.sound().duplicate(DeviceConfig(), "Lead");
        QVERIFY(p.sound().presets().empty());
        QVERIFY(p.sound().presetError());
        QVERIFY2(p.sound().presetError()->find("Velto") != std::string::npos,
                 p.sound().presetError()->c_str());
        QCOMPARE(changed.count(), 1);

        p.sound().setPresetError(std::nullopt);
        p.sound().setEditing(EditTarget::builtIn("flick-gestures"));
        p.sound().saveEdits();
        QVERIFY(p.sound().presetError());
        QVERIFY(p.sound().builtInEdits().empty());
    }

    // A change whose write failed stayed in the store and reached the file with the next save:
    // an import tried again after "Nothing was imported" was stored twice, a failed delete and
    // a failed edit of a built-in happened after all.
    void aChangeThatFailedIsNotWrittenWithTheNextOne() {
        // The file holds a preset whose id is imported only after the block below, so a failed
        // import that was kept would show up as a second "Lead".
        Presets p;
        const Preset lead{Uuid::random(), "Lead", with({{VeltoParam::mode, 1}})};
        p.folder.write("lead.velto.json", *lead.jsonData());
        p.start();
        p.sound().saveAsNew("Kept");
        const Uuid kept = p.sound().presets().front().id;
        {
            // Every write inside these braces fails, as the error and unsaved-edit checks show;
            // once blocked goes out of scope at the closing brace, writes succeed again.
            const FileInPlaceOfFolder blocked(p.folder / "Velto");
            QVERIFY(!p.sound().importPreset(p.folder / "lead.velto.json"));
            QVERIFY(p.sound().presetError()->starts_with(
                "Nothing was imported from “lead.velto.json”."));
            p.sound().deletePreset(kept);
            p.sound().setEditing(EditTarget::builtIn("drum-strikes"));
            p.sound().saveEdits();
            QVERIFY(p.sound().hasUnsavedPresetEdits());
        }
        p.sound().setPresetError(std::nullopt);
        // The import succeeds once writes work again. The checks below prove that the failed
        // import, the failed delete of "Kept" and the failed drum-strikes edit were dropped, not
        // written along with this change.
        QVERIFY(p.sound().importPreset(p.folder / "lead.velto.json"));
        p.sound().setEditing(EditTarget::builtIn("theremin"));
        p.sound().saveEdits();

        QVERIFY(!p.sound().presetError());
        QCOMPARE(p.sound().presets().size(), std::size_t(2));
        QCOMPARE(p.sound().presets()[0].id, kept);
        QCOMPARE(p.sound().presets()[1].name, std::string("Lead"));
        QCOMPARE(PresetStore(PresetStore::savedPresetsFile(p.folder.path())).presets(),
                 p.sound().presets());
        QCOMPARE(p.sound().builtInEdits().size(), std::size_t(1));
        QCOMPARE(p.sound().builtInEdits().count("theremin"), std::size_t(1));
        QCOMPARE(PresetStore(PresetStore::builtInEditsFile(p.folder.path())).presets().size(),
                 std::size_t(1));
    }

    // After a failed save the window kept showing its older list, while its store had read what
    // another window saved meanwhile.
    void aFailedSaveShowsWhatTheOtherWindowSaved() {
        // Two rigs sharing one base folder stand for two windows. Each is started before either
        // saves, so each loaded an empty store.
        TemporaryFolder folder;
        AppModelRig first;
        AppModelRig second;
        for (AppModelRig* rig : {&first, &second}) {
            rig->baseFolder = folder.path();
            rig->start();
        }
        second.model->sound().saveAsNew("Pad");
        SoundEditing& a = first.model->sound();
        // The name has a byte that cannot be written as JSON text, so the save fails. The window
        // must then show the list now in the file, including "Pad" from the other window.
        a.duplicate(DeviceConfig(), "bad \xFF name"); // cannot be written as JSON text
        QVERIFY(a.presetError());
        QCOMPARE(a.presets(), second.model->sound().presets());
    }

    // Where the lock file could not be opened, presets were saved unguarded without a word.
    void aLockFileThatCannotBeOpenedIsReportedOnce() {
        Presets p;
        // A directory at the lock file's path cannot be opened as the lock. The save still goes
        // through, with an error that says so and names that path.
        std::filesystem::create_directories(p.folder / "Velto/.presets.json.lock");
        p.start();
        p.sound().saveAsNew("First");
        QCOMPARE(p.sound().presets().size(), std::size_t(1));
        const std::string error = p.sound().presetError().value_or("");
        QVERIFY2(error.starts_with("Your changes are saved in \"presets.json\", but two "
                                   "Veltoria windows saving at the same time could overwrite"),
                 error.c_str());
        QVERIFY2(error.ends_with("the lock file \"" +
                                 (p.folder / "Velto/.presets.json.lock").string() +
                                 "\", which could not be opened: Is a directory."),
                 error.c_str());
        p.sound().setPresetError(std::nullopt);
        // With the error cleared, a second save reports nothing again.
        p.sound().saveAsNew("Second");
        QCOMPARE(p.sound().presets().size(), std::size_t(2));
        QVERIFY(!p.sound().presetError());
    }

    // In every row, restoring removes the built-in's edit from the model and from its store file.
    // The draft goes back to the stock sound only when that built-in is the one being edited;
    // otherwise the draft keeps the changed sound.
    void restoringABuiltInDropsItsEditsAndResetsItsDraft_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("editing");
        QTest::newRow("edited, being edited") << true << true;
        QTest::newRow("edited, not being edited") << true << false;
        QTest::newRow("never edited, being edited") << false << true;
    }
    void restoringABuiltInDropsItsEditsAndResetsItsDraft() {
        QFETCH(bool, edited);
        QFETCH(bool, editing);
        Presets p;
        p.start();
        const DeviceConfig changed = with({{VeltoParam::channel, 9}}, stock("drum-strikes").config);
        p.sound().setEditing(EditTarget::builtIn("drum-strikes"));
        p.sound().setDraft(changed);
        if (edited) {
            p.sound().saveEdits();
        }
        if (!editing) {
            p.sound().setEditing(EditTarget::current());
        }
        p.sound().restoreBuiltIn("drum-strikes");
        QVERIFY(p.sound().builtInEdits().empty());
        QVERIFY(PresetStore(PresetStore::builtInEditsFile(p.folder.path())).presets().empty());
        QCOMPARE(p.sound().draft(), editing ? stock("drum-strikes").config : changed);
    }

    void importAddsAPresetWithAFreshIdOrSaysWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error"); // empty: imported
        // A file of exactly PresetFile::maxBytes bytes imports, and one byte more is refused. The
        // other rows cover valid JSON that is not a preset file, and a directory given as the
        // path.
        QTest::newRow("preset") << "lead.velto.json"
                                << "";
        QTest::newRow("65,535 bytes") << "largest.json"
                                      << "";
        QTest::newRow("65,536 bytes")
            << "too-large.json"
            << "Nothing was imported from “too-large.json”. The file is larger than 64 KB, too "
               "large for a preset.";
        QTest::newRow("not a preset")
            << "notes.json"
            << "Nothing was imported from “notes.json”. Not a Veltoria preset file.";
        QTest::newRow("folder")
            << "folder.json"
            << "Nothing was imported from “folder.json”. It is not a regular file.";
    }
    void importAddsAPresetWithAFreshIdOrSaysWhy() {
        QFETCH(QString, file);
        QFETCH(QString, error);
        Presets p;
        const Preset lead{Uuid::random(), "Lead", with({{VeltoParam::mode, 1}})};
        const std::string text = *lead.jsonData();
        p.folder.write("files/lead.velto.json", text);
        // Trailing spaces keep the JSON valid while padding it to the exact size. text.size() must
        // not exceed maxBytes, or the unsigned subtraction wraps.
        p.folder.write("files/largest.json",
                       text + std::string(PresetFile::maxBytes - text.size(), ' '));
        p.folder.write("files/too-large.json",
                       text + std::string(PresetFile::maxBytes + 1 - text.size(), ' '));
        p.folder.write("files/notes.json", std::string_view(R"({"format": "notes"})"));
        std::filesystem::create_directory(p.folder / "files/folder.json");
        p.start();

        const auto path = p.folder / "files" / file.toStdString();
        // On success importPreset returns the new preset's id. On failure it returns nothing, sets
        // presetError and leaves the list empty.
        const std::optional<Uuid> imported = p.sound().importPreset(path);
        if (!error.isEmpty()) {
            QCOMPARE(QString::fromStdString(p.sound().presetError().value_or("")), error);
            QVERIFY(p.sound().presets().empty());
            QVERIFY(!imported);
            return;
        }
        QVERIFY(!p.sound().presetError());
        QCOMPARE(imported, std::optional(p.sound().presets().front().id));
        // Importing twice gives two presets, neither with the id in the file.
        p.sound().importPreset(path);
        const std::vector<Preset>& presets = p.sound().presets();
        QCOMPARE(presets.size(), std::size_t(2));
        QCOMPARE(presets[0].config, lead.config);
        QCOMPARE(presets[0].name, std::string("Lead"));
        // Each import gets a fresh id, so the file's own id never reaches the list.
        QVERIFY(presets[0].id != lead.id && presets[1].id != lead.id);
        QVERIFY(presets[0].id != presets[1].id);
    }

    void exportWritesThePresetFileOrSaysWhy() {
        Presets p;
        p.start();
        // The exported file must read back equal to the preset, id included.
        const Preset lead{Uuid::random(), "Lead", with({{VeltoParam::mode, 2}})};
        const auto file = p.folder / "lead.velto.json";
        p.sound().exportPreset(lead, file);
        QVERIFY(!p.sound().presetError());
        QCOMPARE(*PresetFile::read(file), lead);

        // A regular file named "blocker" cannot have a file below it, so the second export fails
        // and sets an error.
        p.folder.write("blocker", std::string_view("x"));
        p.sound().exportPreset(lead, p.folder / "blocker" / "lead.velto.json");
        QVERIFY(p.sound().presetError());
    }

    void aNewPresetStartsFromUnsentEditsOrFromTheInstrument_data() {
        QTest::addColumn<bool>("unsentEdit");
        QTest::newRow("unsent edit kept") << true;
        QTest::newRow("instrument's sound") << false;
    }
    void aNewPresetStartsFromUnsentEditsOrFromTheInstrument() {
        QFETCH(bool, unsentEdit);
        Presets p;
        // With liveApply off, the draft set below is not sent. The instrument's acknowledged
        // config therefore stays different from the draft.
        p.rig.settings.setBool("liveApply", false);
        p.startConnected();
        const DeviceConfig confirmed = *p.rig.model->link().session().acknowledged();
        const DeviceConfig edit = with({{VeltoParam::velocityMin, 90}}, confirmed);
        if (unsentEdit) {
            p.sound().setDraft(edit);
        }
        // newPreset keeps a draft that differs from the confirmed sound, and otherwise starts from
        // the confirmed sound. In both cases the new preset has unsaved edits.
        p.sound().newPreset();
        QCOMPARE(p.sound().editing(), EditTarget::newPreset());
        QCOMPARE(p.sound().draft(), unsentEdit ? edit : confirmed);
        QVERIFY(p.sound().hasUnsavedPresetEdits());
    }

    void choosingASoundSendsItOnlyWhenConnected_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }
    void choosingASoundSendsItOnlyWhenConnected() {
        QFETCH(bool, connected);
        Presets p;
        connected ? p.startConnected() : p.start();
        p.sound().choose(stock("theremin").config, EditTarget::builtIn("theremin"));
        QCOMPARE(p.sound().draft(), stock("theremin").config);
        QCOMPARE(p.sound().editing(), EditTarget::builtIn("theremin"));
        // Choosing sets the draft and the target either way, but only a connected model sends
        // setConfig. Only then does the fake device end up with the theremin sound.
        QCOMPARE(p.rig.count(MessageType::setConfig) > 0, connected);
        p.rig.run(0.3);
        QCOMPARE(p.rig.device.settings() == stock("theremin").config, connected);
    }

    void presetsOutliveTheRun() {
        TemporaryFolder folder;
        {
            AppModelRig rig;
            rig.baseFolder = folder.path();
            rig.start();
            rig.model->sound().saveAsNew("Kept");
            rig.model->sound().setEditing(EditTarget::builtIn("flick-gestures"));
            rig.model->sound().saveEdits();
        }
        AppModelRig rig;
        rig.baseFolder = folder.path();
        rig.start();
        QCOMPARE(rig.model->sound().presets().size(), std::size_t(1));
        QCOMPARE(rig.model->sound().presets().front().name, std::string("Kept"));
        QCOMPARE(rig.model->sound().builtInEdits().size(), std::size_t(1));
    }

    // A second window rewrote the stores from the lists it had loaded at start-up, so
    // whichever window saved last dropped what the other had saved.
    void twoWindowsKeepEachOthersPresetsAndEdits() {
        TemporaryFolder folder;
        AppModelRig first;
        AppModelRig second;
        for (AppModelRig* rig : {&first, &second}) {
            rig->baseFolder = folder.path();
            rig->start();
        }
        SoundEditing& a = first.model->sound();
        SoundEditing& b = second.model->sound();
        const Preset lead{Uuid::random(), "Lead", with({{VeltoParam::mode, 1}})};
        folder.write("lead.velto.json", *lead.jsonData());
        a.importPreset(folder / "lead.velto.json");
        b.saveAsNew("Pad");
        // b's save must keep the preset a imported after b loaded, so b's list shows "Lead" before
        // its own "Pad".
        QCOMPARE(b.presets().size(), std::size_t(2)); // the view shows both
        QCOMPARE(b.presets()[0].name, std::string("Lead"));
        QCOMPARE(b.presets()[1].name, std::string("Pad"));

        a.setEditing(EditTarget::builtIn("flick-gestures"));
        a.setDraft(with({{VeltoParam::channel, 3}}, stock("flick-gestures").config));
        a.saveEdits();
        b.setEditing(EditTarget::builtIn("theremin"));
        b.saveEdits();
        // b sees both edits, a's flick gestures and its own theremin, and its later flick edit
        // replaces a's.
        QCOMPARE(b.builtInEdits().size(), std::size_t(2));
        // One edit per built-in, also when another window stored it.
        b.setEditing(EditTarget::builtIn("flick-gestures"));
        b.setDraft(with({{VeltoParam::channel, 4}}, stock("flick-gestures").config));
        b.saveEdits();
        // a restores the theremin edit it never loaded. Its list then holds only the
        // flick-gestures edit that b stored, with channel 4.
        a.restoreBuiltIn("theremin"); // stored by the other window after this one loaded
        QCOMPARE(a.builtInEdits().size(), std::size_t(1));
        QCOMPARE(a.builtInEdits().at("flick-gestures")[VeltoParam::channel], 4);

        const PresetStore edits(PresetStore::builtInEditsFile(folder.path()));
        QCOMPARE(edits.presets().size(), std::size_t(1));
        QCOMPARE(PresetStore(PresetStore::savedPresetsFile(folder.path())).presets(), b.presets());
        QVERIFY(!a.presetError() && !b.presetError());
    }

    void anUnreadableStoreIsSetAsideWithANotice() {
        Presets p;
        // presets.json holds text that is not JSON. Loading it shows an empty list and no error
        // yet.
        p.folder.write("Velto/presets.json", std::string_view("{ not json"));
        p.start();
        QVERIFY(p.sound().presets().empty());
        QVERIFY(!p.sound().presetError());
        // The first save sets the unreadable file aside as presets.unreadable.json, writes the new
        // store, and reports where the old file went.
        p.sound().saveAsNew("First");
        QCOMPARE(p.sound().presets().size(), std::size_t(1));
        QVERIFY(p.sound().presetError());
        QVERIFY2(p.sound().presetError()->find("presets.unreadable.json") != std::string::npos,
                 p.sound().presetError()->c_str());
        QVERIFY(std::filesystem::exists(p.folder / "Velto/presets.unreadable.json"));
    }
};

} // namespace veltoria

// QTEST_MAIN provides main(). Including the .moc file is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(veltoria::SoundEditingTest)
#include "sound_editing_test.moc"
