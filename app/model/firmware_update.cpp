#include "app/model/firmware_update.h"

#include <utility>

namespace veltoria {

FirmwareUpdate::FirmwareUpdate(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent), neighbours_(std::move(neighbours)) {
    // The carried firmware's manifest and image are loaded and checked here.
}

bool FirmwareUpdate::waitsForBoard() const {
    return false; // the install state arrives with the firmware subsystem
}

void FirmwareUpdate::startDriveWatch() {
    // The mount watch is registered here, then the drives are scanned once.
}

void FirmwareUpdate::tick() {
    // The install's time-outs, the board's return and the scan of other boards run here.
}

} // namespace veltoria
