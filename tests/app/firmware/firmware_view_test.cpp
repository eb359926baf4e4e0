/*
 * Qt Test cases for the firmware settings page. Each test builds an InstallRig: a fake instrument
 * with settings, firmware sources, firmware folders and a hook that records folders it is asked to
 * reveal. It starts the rig's model first and only then builds a FirmwareView or SettingsView over
 * it, and checks visible texts, widgets and files on disk. The cases cover the connected-board
 * rows read from the hello's capability and variant bits, and how carried firmware, folder
 * firmware and their failures are worded. They also cover the backups button with and without a
 * program that opens folders, and that the assistant page is rebuilt on each visit.
 */
#include "app/firmware/firmware_assistant.h"
#include "app/firmware/firmware_card.h"
#include "app/firmware/firmware_view.h"
#include "app/shell/settings_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/install_rig.h"
#include "tests/app/support/view_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace veltoria {

namespace fs = std::filesystem;
using test::InstallRig;

namespace {

// Reads the value label of every row in FirmwareView::boardRows in order, so a test can compare
// the whole board section against one QStringList.
QStringList boardValues(const FirmwareView& view) {
    QStringList values;
    for (std::size_t i = 0; i < FirmwareView::boardRows.size(); ++i) {
        values << view.boardValue(i)->text();
    }
    return values;
}

} // namespace

class FirmwareViewTest : public QObject {
    Q_OBJECT

private slots:
    // Firmware before the Board capability reports no board, whatever its variant bits say.
    void theConnectedBoardReadsTheHellosBits_data() {
        // The bits travel as int columns and are narrowed to std::uint8_t in the test body.
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("values");
        // The fake instrument's default capabilities stand for firmware without the Board bit;
        // OR-ing capBoard gives the same set with only that bit added.
        const int before = test::FakeVeltoInstrument::Setup().capabilities;
        const int board = before | VeltoProtocol::capBoard;
        // Without the Board bit the microphone-only variant is ignored, so the row reads as the
        // Sense board and advises the double-press reset.
        QTest::newRow("before the Board bit, microphone only")
            << before << int(VeltoProtocol::variantMic)
            << QStringList{"Seeed Studio XIAO nRF52840 Sense", "0.6.0", "yes",
                           "not used by this firmware",
                           "double-press RESET (firmware before 0.6.0)"};
        // With the Board bit the microphone-only variant reads as the board without a motion
        // sensor, and install moves to the app.
        QTest::newRow("Board bit, microphone only")
            << board << int(VeltoProtocol::variantMic)
            << QStringList{"XIAO nRF52840 without motion sensor", "0.6.0", "no",
                           "test capture available", "from the app"};
        QTest::newRow("Board bit, motion sensor")
            << board << int(VeltoProtocol::variantIMU)
            << QStringList{"Seeed Studio XIAO nRF52840 Sense", "0.6.0", "yes",
                           "not used by this firmware", "from the app"};
    }
    void theConnectedBoardReadsTheHellosBits() {
        QFETCH(int, capabilities);
        QFETCH(int, variant);
        QFETCH(QStringList, values);
        test::FakeVeltoInstrument::Setup setup;
        setup.firmware = {0, 6, 0};
        setup.capabilities = static_cast<std::uint8_t>(capabilities);
        setup.variant = static_cast<std::uint8_t>(variant);
        // startConnected makes the hello, with these bits, arrive before the view is built.
        InstallRig t(setup);
        t.rig.startConnected();
        FirmwareView view(*t.rig.model);
        view.show();
        QCOMPARE(boardValues(view), values);
    }

    // The session keeps the last hello after a disconnect: the last board seen stays.
    void theConnectedBoardSectionAppearsWithTheFirstHelloAndStays() {
        InstallRig t;
        t.rig.plugInMIDI();
        // With autoConnect off, the first step finds the MIDI port but no hello comes, so the
        // section stays hidden until connectToDetected and 0.3 s of running.
        t.rig.settings.setBool("autoConnect", false);
        t.rig.start();
        FirmwareView view(*t.rig.model);
        view.show();
        t.rig.step();
        QVERIFY(view.boardSection()->isHidden());
        t.rig.model->link().connectToDetected();
        t.rig.run(0.3);
        QVERIFY(!view.boardSection()->isHidden());
        // After disconnectConfig the section still shows, and its version row keeps the hello's
        // 0.6.0.
        t.rig.model->link().disconnectConfig();
        t.rig.step();
        QVERIFY(!view.boardSection()->isHidden());
        QCOMPARE(view.boardValue(1)->text(), QStringLiteral("0.6.0"));
    }

