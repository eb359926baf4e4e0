#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace veltoria {

/// Asks the user for a file or folder without blocking the window: the seam between the views
/// that import, export and back up and the desktop's file dialogs, so that tests answer in place
/// of the user.
class FileDialogs {
public:
    /// What a dialog asks for.
    struct Request {
        QString title;
        /// Filters such as "Presets (*.json)"; empty offers every file.
        QStringList nameFilters;
        /// For saving: the file name offered.
        QString suggestedName;
        /// The folder the dialog starts in; empty for the last one a file was chosen in, else
        /// the user's home folder.
        QString directory;
        /// The text of the button that confirms the choice; empty for the dialog's own.
        QString acceptLabel = {};
    };
    /// Receives the chosen path, or nothing when the user cancelled. Called once, on the main
    /// thread, after the call that opened the dialog has returned.
    using Answer = std::function<void(std::optional<QString> path)>;

    virtual ~FileDialogs() = default;

    /// Asks for an existing file to read. Main thread.
    virtual void openFile(QWidget* parent, const Request& request, Answer answer) = 0;
    /// Asks where to write a file; the dialog confirms replacing an existing one. Main thread.
    virtual void saveFile(QWidget* parent, const Request& request, Answer answer) = 0;
    /// Asks for an existing folder (a drive, say). Main thread.
    virtual void openFolder(QWidget* parent, const Request& request, Answer answer) = 0;
};

/// The desktop's own file dialogs, each opened window-modal and without a nested event loop,
/// in the window's colours where the dialog is Qt's own. A dialog that names no folder starts
/// where the last file was chosen, else in the home folder, never in the process's working
/// folder.
class QtFileDialogs final : public FileDialogs {
public:
    void openFile(QWidget* parent, const Request& request, Answer answer) override;
    void saveFile(QWidget* parent, const Request& request, Answer answer) override;
    void openFolder(QWidget* parent, const Request& request, Answer answer) override;

private:
    // Shared with the open dialogs, which may answer after this object is gone.
    std::shared_ptr<QString> lastFolder_ = std::make_shared<QString>();
};

} // namespace veltoria
