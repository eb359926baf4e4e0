#pragma once

class QMessageBox;
class QWidget;

namespace veltoria {

class FirmwareUpdate;

/// Opens the firmware backup folder in the desktop's file manager. Where no program opens
/// folders, a message over `over` says where the folder is instead, in text the user can
/// select and copy. Returns that message (open, and deleted once closed), or null when the
/// folder was opened. Main thread only.
QMessageBox* showFirmwareBackups(FirmwareUpdate& firmware, QWidget* over);

} // namespace veltoria
