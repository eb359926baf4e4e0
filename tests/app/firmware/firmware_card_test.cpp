/*
 * Tests FirmwareCard, which says what firmware action fits the current instrument, drives and
 * boards, and then follows an install through its stages. reach() builds an InstallRig for one
 * Situation. It sets the fake instrument's firmware and variant, whether the build carries
 * firmware, and which drives and USB boards exist, then starts the rig connected or not. ShownCard
 * puts a card inside a shown page, with alwaysShow false for the Home card and true for the page
 * card. buttons() and button() look only at visible push buttons. The tests check the chosen
 * Block, texts and buttons in each situation, the install's steps from restart to the board's
 * return, drive-access requests, and what the finished install says about its backup.
 */
#include "app/firmware/firmware_card.h"
#include "tests/app/support/install_rig.h"
#include "tests/app/support/view_support.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace veltoria {

namespace fs = std::filesystem;
using Block = FirmwareCard::Block;
using test::InstallRig;

namespace {

/// What surrounds the card when it is asked what to show.
enum class Situation {
    noFirmware,          ///< the build carries none; nothing plugged in
    upToDate,            ///< connected, running the carried version
    updateAvailable,     ///< connected, running an older version
    newerThanApp,        ///< connected, running a newer version
    unsupportedBoard,    ///< connected board without the motion sensor, on older firmware
    nothing,             ///< no instrument, no drive, no other board
    drive,               ///< no instrument, a bootloader drive mounted
    driveAndBoard,       ///< the same, and another board on USB
    board,               ///< no instrument, another board on USB
    connectingWithDrive, ///< the instrument is detected but the session still connects
};

// The rig is heap-allocated and handed back by pointer, so it never has to be copied or moved
// while cards read from its model.
std::unique_ptr<InstallRig> reach(Situation situation) {
    using S = Situation;
    // Every situation starts from a board on 0.6.2, the version the texts below show as carried;
    // only three connected cases change it.
    test::FakeVeltoInstrument::Setup setup = test::boardSetup({0, 6, 2});
    switch (situation) {
    case S::updateAvailable:
        setup.firmware = {0, 5, 0};
        break;
    case S::newerThanApp:
        setup.firmware = {0, 7, 0};
        break;
    case S::unsupportedBoard:
        // 0.5.9 is older than the carried version, and variantMic alone lacks the motion-sensor
        // bit; together these give unsupportedBoard.
        setup.firmware = {0, 5, 9};
        setup.variant = VeltoProtocol::variantMic;
        break;
    default:
        break;
    }
    auto t = std::make_unique<InstallRig>(
        setup, situation == S::noFirmware ? std::nullopt
                                          : std::optional<std::string>(InstallRig::carriedVersion));
    if (situation == S::drive || situation == S::driveAndBoard ||
        situation == S::connectingWithDrive) {
        // A bootloader drive is mounted in both drive cases and in connectingWithDrive.
        t->rig.volumes.list = {{t->makeDrive("XIAO-SENSE"), "XIAO-SENSE"}};
    }
    if (situation == S::board || situation == S::driveAndBoard ||
        situation == S::connectingWithDrive) {
        // An extra USB board that is not the instrument.
        t->rig.usb.deviceList = {UsbDevice{7, 0x2886, 0x8044, "XIAO nRF52840 Sense"}};
    }
    switch (situation) {
    case S::upToDate:
    case S::updateAvailable:
    case S::newerThanApp:
    case S::unsupportedBoard:
        t->rig.startConnected();
        break;
    case S::connectingWithDrive:
        // The silent instrument is detected over MIDI but never answers, so after 0.2 s the
        // session is still connecting.
        t->rig.device.setSilent(true);
        t->rig.plugInMIDI();
        t->rig.start();
        t->rig.run(0.2);
        break;
    default:
        // The remaining cases start without plugging in MIDI, so no instrument is present.
        t->rig.start();
        t->rig.run(0.2);
    }
    return t;
}

/// The buttons the card shows, in order.
QStringList buttons(const FirmwareCard& card) {
    QStringList texts;
    for (const QPushButton* button : card.findChildren<QPushButton*>()) {
        // Hidden buttons are left out, so the list holds only the current block's actions.
        if (button->isVisibleTo(&card)) {
            texts << button->text();
        }
    }
    return texts;
}

// Returns null when no visible button has that text; callers click the result directly.
QPushButton* button(const FirmwareCard& card, const QString& text) {
    for (QPushButton* b : card.findChildren<QPushButton*>()) {
        if (b->isVisibleTo(&card) && b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

/// A card shown on screen the way a page holds it.
struct ShownCard {
    // The card is parented to page before page is shown, so it appears inside the page rather than
    // as a window of its own.
    ShownCard(AppModel& model, bool alwaysShow)
        : card(new FirmwareCard(model.firmware(), model.link(), alwaysShow, &page)) {
        page.show();
    }
    // page is declared before card, so it exists when passed as the card's parent, and as that Qt
    // parent it deletes the card.
    QWidget page;
    FirmwareCard* card;
};

} // namespace
} // namespace veltoria

// Registers the enums with Qt's meta-type system so QTest data columns can hold them.
Q_DECLARE_METATYPE(veltoria::Situation)
Q_DECLARE_METATYPE(veltoria::FirmwareCard::Block)

namespace veltoria {

class FirmwareCardTest : public QObject {
    Q_OBJECT

private slots:
    // The Home card stays silent in some situations where the page card still says something, such
    // as up to date or nothing attached.
    void offersWhatFitsTheInstrumentDrivesAndBoards_data() {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<Block>("onHome");
        QTest::addColumn<Block>("onPage");
        using S = Situation;
        QTest::newRow("no firmware") << S::noFirmware << Block::none << Block::noFirmware;
        QTest::newRow("up to date") << S::upToDate << Block::none << Block::upToDate;
        QTest::newRow("update") << S::updateAvailable << Block::updateAvailable
                                << Block::updateAvailable;
        QTest::newRow("newer") << S::newerThanApp << Block::newerThanApp << Block::newerThanApp;
        QTest::newRow("unsupported, older")
            << S::unsupportedBoard << Block::unsupportedBoard << Block::unsupportedBoard;
        QTest::newRow("nothing") << S::nothing << Block::none << Block::inThisApp;
        QTest::newRow("drive") << S::drive << Block::driveWaiting << Block::driveWaiting;
        QTest::newRow("drive and board")
            << S::driveAndBoard << Block::driveWaiting << Block::driveWaiting;
        QTest::newRow("board") << S::board << Block::newBoard << Block::newBoard;
        // A connecting instrument outweighs the mounted drive and the board: Home shows nothing
        // and the page shows the plain in-app block.
        QTest::newRow("connecting") << S::connectingWithDrive << Block::none << Block::inThisApp;
    }
    void offersWhatFitsTheInstrumentDrivesAndBoards() {
        QFETCH(Situation, situation);
        QFETCH(Block, onHome);
        QFETCH(Block, onPage);
        const auto t = reach(situation);
        ShownCard home(*t->rig.model, false);
        ShownCard page(*t->rig.model, true);
        QCOMPARE(home.card->shown().block, onHome);
        QCOMPARE(page.card->shown().block, onPage);
        // With nothing to say the card takes no room at all.
        QCOMPARE(home.card->isHidden(), onHome == Block::none);
        QVERIFY(!page.card->isHidden());
    }

    // Built before its page held it, a card with something to say opened as a window of its own,
    // which took the activation, and with it the keyboard focus, from the application's window.
    void aCardBuiltBeforeItsPageOpensNoWindow() {
        // The card is built with no parent while it has an update to offer, then handed to a page.
        const auto t = reach(Situation::updateAvailable);
        auto* card = new FirmwareCard(t->rig.model->firmware(), t->rig.model->link(), true);
        QVERIFY(!card->isVisible());
        QWidget page;
        (new QVBoxLayout(&page))->addWidget(card);
        page.show();
        QVERIFY(card->isVisible());
    }

    // Each offer gets its own rig, since reach() fixes one situation per rig.
    void offersTextsAndActionsOfEachOffer() {
        const auto update = reach(Situation::updateAvailable);
        ShownCard card(*update->rig.model, false);
        // The title joins the running version to the carried one.
        QCOMPARE(card.card->shown().title, QStringLiteral("Firmware update: 0.5.0 → 0.6.2"));
        QCOMPARE(buttons(*card.card), QStringList{QStringLiteral("Update firmware")});

        const auto current = reach(Situation::upToDate);
        ShownCard page(*current->rig.model, true);
        // The up-to-date page card shows a title and a reinstall button and nothing else visible.
        QCOMPARE(test::visibleTexts(*page.card),
                 (QStringList{QStringLiteral("Firmware 0.6.2 is up to date"),
                              QStringLiteral("Reinstall firmware 0.6.2")}));

        const auto board = reach(Situation::board);
        ShownCard offer(*board->rig.model, false);
        QCOMPARE(offer.card->shown().text,
                 QStringLiteral("XIAO nRF52840 Sense (Seeed Studio firmware) is connected but "
                                "isn't running Veltoria firmware yet. Install firmware 0.6.2 to "
                                "turn a Seeed Studio XIAO nRF52840 Sense into a Veltoria."));
        QCOMPARE(buttons(*offer.card), QStringList{QStringLiteral("Install firmware 0.6.2…")});

        // Without carried firmware the page card shows only its text, with no buttons.
        const auto none = reach(Situation::noFirmware);
        ShownCard missing(*none->rig.model, true);
        QCOMPARE(test::visibleTexts(*missing.card),
                 QStringList{QStringLiteral("This build of Veltoria carries no firmware.")});
    }

    // Firmware from the user's folder used to be offered as "This version of the app comes with
    // firmware 0.6.3", and one older than the board's with "Update the Veltoria app.".
    void anOfferSaysWhereItsFirmwareCameFrom_data() {
        QTest::addColumn<bool>("fromFolder");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("text"); // "F" stands for the folder
        const QString installing = QStringLiteral(
            " Installing takes under a minute; the firmware on the board is backed up first.");
        QTest::newRow("update, built in")
            << false << "0.5.0"
            << QStringLiteral("This version of the app comes with firmware 0.6.3.") + installing;
        QTest::newRow("update, from a folder")
            << true << "0.5.0"
            << QStringLiteral("Veltoria read firmware 0.6.3 from F.") + installing;
        QTest::newRow("newer, built in")
            << false << "0.7.0"
            << "Veltoria runs firmware 0.7.0, newer than the 0.6.3 in this app. Update the "
               "Veltoria app.";
        QTest::newRow("newer, from a folder")
            << true << "0.7.0"
            << "Veltoria runs firmware 0.7.0, newer than the 0.6.3 in F.";
    }
    void anOfferSaysWhereItsFirmwareCameFrom() {
        QFETCH(bool, fromFolder);
        QFETCH(QString, installed);
        QFETCH(QString, text);
        // The installed column becomes the board's firmware; built-in rows carry 0.6.3, while
        // folder rows carry nothing and read 0.6.3 from the folder.
        InstallRig t(test::boardSetup(*FirmwareVersion::parse(installed.toStdString())),
                     fromFolder ? std::nullopt : std::optional<std::string>("0.6.3"));
        const fs::path folder = t.folder / "data/veltoria/firmware";
        if (fromFolder) {
            test::writeFirmwareFolder(folder, t.image, "0.6.3");
            // Listing the folder in the rig is what makes it the firmware's source.
            t.rig.firmwareFolders = {folder};
        }
        t.rig.startConnected();
        ShownCard home(*t.rig.model, false);
        // The placeholder " F." is replaced by the folder path; built-in texts hold no " F." and
        // come through unchanged.
        const QString expected =
            text.replace(QStringLiteral(" F."),
                         QStringLiteral(" %1.").arg(QString::fromStdString(folder.string())));
        QVERIFY2(test::visibleTexts(*home.card).contains(expected), qPrintable(expected));
    }

    // Cancel is there while the install waits, never while check, backup or write run.
    void followsAnInstallFromRestartToTheBoardsReturn() {
        InstallRig t;
        const fs::path drive = t.makeDrive("XIAO-SENSE");
        t.rig.startConnected();
        ShownCard home(*t.rig.model, false);
        // Updating first asks the instrument to restart, shown as the restarting block with only
        // Cancel offered.
        button(*home.card, QStringLiteral("Update firmware"))->click();
        test::settle();
        QCOMPARE(home.card->shown().block, Block::restarting);
        QCOMPARE(buttons(*home.card), QStringList{QStringLiteral("Cancel")});

        // Dropping the MIDI device and mounting the drive gives the install its drive; each step
        // then moves one stage, from backing up to installing to waiting for the board.
        t.rig.backend.removeDevice(t.rig.midiHandle);
        t.mount(drive);
        t.rig.step();
        QCOMPARE(home.card->shown().block, Block::working);
        QCOMPARE(home.card->shown().title, QString::fromUtf8(FirmwareUpdate::backingUpText));
        QVERIFY(buttons(*home.card).isEmpty());
        t.rig.step();
        QCOMPARE(home.card->shown().title, QStringLiteral("Installing firmware 0.6.2…"));
        t.rig.step();
        QCOMPARE(home.card->shown().block, Block::waitingForBoard);
        QCOMPARE(buttons(*home.card), QStringList{QStringLiteral("Cancel")});

        // The fake device now runs 0.6.2 and comes back over MIDI, which completes the install.
        t.rig.device.install({0, 6, 2}, 2);
        t.rig.plugInMIDI();
        t.rig.run(0.5);
        QCOMPARE(home.card->shown().block, Block::done);
        QCOMPARE(home.card->shown().title, QStringLiteral("Firmware 0.6.2 installed"));
        QCOMPARE(buttons(*home.card),
                 (QStringList{QStringLiteral("OK"), QStringLiteral("Show backup")}));
        button(*home.card, QStringLiteral("Show backup"))->click();
        // revealed records each folder the rig was asked to open; here that is the backup folder
        // alone.
        QCOMPARE(t.rig.revealed, std::vector{t.backups()});
        // Where no program opens folders, a message gives the folder instead.
        t.rig.folderOpens = false;
        button(*home.card, QStringLiteral("Show backup"))->click();
        // The message box is a child of the card, so findChild reaches it; QTRY_VERIFY then waits
        // until closing has deleted it.
        QPointer<QMessageBox> message = home.card->findChild<QMessageBox*>();
        QVERIFY(message != nullptr);
        QVERIFY(message->text().endsWith(QString::fromStdString(t.backups().string())));
        message->close();
        QTRY_VERIFY(message.isNull());
        button(*home.card, QStringLiteral("OK"))->click();
        test::settle();
        QCOMPARE(home.card->shown().block, Block::none); // up to date: nothing to say on Home
    }

    void asksForTheDriveAndReportsAFailure() {
        // An empty folder named like the board's drive, mounted only after the card is waiting.
        InstallRig t;
        const fs::path hidden = t.folder / "media" / "XIAO-SENSE";
        fs::create_directories(hidden);
        t.rig.start();
        t.rig.step();
        ShownCard page(*t.rig.model, true);
        // With no instrument and no drive, the page offers installing on a new board; clicking it
        // waits for a drive.
        button(*page.card, QStringLiteral("Install firmware 0.6.2 on a new board…"))->click();
        test::settle();
        QCOMPARE(page.card->shown().block, Block::waitingForDrive);
        QCOMPARE(buttons(*page.card), QStringList{QStringLiteral("Cancel")});

        // A drive whose information can't be read.
        t.mount(hidden);
        t.rig.step();
        QCOMPARE(page.card->shown().block, Block::needsDriveAccess);
        QCOMPARE(page.card->shown().text,
                 QStringLiteral("The system needs your permission for Veltoria to use the "
                                "XIAO-SENSE drive. You don't choose a file: firmware 0.6.2 is "
                                "inside Veltoria. The firmware on the board is backed up first."));
        QCOMPARE(buttons(*page.card),
                 (QStringList{QStringLiteral("Allow…"), QStringLiteral("Cancel")}));
        // The spy counts driveAccessRequested emissions; one click of Allow gives exactly one
        // request.
        QSignalSpy asked(&t.firmware(), &FirmwareUpdate::driveAccessRequested);
        button(*page.card, QStringLiteral("Allow…"))->click();
        QCOMPARE(asked.size(), 1);

        // The user picks a folder that is no bootloader drive.
        t.firmware().driveAccessAnswered(t.folder.path());
        // Answering with the plain temporary folder, then stepping once, ends in failed with the
        // drive check's message inside the card text.
        t.rig.step();
        QCOMPARE(page.card->shown().block, Block::failed);
        QCOMPARE(page.card->shown().text,
                 QStringLiteral("This drive can't take Veltoria firmware: No INFO_UF2.TXT: this "
                                "is not a UF2 bootloader drive. Double-press RESET on the board "
                                "and select the drive that appears."));
        QCOMPARE(buttons(*page.card),
                 (QStringList{QStringLiteral("Try again"), QStringLiteral("Dismiss")}));
        // Dismiss returns to driveWaiting, since the empty drive folder is still mounted.
        button(*page.card, QStringLiteral("Dismiss"))->click();
        test::settle();
        QCOMPARE(page.card->shown().block, Block::driveWaiting);
    }

    // Firmware read from a folder used to be said to be "inside Veltoria" when the drive had to
    // be chosen.
    void theDriveRequestSaysWhereItsFirmwareComesFrom_data() {
        QTest::addColumn<bool>("fromFolder");
        QTest::addColumn<QString>("card"); // "F" stands for the folder
        QTest::addColumn<QString>("dialog");
        QTest::newRow("built in") << false << "firmware 0.6.3 is inside Veltoria."
                                  << "the firmware (0.6.3) is inside Veltoria.";
        QTest::newRow("from a folder") << true << "Veltoria installs firmware 0.6.3 from F."
                                       << "Veltoria installs the firmware (0.6.3) from F.";
    }
    void theDriveRequestSaysWhereItsFirmwareComesFrom() {
        QFETCH(bool, fromFolder);
        QFETCH(QString, card);
        QFETCH(QString, dialog);
        InstallRig t(test::boardSetup(),
                     fromFolder ? std::nullopt : std::optional<std::string>("0.6.3"));
        const fs::path folder = t.folder / "data/veltoria/firmware";
        if (fromFolder) {
            test::writeFirmwareFolder(folder, t.image, "0.6.3");
            t.rig.firmwareFolders = {folder};
        }
        const fs::path hidden = t.folder / "media" / "XIAO-SENSE";
        fs::create_directories(hidden);
        // The drive is listed from the start, so the install goes straight to asking for access,
        // with no restart stage.
        t.rig.volumes.list = {{hidden, "XIAO-SENSE"}};
        t.rig.start();
        t.rig.step();
        ShownCard page(*t.rig.model, true);
        QSignalSpy asked(&t.firmware(), &FirmwareUpdate::driveAccessRequested);
        // Started on FirmwareUpdate directly rather than through a button; the card follows the
        // model either way.
        t.firmware().startFirmwareInstall();
        test::settle();
        QCOMPARE(page.card->shown().block, Block::needsDriveAccess);
        const QString named = QString::fromStdString(folder.string());
        QCOMPARE(page.card->shown().text,
                 QStringLiteral("The system needs your permission for Veltoria to use the "
                                "XIAO-SENSE drive. You don't choose a file: %1 The firmware on "
                                "the board is backed up first.")
                     .arg(card.replace(QStringLiteral(" F."), QStringLiteral(" %1.").arg(named))));
        QCOMPARE(asked.size(), 1);
        // The request's first argument is the dialog message: a fixed lead followed by the source
        // wording, with the folder put in for " F.".
        QCOMPARE(asked.front().at(0).toString(),
                 QStringLiteral("Veltoria can't read the board's drive (XIAO-SENSE) yet: choose "
                                "the drive to let it in. Click Allow. You don't need to choose a "
                                "file: ") +
                     dialog.replace(QStringLiteral(" F."), QStringLiteral(" %1.").arg(named)));
    }

    // Every finished install used to say "The previous firmware was backed up." when a folder
    // was made, even for a dump that held no application to restore, and nothing when no backup
    // was taken at all.
    void aFinishedInstallSaysWhatTheBackupHolds_data() {
        QTest::addColumn<QString>("dump"); // the drive's CURRENT.UF2
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("buttons");
        const QStringList okAndShow{QStringLiteral("OK"), QStringLiteral("Show backup")};
        QTest::newRow("with an application") << "application"
                                             << "The previous firmware was backed up." << okAndShow;
        QTest::newRow("without an application")
            << "empty"
            << "The board's firmware was saved, but the backup holds no application that can be "
               "restored."
            << okAndShow;
        QTest::newRow("none") << "none" << QString::fromUtf8(FirmwareUpdate::noBackupText)
                              << QStringList{QStringLiteral("OK")};
    }
    void aFinishedInstallSaysWhatTheBackupHolds() {
        QFETCH(QString, dump);
        QFETCH(QString, note);
        QFETCH(QStringList, buttons);
        InstallRig t(test::boardSetup({0, 6, 2}));
        // With dump "none" the drive is made without CURRENT.UF2, the case the table expects to
        // end with no backup.
        const fs::path drive = t.makeDrive("XIAO-SENSE", dump != QStringLiteral("none"));
        if (dump == QStringLiteral("empty")) {
            // For "empty" the drive is rebuilt with a flash dump holding no application code.
            test::makeBootloaderDrive(drive, test::xiaoInfoText(), test::flashDump({}));
        }
        t.rig.volumes.list = {{drive, "XIAO-SENSE"}};
        t.rig.start();
        t.rig.step();
        ShownCard home(*t.rig.model, false);
        // 0.1 s lets the install run on the listed drive; plugging MIDI back in with the board on
        // 0.6.2 then completes it.
        t.firmware().startFirmwareInstall();
        t.rig.run(0.1);
        t.rig.plugInMIDI();
        t.rig.run(0.5);
        QCOMPARE(home.card->shown().block, Block::done);
        QCOMPARE(home.card->shown().text,
                 QStringLiteral("Veltoria is connected and reports the new version. ") + note);
        // veltoria:: is needed because the local QStringList named buttons hides the helper
        // function.
        QCOMPARE(veltoria::buttons(*home.card), buttons);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FirmwareCardTest)
#include "firmware_card_test.moc"
