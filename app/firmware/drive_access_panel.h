#pragma once

class QWidget;

namespace veltoria {

class FileDialogs;
class FirmwareUpdate;

/// Answers the firmware update's requests for the board's drive: each opens a folder dialog
/// over `parent` through `files`, without blocking, that starts in the suggested drive and
/// confirms with "Allow"; the choice, or a cancel, goes back to the update. Stops with `parent`.
/// Main thread only.
void answerDriveAccessRequests(FirmwareUpdate& firmware, FileDialogs& files, QWidget* parent);

} // namespace veltoria
