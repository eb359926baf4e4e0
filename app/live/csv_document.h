#pragma once

#include "kit/base/result.h"

#include <QString>

#include <string>

namespace veltoria {

/// The text document through which every CSV export of the live views is saved: written as the
/// UTF-8 bytes of its text with nothing added, never read back.
struct CSVDocument {
    std::string text;

    /// The file dialog's filter for comma-separated text.
    static QString nameFilter() { return QStringLiteral("Comma-separated text (*.csv)"); }

    /// Writes the text to `path` as one regular file, replacing what is there only once the
    /// whole text is on disk. On failure the file at `path` is left as it was and the text says
    /// why, naming the file. Main thread.
    Result<void> write(const QString& path) const;
};

} // namespace veltoria
