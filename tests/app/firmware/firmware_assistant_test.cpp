/*
 * Tests FirmwareAssistant, which takes a UF2 image and a bootloader drive through file dialogs and
 * shows what it learns about each. Once both pass, it offers command lines for a helper script.
 * The Rig makes a temporary folder with a valid image and a drive folder whose name holds a space.
 * It also routes the assistant's dialogs through FakeFileDialogs, so choose() can click a button,
 * answer the single pending dialog and check the pick state on each side of the answer. Every
 * assertion reads the assistant's visible texts or its command rows, so the tests pin down the
 * wording a user sees.
 */
#include "app/firmware/command_row.h"
#include "app/firmware/firmware_assistant.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/view_support.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/uf2_images.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace veltoria {

namespace fs = std::filesystem;
using Pick = FirmwareAssistant::Pick;
using test::FakeFileDialogs;

namespace {

/// The assistant with a folder of image files and drives to choose from.
struct Rig {
    // assistant is built from files, which works because members are initialised in declaration
    // order and files is declared before assistant; folder and image are ready before this body
    // writes them.
    Rig() : assistant(files) {
        folder.write("velto.uf2", image);
        // The space in the drive name makes the generated commands quote its path.
        drive = folder / "XIAO SENSE";
        // The drive gets an info text and a CURRENT.UF2 dump holding application code, so it
        // passes the drive checks and allows a backup.
        test::makeBootloaderDrive(drive, test::xiaoInfoText(),
                                  test::flashDump(test::applicationCode(1)));
    }

    /// Picks `path` through the dialog the button opens.
    void choose(Pick pick, const fs::path& path) {
        (pick == Pick::image ? assistant.imageButton() : assistant.driveButton())->click();
        // Exactly one dialog is open, and it is of the kind that fits the pick: a file for the
        // image, a folder for the drive.
        QCOMPARE(files.pending().size(), std::size_t{1});
        QCOMPARE(files.pending().front().kind, pick == Pick::image
                                                   ? FakeFileDialogs::Kind::openFile
                                                   : FakeFileDialogs::Kind::openFolder);
        // pick() names the dialog in progress and is empty again once the dialog is answered.
        QCOMPARE(assistant.pick(), std::optional(pick));
        files.answer(QString::fromStdString(path.string()));
        QCOMPARE(assistant.pick(), std::nullopt);
    }

    QStringList texts() const { return test::visibleTexts(assistant); }

    test::TemporaryFolder folder;
    test::Bytes image = test::applicationImage(test::applicationCode(4));
    fs::path drive;
    FakeFileDialogs files;
    FirmwareAssistant assistant;
};

} // namespace

class FirmwareAssistantTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheCommandsOnceImageAndDrivePass() {
        Rig t;
        // Neither an image nor a drive is chosen yet, so no commands are offered.
        QVERIFY(!t.assistant.showsCommands());
        t.choose(Pick::image, t.folder / "velto.uf2");
        QVERIFY(t.texts().contains(
            QStringLiteral("Application-only nRF52840 image: 4 blocks, 0x00027000–0x00027400")));
        // A good image alone is not enough; the drive must pass as well.
        QVERIFY(!t.assistant.showsCommands());

        t.choose(Pick::drive, t.drive);
        QVERIFY(t.texts().contains(QStringLiteral("Board-ID: nRF52840-SeeedXiaoSense-v1")));
        QVERIFY(t.texts().contains(QStringLiteral("nRF52840 with SoftDevice S140 7.3.0")));
        QVERIFY(t.texts().contains(QStringLiteral(
            "CURRENT.UF2 is present: the backup command can read the current application.")));
        QVERIFY(t.assistant.showsCommands());

        // The drive's name has a space, so its path is quoted.
        const QString image = QString::fromStdString((t.folder / "velto.uf2").string());
        const QString drive =
            QStringLiteral("'") + QString::fromStdString(t.drive.string()) + QStringLiteral("'");
        // Rows 3 and 4 differ only by the trailing --write, as the next check shows.
        QCOMPARE(t.assistant.commandRow(0)->command(),
                 QStringLiteral("python3 tools/xiao_uf2.py info ") + drive);
        QCOMPARE(t.assistant.commandRow(3)->command(),
                 QStringLiteral("python3 tools/xiao_uf2.py flash %1 --drive %2 --board-id "
                                "nRF52840-SeeedXiaoSense-v1")
                     .arg(image, drive));
        QCOMPARE(t.assistant.commandRow(4)->command(),
                 t.assistant.commandRow(3)->command() + QStringLiteral(" --write"));

