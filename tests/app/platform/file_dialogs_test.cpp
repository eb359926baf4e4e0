/*
 * Tests QtFileDialogs, which opens Qt file dialogs as children of a given window and reports the
 * choice through a callback instead of waiting for it. Each case finds the open dialog among the
 * window's children, checks its mode, title, label or start folder, and closes it with accept or
 * reject through the QDialog base. It then checks that the callback got exactly the expected
 * answer. One case checks that a file dialog starts where the last file was chosen, and that
 * picking a folder does not move that start.
 */
#include "app/platform/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>
#include <vector>

namespace veltoria {

namespace {

// A request that names no folder to start in.
FileDialogs::Request importRequest() {
    // No directory is set, so the dialog's default start folder is what gets tested.
    FileDialogs::Request request;
    request.title = QStringLiteral("Import");
    return request;
}

} // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The window keeps running while a dialog is open; the answer comes once, when it closes.
    void answersOnceWhenTheDialogClosesWithoutBlocking() {
        const QTemporaryDir folder; // empty, so saving asks no question about replacing
        const QString target = folder.filePath(QStringLiteral("velto-export.json"));
        struct Case {
            const char* name;
            bool accept;
            std::optional<QString> expected;
        };
        const std::vector<Case> cases{
            {"saved", true, target},
            {"cancelled", false, std::nullopt},
        };
        // Each case gets a fresh window and QtFileDialogs, so neither a dialog nor a remembered
        // folder carries over to the next case.
        for (const Case& c : cases) {
            QWidget window;
            QtFileDialogs files;
            std::vector<std::optional<QString>> answers;
            files.saveFile(&window,
                           {.title = QStringLiteral("Export"),
                            .nameFilters = {QStringLiteral("Presets (*.json)")},
                            .suggestedName = QStringLiteral("velto-export.json"),
                            .directory = folder.path()},
                           [&](std::optional<QString> path) { answers.push_back(path); });
            // The dialog is found as a child of window while still open after saveFile returned.
            auto* dialog = window.findChild<QFileDialog*>();
            QVERIFY2(dialog != nullptr, c.name);
            QVERIFY2(answers.empty(), c.name); // the call returned before any answer
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Export"));
            QDialog* asDialog = dialog; // accept() is protected on QFileDialog itself
            if (c.accept) {
                asDialog->accept();
            } else {
                asDialog->reject();
            }
            // Closing gives exactly one answer: the target path on accept, nullopt on reject.
            QCOMPARE(answers.size(), std::size_t{1});
            QCOMPARE(answers.front(), c.expected);
        }
    }

    void aDialogStartsWhereTheLastFileWasChosenElseAtHome() {
        const QTemporaryDir folder;
        const QString picked = folder.filePath(QStringLiteral("lead.velto.json"));
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QWidget window;
        QtFileDialogs files;
        // Opens an import dialog, reads the folder it starts in, and rejects it. last() takes the
        // newest dialog, since earlier ones may still be children of window.
        const auto startOfNext = [&] {
            files.openFile(&window, importRequest(), [](auto) {});
            QFileDialog* dialog = window.findChildren<QFileDialog*>().last();
            const QString start = dialog->directory().absolutePath();
            static_cast<QDialog*>(dialog)->reject();
            return start;
        };
        // Never the process's working folder.
        QCOMPARE(startOfNext(), QDir::home().absolutePath());

        std::optional<QString> answer;
        files.openFile(&window, importRequest(),
                       [&](std::optional<QString> path) { answer = path; });
        QFileDialog* dialog = window.findChildren<QFileDialog*>().last();
        // The folder is set before the file is selected, so accept answers with picked.
        dialog->setDirectory(folder.path());
        dialog->selectFile(picked);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(answer, std::optional(QFileInfo(picked).absoluteFilePath()));
        QCOMPARE(startOfNext(), QDir(folder.path()).absolutePath());

        // A folder picked as such, a drive say, is not where files are looked for next.
        const QTemporaryDir drive;
        FileDialogs::Request driveRequest;
        driveRequest.title = QStringLiteral("Drive");
        driveRequest.directory = drive.path();
        // Accepting a folder dialog must leave the next file dialog's start folder where the last
        // file was chosen.
        files.openFolder(&window, driveRequest, [](auto) {});
        static_cast<QDialog*>(window.findChildren<QFileDialog*>().last())->accept();
        QCOMPARE(startOfNext(), QDir(folder.path()).absolutePath());
    }

    void aFolderDialogStartsInTheGivenFolderAndNamesItsConfirmButton() {
        const QTemporaryDir folder;
        QWidget window;
        QtFileDialogs files;
        std::optional<QString> answer;
        FileDialogs::Request request;
        request.title = QStringLiteral("Choose the drive");
        request.directory = folder.path();
        request.acceptLabel = QStringLiteral("Allow");
        files.openFolder(&window, request, [&](std::optional<QString> path) { answer = path; });
        auto* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Allow"));
        QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        static_cast<QDialog*>(dialog)->reject();
        QCOMPARE(answer, std::nullopt);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FileDialogsTest)
#include "file_dialogs_test.moc"
