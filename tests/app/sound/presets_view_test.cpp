/*
 * Tests the Presets tab by building it over a fresh sound model with a fake file dialog, then
 * driving it through cards, menus, the editor, export, import and alerts. Each test opens a `Tab`:
 * a `SoundRig` with its own preset folder and fake instrument, the fake dialogs, and the view.
 * Data-driven tests pair a `_data` slot that fills rows with a slot that reads them through
 * `QFETCH`. Model changes reach the cards only after `test::settle()` or event processing, so
 * assertions about cards come after one of those.
 */
#include "app/look/icon_label.h"
#include "app/platform/file_dialogs.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "kit/sound/preset_file.h"
#include "tests/app/sound/sound_rig.h"
#include "tests/app/support/fake_file_dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace veltoria {

using test::FakeFileDialogs;
using test::SoundRig;
using test::stockSound;
using test::withValues;
using EditTarget = SoundEditing::EditTarget;
using MessageType = VeltoProtocol::MessageType;

namespace {

// The Presets tab over the model, on screen.
struct Tab {
    // Built first from the setup, so the model and link exist before the view is made over them.
    SoundRig s;
    // Stands in for the platform dialogs. A request waits in `pending()` until the test calls
    // `answer`, with a path or with `std::nullopt` for a cancel.
    FakeFileDialogs files;
    // Declared last, so it is destroyed first, before the dialogs and the model it holds
    // references to.
    std::unique_ptr<PresetsView> view;

    // A default setup gives a fully featured instrument. The firmware and board tests pass a
    // reduced one.
    explicit Tab(test::FakeVeltoInstrument::Setup setup = {}) : s(std::move(setup)) {}

    // Every test starts the rig before calling this, so the view is built over a model that is
    // already started or connected.
    void open() {
        view = std::make_unique<PresetsView>(s.sound(), s.model().appInstrument(), s.link(), files);
        view->show();
    }
    SoundEditing& sound() { return s.sound(); }
};

// Reads the entry texts in order, then deletes the menu. Callers must not touch the menu
// afterwards, and each call needs a newly made one.
QStringList menuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << action->text();
    }
    // The view's menu getters hand over a menu that the caller owns, so it is freed here.
    delete menu;
    return entries;
}

// Triggers every action whose text matches, then frees the menu. An entry that isn't there
// triggers nothing and fails nothing, so the test's later assertions catch the miss.
void trigger(QMenu* menu, const QString& entry) {
    for (QAction* action : menu->actions()) {
        if (action->text() == entry) {
            action->trigger();
        }
    }
    delete menu;
}

