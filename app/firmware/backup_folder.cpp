/*
 * Opens the firmware backup folder through the update model; only when that fails does it build a
 * warning box that names the folder, so the user can find it by hand.
 */
#include "app/firmware/backup_folder.h"

#include "app/look/alert_box.h"
#include "app/model/firmware_update.h"

#include <QMessageBox>
#include <QString>

namespace veltoria {

QMessageBox* showFirmwareBackups(FirmwareUpdate& firmware, QWidget* over) {
    // A true result means the folder was opened elsewhere, so no box is made and the caller gets
    // null.
    if (firmware.showBackupsInFileManager()) {
        return nullptr;
    }
    const QString folder = QString::fromStdString(firmware.firmwareBackupFolder().string());
    QMessageBox* box = AlertBox::make(
        over, AlertBox::Symbol::warning, QStringLiteral("Firmware backups"),
        QStringLiteral("No program to open folders was found on this computer. Your firmware "
                       "backups are in this folder:\n\n%1")
            .arg(folder));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AlertBox::addButton(box, QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace veltoria
