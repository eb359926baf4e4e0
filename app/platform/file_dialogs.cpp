/*
 * Opens Qt file dialogs for the three kinds of choice through one helper, which sets up a
 * self-deleting dialog and answers through the callback when it finishes. The folder of the last
 * chosen file lives in a shared string that each dialog's handler holds, so it outlives this
 * object and sets where later dialogs start.
 */
#include "app/platform/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace veltoria {
namespace {

// Opens a dialog that deletes itself when closed and answers once, with the first selected path
// when accepted and with nothing otherwise. A chosen file's folder is where the next dialog
// starts.
void ask(QWidget* parent, const FileDialogs::Request& request, QFileDialog::AcceptMode acceptMode,
         QFileDialog::FileMode mode, const std::shared_ptr<QString>& lastFolder,
         FileDialogs::Answer answer) {
    // The request's own folder wins; otherwise the last chosen file's folder, else home, so the
    // process's working folder is never used.
    QString start = request.directory;
    if (start.isEmpty()) {
        start = lastFolder->isEmpty() ? QDir::homePath() : *lastFolder;
    }
    auto* dialog = new QFileDialog(parent, request.title, start);
    // The dialog frees itself on close, so nothing else owns or deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(acceptMode);
    dialog->setFileMode(mode);
    if (mode == QFileDialog::Directory) {
        dialog->setOption(QFileDialog::ShowDirsOnly);
    }
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
    }
    if (!request.suggestedName.isEmpty()) {
        dialog->selectFile(request.suggestedName);
    }
    if (!request.acceptLabel.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
    }
    // The dialog is the connection's context, so the handler goes with it; it holds the shared
    // folder string, not this object.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, mode, lastFolder, answer = std::move(answer)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         if (result != QDialog::Accepted || files.isEmpty()) {
                             answer(std::nullopt);
                             return;
                         }
                         // A drive or other folder picked as such is no place for files.
                         if (mode != QFileDialog::Directory) {
                             *lastFolder = QFileInfo(files.first()).absolutePath();
                         }
                         answer(files.first());
                     });
    // open() shows the dialog window-modal and returns at once; the answer comes later, from
    // finished.
    dialog->open();
}

} // namespace

void QtFileDialogs::openFile(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, lastFolder_,
        std::move(answer));
}

void QtFileDialogs::saveFile(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptSave, QFileDialog::AnyFile, lastFolder_,
        std::move(answer));
}

void QtFileDialogs::openFolder(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::Directory, lastFolder_,
        std::move(answer));
}

} // namespace veltoria
