/*
 * Saves a CSV document's text through a QSaveFile, which writes to a temporary file and only
 * replaces the target on commit. Each failing step returns one message naming the file and its
 * cause.
 */
#include "app/live/csv_document.h"

#include <QFileInfo>
#include <QSaveFile>

namespace veltoria {

Result<void> CSVDocument::write(const QString& path) const {
    QSaveFile file(path);
    // The lambda reads the file's error string when it is called, so each failure reports the
    // error of the step that failed.
    const auto failure = [&] {
        return Failure{QStringLiteral("Could not save \u201C%1\u201D: %2.")
                           .arg(QFileInfo(path).fileName(), file.errorString())
                           .toStdString()};
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return failure();
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        // A short write is abandoned so that no commit can replace the target with partial text.
        file.cancelWriting();
        return failure();
    }
    if (!file.commit()) {
        return failure();
    }
    return {};
}

} // namespace veltoria
