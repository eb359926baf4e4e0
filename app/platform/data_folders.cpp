/*
 * Builds the list of firmware folders: the one found from the program's own folder, then the
 * user's data folder when the platform names one, skipping the second when both clean to the same
 * path.
 */
#include "app/platform/data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace veltoria {

std::vector<std::filesystem::path> firmwareFolders() {
    const QString inPrefix = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/" VELTORIA_DATA_FROM_BIN "/veltoria/firmware");
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    std::vector<std::filesystem::path> folders{QDir::cleanPath(inPrefix).toStdString()};
    // An empty data location leaves only the installed folder in the list.
    if (!dataHome.isEmpty()) {
        const std::filesystem::path user =
            QDir::cleanPath(dataHome + QStringLiteral("/veltoria/firmware")).toStdString();
        // Installed into ~/.local, both name the same folder.
        if (std::find(folders.begin(), folders.end(), user) == folders.end()) {
            folders.push_back(user);
        }
    }
    return folders;
}

} // namespace veltoria
