/*
 * Maps each device action, and each error code of the instrument's replies, to the fixed text
 * shown for it. Both switches name every enumerator, so the empty string after each is returned
 * only for a value outside the enumeration, such as one cast directly from a wire code.
 */
#include "kit/link/velto_action.h"

namespace veltoria {

std::string_view title(VeltoAction a) {
    switch (a) {
    case VeltoAction::panic:
        return "MIDI panic";
    case VeltoAction::recalibrateGyro:
        return "Recalibrate gyro";
    case VeltoAction::ledSelfTest:
        return "LED self-test";
    case VeltoAction::restoreDefaults:
        return "Restore firmware defaults";
    case VeltoAction::zeroOrientation:
        // zeroOrientation is also the one action for which needsConfigPages is true.
        return "Set current orientation as level";
    case VeltoAction::enterBootloader:
        return "Restart for a firmware update";
    case VeltoAction::startMic:
        return "Start microphone test";
    case VeltoAction::stopMic:
        return "Stop microphone test";
    case VeltoAction::bluetoothDiscoverableOn:
        return "Discoverable on";
    case VeltoAction::bluetoothDiscoverableOff:
        return "Discoverable off";
    case VeltoAction::bluetoothMIDIOn:
        return "Bluetooth MIDI on";
    case VeltoAction::bluetoothMIDIOff:
        return "Bluetooth MIDI off";
    }
    // VeltoActions::fromRaw never yields 9 or any other unlisted code, so only a direct cast
    // reaches this line.
    return "";
}

std::string_view summary(VeltoErrorCode e) {
    switch (e) {
    case VeltoErrorCode::badVersion:
        return "unsupported protocol version";
    case VeltoErrorCode::unknownType:
        return "unknown request type";
    case VeltoErrorCode::badLength:
        return "malformed request length";
    case VeltoErrorCode::unknownParam:
        return "unknown parameter";
    case VeltoErrorCode::outOfRange:
        return "value out of range";
    case VeltoErrorCode::tooLong:
        return "request longer than 64 bytes";
    case VeltoErrorCode::unknownAction:
        return "unknown action";
    case VeltoErrorCode::duplicateParam:
        return "parameter repeated in one request";
    }
    // VeltoErrorCodes::fromRaw only produces codes 1 to 8, so only a direct cast reaches this
    // line.
    return "";
}

} // namespace veltoria
