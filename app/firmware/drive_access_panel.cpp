/*
 * Connects the update's drive-access signal to a folder dialog that does not block. The user's
 * choice goes back through driveAccessAnswered, and a cancel becomes an empty optional.
 */
#include "app/firmware/drive_access_panel.h"

#include "app/model/firmware_update.h"
#include "app/platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace veltoria {

void answerDriveAccessRequests(FirmwareUpdate& firmware, FileDialogs& files, QWidget* parent) {
    // Giving parent as the connection's context ends the connection when parent is destroyed.
    // files is captured by reference, so it must outlive parent. The QPointer turns an answer that
    // arrives after the update is gone into a no-op.
    QObject::connect(&firmware, &FirmwareUpdate::driveAccessRequested, parent,
                     [&files, parent, update = QPointer<FirmwareUpdate>(&firmware)](
                         const QString& message, const QString& folder) {
                         FileDialogs::Request request;
                         request.title = message;
                         request.directory = folder;
                         request.acceptLabel = QStringLiteral("Allow");
                         files.openFolder(parent, request, [update](std::optional<QString> path) {
                             if (!update) {
                                 return;
                             }
                             update->driveAccessAnswered(
                                 path ? std::optional<std::filesystem::path>(path->toStdString())
                                      : std::nullopt);
                         });
                     });
}

} // namespace veltoria
