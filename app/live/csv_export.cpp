/*
 * Runs one CSV export at a time. start keeps the document and opens the save dialog. answered
 * writes the kept document to the chosen path, shows any failure in the red error label and then
 * emits finished.
 */
#include "app/live/csv_export.h"

#include "app/look/color.h"
#include "app/look/typography.h"

#include <QLabel>
#include <QPointer>

#include <utility>

namespace veltoria {

CSVExport::CSVExport(FileDialogs& files, QString suggestedName, QWidget* view)
    : QObject(view), files_(files), suggestedName_(std::move(suggestedName)), view_(view),
      error_(Typography::label({}, TextStyle::callout, Color::red())) {
    error_->setObjectName(QStringLiteral("exportError"));
    error_->hide();
}

void CSVExport::start(CSVDocument document) {
    // While a dialog is open, a second request is dropped rather than queued.
    if (exporting_) {
        return;
    }
    exporting_ = std::move(document);
    error_->hide();
    FileDialogs::Request request{.title = QStringLiteral("Export CSV"),
                                 .nameFilters = {CSVDocument::nameFilter()},
                                 .suggestedName = suggestedName_,
                                 .directory = {}};
    // The answer may come after the view is gone.
    files_.saveFile(view_, request,
                    [self = QPointer<CSVExport>(this)](std::optional<QString> path) {
                        // The QPointer becomes null once this export is destroyed, so an answer
                        // that arrives after the view is gone does nothing.
                        if (self) {
                            self->answered(std::move(path));
                        }
                    });
}

void CSVExport::answered(std::optional<QString> path) {
    // exporting_ is cleared before writing, so the next export can start whether or not this write
    // fails. With no path (cancelled), only finished is emitted.
    const std::optional<CSVDocument> document = std::exchange(exporting_, std::nullopt);
    if (path && document) {
        const Result<void> written = document->write(*path);
        if (!written) {
            error_->setText(QString::fromStdString(written.error()));
            error_->show();
        }
    }
    emit finished();
}

} // namespace veltoria
