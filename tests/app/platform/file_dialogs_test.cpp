#include "app/platform/file_dialogs.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>
#include <vector>

namespace veltoria {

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
            QCOMPARE(answers.size(), std::size_t{1});
            QCOMPARE(answers.front(), c.expected);
        }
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
