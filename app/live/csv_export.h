#pragma once

#include "app/live/csv_document.h"
#include "app/platform/file_dialogs.h"

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace veltoria {

/// One view's CSV export: holds the document taken when the user asked, asks where to save it
/// through the file dialogs, writes it there and shows a failed write in its error label. A
/// cancelled dialog changes nothing and says nothing.
///
/// Main thread only; owned by the view, which places `errorLabel()` in its layout.
class CSVExport : public QObject {
    Q_OBJECT

public:
    /// Saves through `files` with `suggestedName` offered, the dialog parented to `view`.
    CSVExport(FileDialogs& files, QString suggestedName, QWidget* view);

    /// Asks where to save `document`. Ignored while an earlier export still waits for its
    /// dialog.
    void start(CSVDocument document);
    /// A document waits for the dialog's answer.
    bool exporting() const { return exporting_.has_value(); }

    /// The red line saying why the last export failed; hidden until one fails and again when
    /// the next one starts.
    QLabel* errorLabel() const { return error_; }

signals:
    /// An export ended: written, failed or cancelled.
    void finished();

private:
    void answered(std::optional<QString> path);

    FileDialogs& files_;
    QString suggestedName_;
    QWidget* view_;
    QLabel* error_;
    std::optional<CSVDocument> exporting_;
};

} // namespace veltoria
