/*
 * Loads a whole resource file as bytes, or nothing when opening or reading it fails.
 */
#include "app/platform/resource_files.h"

#include <QFile>

namespace veltoria {

std::optional<std::vector<std::uint8_t>> readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // An empty readAll may mean an empty file or a failed read, and only the error state tells
    // which.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace veltoria