    // The default rig carries firmware; the page must show its version, board and "SHA-256 "
    // followed by the digest the firmware feature reports.
    void theCarriedFirmwareIsDescribedOrItsFailureShown() {
        InstallRig carried;
        carried.rig.start();
        FirmwareView view(*carried.rig.model);
        const QStringList texts = test::visibleTexts(view);
        const QString digest =
            QString::fromStdString(carried.firmware().bundledFirmware()->summary().sha256);
        for (const QString& expected : {QStringLiteral("Version"), QStringLiteral("0.6.2"),
                                        QStringLiteral("Seeed Studio XIAO nRF52840 Sense"),
                                        QStringLiteral("SHA-256 ") + digest}) {
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        }
    }

    // The failure used to show twice, on the card and again in the "Firmware in this app"
    // section.
    void aFailureIsSaidOnceOnThePage_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("none built in") << "none";
        QTest::newRow("built in, unreadable manifest") << "unreadable";
        QTest::newRow("folder, image missing") << "image missing";
        QTest::newRow("folder, not JSON") << "not JSON";
    }
    void aFailureIsSaidOnceOnThePage() {
        QFETCH(QString, fault);
        // The rig is built with std::nullopt so it carries no firmware, and "none" then yields an
        // error from the empty folder alone.
        InstallRig t(test::boardSetup(), std::nullopt);
        const fs::path folder = t.folder / "data/veltoria/firmware";
        t.rig.firmwareFolders = {folder};
        if (fault == QLatin1String("unreadable")) {
            // A manifest of the single byte '{' cannot be parsed, so the built-in firmware fails.
            t.rig.firmwareFiles = [](const std::string&) {
                return std::optional(std::vector<std::uint8_t>{'{'});
            };
        } else if (fault != QLatin1String("none")) {
            test::writeFirmwareFolder(folder, t.image, "0.6.3");
            if (fault == QLatin1String("image missing")) {
                fs::remove(folder / "veltoria.uf2");
            } else {
                // Overwrites the written manifest with truncated JSON, so only the parse fails
                // while the image stays.
                t.folder.write(folder / "firmware.json", std::string_view("{\"version\": "));
            }
        }
        t.rig.start();
        // value() throws if no error was recorded, so every row must make the firmware fail.
        const QString error = QString::fromStdString(t.firmware().bundledFirmwareError().value());
        FirmwareView page(*t.rig.model);
        page.show();
        const QStringList texts = test::visibleTexts(page);
        // The error text appears exactly once among the visible texts, and that once is the card's
        // title.
        QCOMPARE(texts.count(error), 1);
        QVERIFY(page.card()->isVisible());
        QCOMPARE(page.card()->shown().title, error);
        // The folder is named in the sentence, so no other line repeats it.
        QCOMPARE(texts.filter(QString::fromStdString(folder.string())).size(),
                 fault == QLatin1String("none") || fault == QLatin1String("unreadable") ? 1 : 2);
    }

    void aFirmwareFolderIsNamedAndItsPlacesToldWhenNoneIsCarried() {
        // Sets the two searched folders, the prefix one first and the user one second, and returns
        // them so callers can index them.
        const auto lookingInFolders = [](InstallRig& t) {
            t.rig.firmwareFolders = {t.folder / "prefix/share/veltoria/firmware",
                                     t.folder / "data/veltoria/firmware"};
            return t.rig.firmwareFolders;
        };
        InstallRig t(test::boardSetup(), std::nullopt);
        const std::vector<fs::path> folders = lookingInFolders(t);
        // Only this second rig gets a valid 0.7.1 firmware folder, written into its user folder,
        // index 1.
        InstallRig carrying(test::boardSetup(), std::nullopt);
        const fs::path userFolder = lookingInFolders(carrying)[1];
        test::writeFirmwareFolder(userFolder, carrying.image, "0.7.1");
        t.rig.start();
        carrying.rig.start();

        // The view is a temporary; its visible texts are collected before it is destroyed.
        const QStringList none = test::visibleTexts(FirmwareView(*t.rig.model));
        const QString hint = QStringLiteral(
            "To give this build firmware to install, put firmware.json and the UF2 image it names "
            "in one of these folders. Veltoria picks them up the next time it starts.");
        for (const QString& expected : {hint, QString::fromStdString(folders[0].string()),
                                        QString::fromStdString(folders[1].string())}) {
            QVERIFY2(none.contains(expected), qPrintable(expected));
        }

        // With nothing found, the section keeps the "Firmware in this app" heading above the
        // folder hint.
        QVERIFY(none.contains(QStringLiteral("Firmware in this app")));

        // Firmware from a folder used to stand under "Firmware in this app".
        const QStringList found = test::visibleTexts(FirmwareView(*carrying.rig.model));
        QVERIFY(!found.contains(QStringLiteral("Firmware in this app")));
        for (const QString& expected :
             {QStringLiteral("Firmware from a folder"), QStringLiteral("0.7.1"),
              QStringLiteral("Folder"), QString::fromStdString(userFolder.string()),
              QStringLiteral("Veltoria read this firmware from the folder above when it "
                             "started.")}) {
            QVERIFY2(found.contains(expected), qPrintable(expected));
        }
        QVERIFY(!found.contains(hint));

        // A manifest in the prefix folder whose image was removed: the error names that folder,
        // the version reads "None" and the hint returns.
        InstallRig broken(test::boardSetup(), std::nullopt);
        const fs::path prefixFolder = lookingInFolders(broken)[0];
        test::writeFirmwareFolder(prefixFolder, broken.image, "0.7.1");
        fs::remove(prefixFolder / "veltoria.uf2");
        broken.rig.start();
        const QStringList failed = test::visibleTexts(FirmwareView(*broken.rig.model));
        for (const QString& expected :
             {QStringLiteral("The firmware.json in %1 names the image veltoria.uf2, which is not "
                             "in that folder or can't be read.")
                  .arg(QString::fromStdString(prefixFolder.string())),
              QStringLiteral("None"), hint}) {
            QVERIFY2(failed.contains(expected), qPrintable(expected));
        }
    }

    // The backups sentence names the folder before it exists; only the button creates it and
    // passes it once to the rig's reveal hook, with no message box.
    void backupsAreNamedBeforeTheyExistAndShownOnRequest() {
        InstallRig t;
        t.rig.start();
        FirmwareView view(*t.rig.model);
        const QString folder = QString::fromStdString(t.backups().string());
        QVERIFY(test::visibleTexts(view).contains(
            QStringLiteral("Before each install Veltoria saves the board's firmware (CURRENT.UF2 "
                           "and an app-only restore image) in %1.")
                .arg(folder)));
        QVERIFY(!fs::exists(t.backups()));
        view.showBackupsButton()->click();
        QVERIFY(fs::is_directory(t.backups()));
        QCOMPARE(t.rig.revealed, std::vector{t.backups()});
        QVERIFY(view.findChild<QMessageBox*>() == nullptr);
    }

    // Where no program opens folders, the button did nothing at all.
    void whereNoProgramOpensFoldersTheBackupFolderIsToldInstead() {
        InstallRig t;
        t.rig.folderOpens = false;
        t.rig.start();
        FirmwareView view(*t.rig.model);
        view.show();
        view.showBackupsButton()->click();
        // The reveal is still attempted once before the page falls back to a message box.
        QCOMPARE(t.rig.revealed, std::vector{t.backups()});
        auto* message = view.findChild<QMessageBox*>();
        QVERIFY(message != nullptr);
        // QTRY_VERIFY runs the event loop until the box is visible or the default timeout passes.
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->windowTitle(), QStringLiteral("Firmware backups"));
        QCOMPARE(message->text(),
                 QStringLiteral("No program to open folders was found on this computer. Your "
                                "firmware backups are in this folder:\n\n%1")
                     .arg(QString::fromStdString(t.backups().string())));
        // The path can be selected and copied.
        QVERIFY(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QVERIFY(message->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
        // QPointer turns null once the box is deleted, so clicking its first button must both
        // close and destroy it.
        QPointer<QMessageBox> closing = message;
        message->buttons().front()->click();
        QTRY_VERIFY(closing.isNull());
    }

    // Each visit to the assistant starts from nothing.
    void theLinkPushesAFreshAssistant() {
        InstallRig t;
        t.rig.start();
        // SettingsView takes file dialogs; the fakes keep any real dialog from opening.
        test::FakeFileDialogs files;
        SettingsView settings(*t.rig.model, files);
        settings.show();
        t.rig.model->setSettingsPath({SettingsPage::firmware});
        test::settle();
        auto* page = qobject_cast<FirmwareView*>(settings.currentView());
        QVERIFY(page != nullptr);
        page->assistantLink()->click();
        test::settle();
        QCOMPARE(t.rig.model->settingsPath(),
                 (std::vector{SettingsPage::firmware, SettingsPage::firmwareAssistant}));
        auto* assistant = qobject_cast<FirmwareAssistant*>(settings.currentView());
        QVERIFY(assistant != nullptr);
        QCOMPARE(settings.title(), QStringLiteral("Command-line tools"));
        QCOMPARE(settings.backButton()->text(), QStringLiteral("Firmware"));
        // Loads a missing image so that the first assistant shows a "missing" error that a reused
        // assistant would still carry.
        assistant->loadImage(t.folder / "missing.uf2");

        settings.goBack();
        test::settle();
        // Runs pending deleteLater calls so the first assistant is gone before the link is
        // followed again.
        test::runDeferredDeletes();
        qobject_cast<FirmwareView*>(settings.currentView())->assistantLink()->click();
        test::settle();
        assistant = qobject_cast<FirmwareAssistant*>(settings.currentView());
        QVERIFY(assistant != nullptr);
        QVERIFY(!test::visibleTexts(*assistant).join('\n').contains(QStringLiteral("missing")));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FirmwareViewTest)
#include "firmware_view_test.moc"