        // Editing the checkout changes every command at once.
        t.assistant.repoField()->setText(QStringLiteral("/home/me/velto checkout"));
        // commandTitles has one entry per command row, so this loop covers every row.
        for (std::size_t i = 0; i < FirmwareAssistant::commandTitles.size(); ++i) {
            QVERIFY(t.assistant.commandRow(i)->command().startsWith(
                QStringLiteral("python3 '/home/me/velto checkout/tools/xiao_uf2.py' ")));
        }
        QCOMPARE(t.assistant.commandRow(1)->command(),
                 QStringLiteral("python3 '/home/me/velto checkout/tools/xiao_uf2.py' backup %1 "
                                "-o backups/")
                     .arg(drive));
        // Copy puts the row's exact command text on the system clipboard.
        t.assistant.commandRow(1)->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), t.assistant.commandRow(1)->command());

        // An image that fails takes the commands away until a good one is chosen again.
        t.folder.write("bad.uf2", std::string(513, 'x'));
        t.choose(Pick::image, t.folder / "bad.uf2");
        QVERIFY(!t.assistant.showsCommands());
        // A row counts as gone whether it is hidden itself or sits inside a hidden parent.
        QVERIFY(t.assistant.commandRow(0)->isHidden() ||
                !t.assistant.commandRow(0)->isVisibleTo(&t.assistant));
        t.choose(Pick::image, t.folder / "velto.uf2");
        QVERIFY(t.assistant.showsCommands());
    }

    // Each refusal also shows the chosen file's full path, which the test checks as well.
    void showsWhyAnImageIsRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("too large, not read")
            << "large.uf2"
            << "File is larger than any nRF52840 application image.";
        QTest::newRow("not a UF2 file")
            << "odd.uf2"
            << "File size is not a non-zero multiple of 512 bytes: not a UF2 image.";
        QTest::newRow("missing") << "gone.uf2"
                                 << "Could not read gone.uf2: No such file or directory.";
        QTest::newRow("a folder") << "folder.uf2"
                                  << "Could not read folder.uf2: it is not a file that can be "
                                     "read.";
    }
    void showsWhyAnImageIsRefused() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        Rig t;
        // A sparse file: its size is over the limit without its bytes taking any room.
        std::ofstream(t.folder / "large.uf2");
        fs::resize_file(t.folder / "large.uf2", UF2::maxFileSize + 1);
        // Every row's file is created in every case; only the one the row names is chosen.
        t.folder.write("odd.uf2", std::string(513, 'x'));
        // A directory named like an image exists but cannot be read as a file.
        fs::create_directory(t.folder / "folder.uf2");
        t.choose(Pick::image, t.folder / file.toStdString());
        // On failure the message lists every visible text, to show what was said instead.
        QVERIFY2(t.texts().contains(text), qPrintable(t.texts().join('\n')));
        QVERIFY(
            t.texts().contains(QString::fromStdString((t.folder / file.toStdString()).string())));
    }

    // The info column is the drive's INFO_UF2.TXT content; the text without a Board-ID takes the
    // commands away even though CURRENT.UF2 is present.
    void showsTheDrivesFieldsAndProblems_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("withCurrent");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("commands");
        QTest::newRow("no Board-ID")
            << "Model: Seeed XIAO nRF52840 Sense\nSoftDevice: S140 7.3.0\n"
            << true
            << QStringList{"Model: Seeed XIAO nRF52840 Sense", "INFO_UF2.TXT has no Board-ID."}
            << false;
        QTest::newRow("no CURRENT.UF2")
            << QString::fromStdString(test::xiaoInfoText()) << false
            << QStringList{"No CURRENT.UF2 on this drive: a backup is not possible this way."}
            << true;
    }
    void showsTheDrivesFieldsAndProblems() {
        QFETCH(QString, info);
        QFETCH(bool, withCurrent);
        QFETCH(QStringList, shown);
        QFETCH(bool, commands);
        Rig t;
        const fs::path drive = t.folder / "BOOT";
        // The drive is made with a CURRENT.UF2, so the row without one removes it afterwards.
        test::makeBootloaderDrive(drive, info.toStdString(), {});
        if (!withCurrent) {
            fs::remove(drive / "CURRENT.UF2");
        }
        // A good image is chosen first, so showsCommands depends on the drive alone.
        t.choose(Pick::image, t.folder / "velto.uf2");
        t.choose(Pick::drive, drive);
        for (const QString& text : shown) {
            QVERIFY2(t.texts().contains(text), qPrintable(text));
        }
        QCOMPARE(t.assistant.showsCommands(), commands);
    }

    void showsWhyAFolderIsNoDrive_data() {
        QTest::addColumn<bool>("plainFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("a file") << true << "The selected item is not a folder or mounted drive.";
        QTest::newRow("an empty folder")
            << false
            << "No INFO_UF2.TXT: this is not a UF2 bootloader drive. Double-press RESET on the "
               "board and select the drive that appears.";
    }
    void showsWhyAFolderIsNoDrive() {
        QFETCH(bool, plainFile);
        QFETCH(QString, text);
        Rig t;
        // velto.uf2 is a plain file, while "empty" is a folder with no INFO_UF2.TXT.
        const fs::path chosen = plainFile ? t.folder / "velto.uf2" : t.folder / "empty";
        fs::create_directories(t.folder / "empty");
        t.choose(Pick::drive, chosen);
        QVERIFY(t.texts().contains(text));
    }

    void aCancelledDialogChangesNothing() {
        Rig t;
        t.choose(Pick::drive, t.drive);
        // The texts are captured with a drive already chosen, so the check below shows that
        // cancelling leaves them as they were.
        const QStringList before = t.texts();
        t.assistant.driveButton()->click();
        t.assistant.imageButton()->click(); // one dialog at a time
        QCOMPARE(t.files.pending().size(), std::size_t{1});
        // Answering with nullopt cancels the dialog; the pick clears and nothing shown changes.
        t.files.answer(std::nullopt);
        QCOMPARE(t.assistant.pick(), std::nullopt);
        QCOMPARE(t.texts(), before);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FirmwareAssistantTest)
#include "firmware_assistant_test.moc"
