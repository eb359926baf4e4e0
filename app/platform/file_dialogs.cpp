#include "app/platform/file_dialogs.h"

#include <QFileDialog>

#include <memory>
#include <utility>

namespace veltoria {
namespace {

// Opens a dialog that deletes itself when closed and answers once, with the first selected path
// when accepted and with nothing otherwise.
void ask(QWidget* parent, const FileDialogs::Request& request, QFileDialog::AcceptMode mode,
         QFileDialog::FileMode fileMode, FileDialogs::Answer answer) {
    auto* dialog = new QFileDialog(parent, request.title, request.directory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory) {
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
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty()) {
                             answer(files.first());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}

} // namespace

void QtFileDialogs::openFile(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, std::move(answer));
}

void QtFileDialogs::saveFile(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptSave, QFileDialog::AnyFile, std::move(answer));
}

void QtFileDialogs::openFolder(QWidget* parent, const Request& request, Answer answer) {
    ask(parent, request, QFileDialog::AcceptOpen, QFileDialog::Directory, std::move(answer));
}

} // namespace veltoria