// Turns the file's bytes into a string for `Preset::decode`.
std::string written(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = test::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Qt Test runs each private slot as a test. A slot named `X_data` supplies the rows for slot `X`.
class PresetsViewTest : public QObject {
    Q_OBJECT

private slots:
    void theStatusLineSaysWhatChoosingDoes_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::newRow("connected") << true << "Choosing a preset sends it to Veltoria right away.";
        QTest::newRow("not connected")
            << false
            << "Not connected: choosing a preset loads it into the editor. Connect on the Home "
               "tab to play it.";
    }
    // The status line depends only on whether the rig started connected, so the two rows differ in
    // that alone.
    void theStatusLineSaysWhatChoosingDoes() {
        QFETCH(bool, connected);
        QFETCH(QString, text);
        Tab t;
        // The ternary is used only for its side effect: `startConnected()` brings up the fake
        // instrument, while `start()` leaves it unplugged.
        connected ? t.s.rig.startConnected() : t.s.rig.start();
        t.open();
        QCOMPARE(t.view->statusLine()->text(), text);
    }

    void choosingACardLoadsItAndPlaysItWhenConnected_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }
    void choosingACardLoadsItAndPlaysItWhenConnected() {
        QFETCH(bool, connected);
        Tab t;
        connected ? t.s.rig.startConnected() : t.s.rig.start();
        // Starts from the new-preset target, so the test can show that choosing a card switches
        // editing back to the current sound.
        t.sound().setEditing(EditTarget::newPreset());
        t.open();
        t.view->builtInCard("tilt-scale")->click();
        QCOMPARE(t.sound().draft(), stockSound("tilt-scale").config);
        QCOMPARE(t.sound().editing(), EditTarget::current());
        // Exactly one `setConfig` goes out when connected. Without a connection the card only
        // loads into the editor.
        QCOMPARE(t.s.rig.count(MessageType::setConfig), connected ? 1 : 0);
        QVERIFY(!t.view->editor());
        // The active state and checkmark are checked only after the rig has run for a while.
        // Before that they need not show yet.
        t.s.rig.run(0.3);
        QCOMPARE(t.view->builtInCard("tilt-scale")->face().isActive, true);
        QCOMPARE(t.view->builtInCard("tilt-scale")->checkmark()->isVisibleTo(t.view.get()), true);
    }

    void editOpensTheEditorOnTheCardAndBackLeavesIt() {
        Tab t;
        t.s.rig.start();
        // A saved preset with channel 6 lets the test show that the editor loads that preset's own
        // values.
        t.sound().duplicate(withValues(DeviceConfig(), {{VeltoParam::channel, 6}}), "Mine");
        t.open();
        PresetCard* card = t.view->savedCards().front();
        card->editButton()->click();
        QVERIFY(t.view->editor());
        // The target is the saved preset's id, not the current sound.
        QCOMPARE(t.sound().editing(), EditTarget::saved(t.sound().presets().front().id));
        QCOMPARE(t.sound().draft()[VeltoParam::channel], 6);
        QCOMPARE(t.view->title(), QStringLiteral("Mine"));
        QVERIFY(t.view->backButton()->isVisible());

        // Back closes the editor and restores the tab title, and the back button hides again.
        t.view->backButton()->click();
        QVERIFY(!t.view->editor());
        QCOMPARE(t.view->title(), QStringLiteral("Presets"));
        QVERIFY(!t.view->backButton()->isVisible());
    }

    void newPresetStartsFromTheInstrumentAndOpensTheEditor() {
        Tab t;
        // With live apply off, a draft edit is not sent. That makes the kept `baseNote` of 70 a
        // local, unsent change.
        t.s.rig.settings.setBool("liveApply", false);
        t.s.rig.startConnected();
        t.open();
        t.sound().setDraft(withValues(t.sound().draft(), {{VeltoParam::baseNote, 70}}));
        t.view->newPresetButton()->click();
        QCOMPARE(t.sound().editing(), EditTarget::newPreset());
        QCOMPARE(t.sound().draft()[VeltoParam::baseNote], 70); // the unsent edit stays
        QVERIFY(t.view->editor());
        QCOMPARE(t.view->title(), QStringLiteral("New preset"));
    }

    // Adds two identical "Glide" presets with mode 2. Duplicate names are kept as separate cards.
    void savedPresetsAppearAsCardsAfterTheEmptyText() {
        Tab t;
        t.s.rig.start();
        t.open();
        // With no saved presets the empty text shows and no saved cards exist.
        QVERIFY(t.view->emptyText()->isVisible());
        QVERIFY(t.view->savedCards().empty());
        t.sound().duplicate(withValues(DeviceConfig(), {{VeltoParam::mode, 2}}), "Glide");
        t.sound().duplicate(withValues(DeviceConfig(), {{VeltoParam::mode, 2}}), "Glide");
        // The view rebuilds its cards from model changes asynchronously, so it settles before the
        // empty text and cards are read.
        test::settle();
        QVERIFY(!t.view->emptyText()->isVisible());
        QCOMPARE(t.view->savedCards().size(), std::size_t(2));
        const PresetCard::Face& face = t.view->savedCards().front()->face();
        QCOMPARE(face.name, QStringLiteral("Glide"));
        // The symbol and summary are derived from the preset's values, here mode 2 on default
        // settings.
        QCOMPARE(face.symbol, QStringLiteral("waveform"));
        QCOMPARE(face.summary,
                 QStringLiteral("Tilt forward + roll · Rotation speed (any axis) · Pitch forward"));
        // Both carry the active name, so both are marked.
        t.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::mode, 2}}));
        test::settle();
        for (PresetCard* card : t.view->savedCards()) {
            QVERIFY(card->face().isActive);
        }
    }

    void myPresetsHaveTheBuiltInCardsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("saved");
        QTest::newRow("two columns, one preset") << 600 << 1;
        QTest::newRow("three columns, one preset") << 980 << 1;
        QTest::newRow("three columns, two presets") << 980 << 2;
        QTest::newRow("three columns, four presets") << 980 << 4;
        QTest::newRow("a wide window, two presets") << 1500 << 2;
    }
    // Compares each saved card's width with a built-in card's at several window widths and preset
    // counts. Rows of one, two and four presets leave some rows partly filled.
    void myPresetsHaveTheBuiltInCardsWidth() {
        QFETCH(int, width);
        QFETCH(int, saved);
        Tab t;
        t.s.rig.start();
        for (int i = 0; i < saved; ++i) {
            t.sound().duplicate(DeviceConfig(), "Mine " + std::to_string(i));
        }
        t.open();
        t.view->resize(width, 720);
        // Widths are valid only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(t.view.get()));
        // Several passes let the resize and later relayouts finish before widths are read.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }
        const int builtIn = t.view->builtInCard("tilt-scale")->width();
        // A row that the cards did not fill used to share its width among the cards alone.
        for (PresetCard* card : t.view->savedCards()) {
            QCOMPARE(card->width(), builtIn);
        }
    }

    void anEditedBuiltInIsBadgedAndRestoredAfterConfirmation() {
        Tab t;
        t.s.rig.start();
        t.open();
        // "theremin" starts unedited: no badge, and its menu has no restore entry.
        PresetCard* card = t.view->builtInCard("theremin");
        QVERIFY(!card->face().badge);
        QCOMPARE(menuEntries(t.view->builtInMenu("theremin")),
                 (QStringList{"Edit…", "Duplicate as my preset", "Export…"}));

        // Saves an edit to the built-in itself: editing target is the built-in, and the draft
        // changes channel to 2.
        t.sound().setEditing(EditTarget::builtIn("theremin"));
        t.sound().setDraft(withValues(stockSound("theremin").config, {{VeltoParam::channel, 2}}));
        t.sound().saveEdits();
        test::settle();
        // The badge appears only after settling.
        QCOMPARE(card->face().badge, std::optional(QStringLiteral("Edited")));
        QCOMPARE(menuEntries(t.view->builtInMenu("theremin")),
                 (QStringList{"Edit…", "Duplicate as my preset", "Export…", "Restore original…"}));

        // Dismissing the question restores nothing.
        trigger(t.view->builtInMenu("theremin"), "Restore original…");
        QVERIFY(t.view->restoreConfirmation());
        // The question used to stand only in the title, which attached dialogs often hide.
        QCOMPARE(t.view->restoreConfirmation()->text(),
                 QStringLiteral("Restore the original Theremin?"));
        QCOMPARE(t.view->restoreConfirmation()->informativeText(),
                 QStringLiteral("Your changes to this built-in preset are discarded."));
        QCOMPARE(t.view->restoreConfirmation()->windowTitle(),
                 QStringLiteral("Restore the original Theremin?"));
        // Rejecting is the dismissal. The single built-in edit is still stored.
        t.view->restoreConfirmation()->reject();
        QCOMPARE(t.sound().builtInEdits().size(), std::size_t(1));

        trigger(t.view->builtInMenu("theremin"), "Restore original…");
        // Finds the confirm button by its text, because the dialog's standard buttons carry other
        // labels.
        for (QAbstractButton* button : t.view->restoreConfirmation()->buttons()) {
            if (button->text() == "Restore original") {
                button->click();
            }
        }
        QVERIFY(t.sound().builtInEdits().empty());
        // Restoring also resets the draft to the stock values, since the built-in was the one
        // being edited.
        QCOMPARE(t.sound().draft(), stockSound("theremin").config);
        test::settle();
        QVERIFY(!card->face().badge);
    }

    void duplicateAndDeleteWorkFromTheMenus() {
        Tab t;
        t.s.rig.start();
        t.open();
        // A duplicated built-in takes the built-in's name plus " copy", here giving "Tap drum
        // copy".
        trigger(t.view->builtInMenu("percussion"), "Duplicate as my preset");
        QCOMPARE(t.sound().presets().size(), std::size_t(1));
        const Preset copy = t.sound().presets().front();
        QCOMPARE(copy.name, std::string("Tap drum copy"));
        QCOMPARE(copy.config, stockSound("percussion").config);

        // Duplicating a saved preset appends " copy" again and gives the new preset an id of its
        // own.
        trigger(t.view->savedMenu(copy.id), "Duplicate");
        QCOMPARE(t.sound().presets().size(), std::size_t(2));
        QCOMPARE(t.sound().presets()[1].name, std::string("Tap drum copy copy"));
        QVERIFY(t.sound().presets()[1].id != copy.id);

        // Saved presets' menus have "Delete" where built-ins have the restore entry.
        QCOMPARE(menuEntries(t.view->savedMenu(copy.id)),
                 (QStringList{"Edit…", "Duplicate", "Export…", "Delete"}));
        // Deletes the first copy by id, leaving only the second. Its card goes away after
        // settling.
        trigger(t.view->savedMenu(copy.id), "Delete");
        QCOMPARE(t.sound().presets().size(), std::size_t(1));
        test::settle();
        QCOMPARE(t.view->savedCards().size(), std::size_t(1));
    }

    void exportOffersTheNameAndWritesTheFile_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("built-in, with an id of its own") << true;
        QTest::newRow("saved preset, with its id") << false;
    }
    void exportOffersTheNameAndWritesTheFile() {
        QFETCH(bool, builtIn);
        Tab t;
        t.s.rig.start();
        // The name begins with a path part so the test can show that the offered file name drops
        // it.
        t.sound().duplicate(DeviceConfig(), "../Night set");
        const Preset saved = t.sound().presets().front();
        t.open();
        trigger(builtIn ? t.view->builtInMenu("tilt-melody") : t.view->savedMenu(saved.id),
                "Export…");
        // Export asks for exactly one save-file dialog and offers the preset's name plus
        // `.velto.json`.
        QCOMPARE(t.files.pending().size(), std::size_t(1));
        QCOMPARE(t.files.pending().front().kind, FakeFileDialogs::Kind::saveFile);
        QCOMPARE(t.files.pending().front().request.suggestedName,
                 builtIn ? QStringLiteral("Tilt melody.velto.json")
                         : QStringLiteral("Night set.velto.json"));
        const auto file = t.s.folder / "export.velto.json";
        // Answering the dialog writes the file synchronously, so it can be read back at once.
        t.files.answer(QString::fromStdString(file.string()));
        const Result<Preset> exported = Preset::decode(written(file));
        QVERIFY(exported);
        if (builtIn) {
            QCOMPARE(exported->name, std::string("Tilt melody"));
            QCOMPARE(exported->config, stockSound("tilt-melody").config);
            // A built-in export carries the built-in's name and stock values under an id different
            // from the saved preset's.
            QVERIFY(exported->id != saved.id);
        } else {
            // A saved preset round-trips unchanged, id included.
            QCOMPARE(*exported, saved);
        }
    }

    // The file dialog read the quotes of `My "best" sound.velto.json` as separating file names
    // and saved a file named `best`, without the extension, which its filter then hid.
    void aQuotedNameExportsThroughTheFileDialogAsOneFileWithTheExtension() {
        // Makes the dialog a Qt widget that can be found as a child of the view and driven from
        // the test.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); // Qt's own dialog
        SoundRig s;
        s.rig.start();
        s.sound().duplicate(DeviceConfig(), "My \"best\" sound");
        const Preset saved = s.sound().presets().front();
        // The real dialogs, not the fake, since the fault lay in the dialog's own parsing of the
        // name.
        QtFileDialogs files;
        PresetsView view(s.sound(), s.model().appInstrument(), s.link(), files);
        view.show();
        trigger(view.savedMenu(saved.id), "Export…");
        auto* dialog = view.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        const QTemporaryDir folder;
        // A temporary folder isolates the export, so the listing below holds only the new file.
        dialog->setDirectory(folder.path());
        const QString offered = QString::fromStdString(PresetFile::fileName(saved.name));
        // `fileNameEdit` is the object name of the non-native dialog's name field. It must hold
        // the exact offered name, quotes and all.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), offered);
        static_cast<QDialog*>(dialog)->accept(); // as Save with the offered name
        // Exactly one file with the offered name proves that the quotes did not split the name and
        // that the extension stayed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{offered});
        QVERIFY(offered.endsWith(QStringLiteral(".velto.json")));
        const Result<Preset> exported =
            Preset::decode(written(QDir(folder.path()).filePath(offered).toStdString()));
        QVERIFY(exported);
        QCOMPARE(*exported, saved);
    }

    void anImportedPresetsCardIsScrolledIntoViewAndHighlighted() {
        Tab t;
        // The preset file is written before the rig starts, ready for the import dialog to pick.
        const Preset lead{Uuid::random(), "Lead", withValues(DeviceConfig(), {})};
        t.s.folder.write("lead.velto.json", *lead.jsonData());
        t.s.rig.start();
        t.open();
        t.view->resize(800, 400); // the saved presets lie below the built-in ones
        test::settle();
        QCoreApplication::processEvents();
        auto* page = t.view->findChild<QScrollArea*>();
        // The page starts scrolled to the top, so any later scrolling comes from the import.
        QCOMPARE(page->verticalScrollBar()->value(), 0);

        t.view->importButton()->click();
        t.files.answer(QString::fromStdString((t.s.folder / "lead.velto.json").string()));
        QCOMPARE(t.view->savedCards().size(), std::size_t(1));
        PresetCard* card = t.view->savedCards().front();
        // The card is highlighted right after the import. The scrolling happens later, so it is
        // awaited with `QTRY_VERIFY`.
        QVERIFY(card->highlightStrength() > 0.5);
        QTRY_VERIFY(page->verticalScrollBar()->value() > 0);
        // The card's rect in viewport coordinates must lie fully inside the viewport, not just
        // overlap it.
        const QRect shown(card->mapTo(page->viewport(), QPoint(0, 0)), card->size());
        QVERIFY(page->viewport()->rect().contains(shown));
        // The highlight goes by itself.
        QTRY_COMPARE_WITH_TIMEOUT(card->highlightStrength(), 0.0, 10000);
    }

    void importAddsThePresetOrShowsWhyInTheAlert_data() {
        QTest::addColumn<QString>("content"); // empty: a folder is picked
        QTest::addColumn<QString>("error");   // empty: imported
        // A minimal valid preset. The rows below vary it to trip each check.
        const QString lead = QStringLiteral(
            R"({"format": "velto-preset", "version": 1, "name": "Lead", "values": {"mode": 1}})");
        QTest::newRow("preset") << lead << "";
        // Padding by `maxBytes` spaces pushes the file past the limit while keeping its JSON
        // valid.
        QTest::newRow("too large") << lead + QString(int(PresetFile::maxBytes), ' ')
                                   << "Nothing was imported from “picked.json”. The file is "
                                      "larger than 64 KB, too large for a preset.";
        QTest::newRow("not a preset")
            << R"({"notes": []})"
            << "Nothing was imported from “picked.json”. Not a Veltoria preset file.";
        // Mode 9 is outside the mode's accepted range, so the whole file is refused.
        QTest::newRow("out of range")
            << R"({"format": "velto-preset", "version": 1, "name": "x", "values": {"mode": 9}})"
            << "Nothing was imported from “picked.json”. Value 9 for mode is out of range.";
    }
    void importAddsThePresetOrShowsWhyInTheAlert() {
        QFETCH(QString, content);
        QFETCH(QString, error);
        Tab t;
        // The file is written before start so the model sees it in its folder from the start.
        t.s.folder.write("picked.json", content.toStdString());
        t.s.rig.start();
        t.open();
        t.view->importButton()->click();
        QCOMPARE(t.files.pending().size(), std::size_t(1));
        QCOMPARE(t.files.pending().front().kind, FakeFileDialogs::Kind::openFile);
        t.files.answer(QString::fromStdString((t.s.folder / "picked.json").string()));
        test::settle();
        // An empty error string marks the row whose import succeeds: one preset, one card, no
        // alert.
        if (error.isEmpty()) {
            QCOMPARE(t.sound().presets().size(), std::size_t(1));
            QCOMPARE(t.view->savedCards().size(), std::size_t(1));
            QVERIFY(!t.view->errorAlert());
            return;
        }
        QVERIFY(t.sound().presets().empty());
        QVERIFY(t.view->errorAlert());
        QCOMPARE(t.view->errorAlert()->windowTitle(), QStringLiteral("Preset"));
        QCOMPARE(t.view->errorAlert()->text(), error);
        // Accepting the alert clears the model's preset error, which is what dismisses the alert.
        t.view->errorAlert()->accept(); // "OK"
        QVERIFY(!t.sound().presetError());
    }

    void cancellingTheImportChangesNothing() {
        Tab t;
        t.s.rig.start();
        t.open();
        t.view->importButton()->click();
        // `std::nullopt` is a cancelled dialog: no preset and no error.
        t.files.answer(std::nullopt);
        test::settle();
        QVERIFY(t.sound().presets().empty());
        QVERIFY(!t.sound().presetError());
    }

    void theBuiltInNotesFollowTheFirmware_data() {
        QTest::addColumn<int>("pages"); // 0: no instrument
        QTest::addColumn<QString>("tiltMelody");
        QTest::addColumn<QString>("theremin");
        QTest::newRow("no instrument") << 0 << ""
                                       << "";
        QTest::newRow("page 0 only") << 1 << "Needs a firmware update (0.5.0) to play fully."
                                     << "Needs a firmware update (0.4.0) to play fully.";
        QTest::newRow("no strikes") << 2 << "Needs a firmware update (0.5.0) to play fully."
                                    << "";
        QTest::newRow("every page") << 3 << ""
                                    << "";
    }
    // Each row sets how much of the settings the firmware supports and checks the notes on two
    // built-ins. A row with 0 leaves the instrument unconnected.
    void theBuiltInNotesFollowTheFirmware() {
        QFETCH(int, pages);
        QFETCH(QString, tiltMelody);
        QFETCH(QString, theremin);
        // `std::max` keeps the setup valid for the 0 row, where it is built but never connected.
        Tab t(test::firmwareWithPages(std::max(pages, 1)));
        pages == 0 ? t.s.rig.start() : t.s.rig.startConnected();
        t.open();
        // `value_or("")` maps no note to an empty string, so the empty data cells mean no note at
        // all.
        QCOMPARE(t.view->builtInCard("tilt-melody")->face().note.value_or(""), tiltMelody);
        QCOMPARE(t.view->builtInCard("theremin")->face().note.value_or(""), theremin);
        // The "default" built-in never carries a note, in any row.
        QCOMPARE(t.view->builtInCard("default")->face().note, std::nullopt);
    }

    void aBoardWithoutMotionSensorMarksTheSoundsThatNeedOne() {
        test::FakeVeltoInstrument::Setup setup;
        // Declares a board but clears the motion-sensor variant bit, so sounds that need motion
        // get the sensor note.
        setup.capabilities |= VeltoProtocol::capBoard;
        setup.variant &= ~VeltoProtocol::variantIMU;
        Tab t(setup);
        t.s.rig.startConnected();
        t.open();
        const QString motion = QStringLiteral(
            "Needs a motion sensor: this board has none (use a XIAO nRF52840 Sense).");
        QCOMPARE(t.view->builtInCard("theremin")->face().note.value_or(""), motion);
        QCOMPARE(t.view->builtInCard("default")->face().note, std::nullopt);
    }
};

} // namespace veltoria

// Builds a `main` that runs this test object. The `.moc` include supplies the meta-object code for
// the `Q_OBJECT` class defined in this file.
QTEST_MAIN(veltoria::PresetsViewTest)
#include "presets_view_test.moc"
