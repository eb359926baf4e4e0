#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltoria {

/// A device action the instrument runs on request, by its wire code (9 is unused).
enum class VeltoAction : std::uint8_t {
    panic = 1,
    recalibrateGyro = 2,
    ledSelfTest = 3,
    restoreDefaults = 4,
    zeroOrientation = 5,
    enterBootloader = 6,
    startMic = 7,
    stopMic = 8,
    bluetoothDiscoverableOn = 10,
    bluetoothDiscoverableOff = 11,
    bluetoothMIDIOn = 12,
    bluetoothMIDIOff = 13,
};

constexpr std::uint8_t rawValue(VeltoAction a) {
    return static_cast<std::uint8_t>(a);
}

/// The title the views and the activity log show, such as "MIDI panic".
std::string_view title(VeltoAction a);

// What the firmware must offer for the action; the session applies the capability checks.
constexpr bool needsConfigPages(VeltoAction a) {
    return a == VeltoAction::zeroOrientation;
}
constexpr bool needsBoard(VeltoAction a) {
    return a == VeltoAction::enterBootloader;
}
constexpr bool needsMicrophone(VeltoAction a) {
    return a == VeltoAction::startMic || a == VeltoAction::stopMic;
}
constexpr bool needsBluetooth(VeltoAction a) {
    return a >= VeltoAction::bluetoothDiscoverableOn && a <= VeltoAction::bluetoothMIDIOff;
}

/// Listings over the device actions.
namespace VeltoActions {

/// The twelve actions in code order.
inline constexpr std::array<VeltoAction, 12> allCases = {
    VeltoAction::panic,
    VeltoAction::recalibrateGyro,
    VeltoAction::ledSelfTest,
    VeltoAction::restoreDefaults,
    VeltoAction::zeroOrientation,
    VeltoAction::enterBootloader,
    VeltoAction::startMic,
    VeltoAction::stopMic,
    VeltoAction::bluetoothDiscoverableOn,
    VeltoAction::bluetoothDiscoverableOff,
    VeltoAction::bluetoothMIDIOn,
    VeltoAction::bluetoothMIDIOff,
};

/// The action with this code, or nothing for 9 and codes outside 1 to 13.
constexpr std::optional<VeltoAction> fromRaw(int code) {
    for (VeltoAction a : allCases) {
        if (rawValue(a) == code) {
            return a;
        }
    }
    return std::nullopt;
}

} // namespace VeltoActions

/// Why the instrument refused a request, by the code of its error reply.
enum class VeltoErrorCode : std::uint8_t {
    badVersion = 1,
    unknownType = 2,
    badLength = 3,
    unknownParam = 4,
    outOfRange = 5,
    tooLong = 6,
    unknownAction = 7,
    duplicateParam = 8,
};

constexpr std::uint8_t rawValue(VeltoErrorCode e) {
    return static_cast<std::uint8_t>(e);
}

/// The text the activity log shows, such as "unknown parameter".
std::string_view summary(VeltoErrorCode e);

/// Whether the error reply's detail byte names the parameter concerned.
constexpr bool detailIsParam(VeltoErrorCode e) {
    return e == VeltoErrorCode::unknownParam || e == VeltoErrorCode::outOfRange ||
           e == VeltoErrorCode::duplicateParam;
}

/// Listings over the error codes.
namespace VeltoErrorCodes {

inline constexpr std::array<VeltoErrorCode, 8> allCases = {
    VeltoErrorCode::badVersion,    VeltoErrorCode::unknownType,    VeltoErrorCode::badLength,
    VeltoErrorCode::unknownParam,  VeltoErrorCode::outOfRange,     VeltoErrorCode::tooLong,
    VeltoErrorCode::unknownAction, VeltoErrorCode::duplicateParam,
};

/// The error with this code, or nothing outside 1 to 8.
constexpr std::optional<VeltoErrorCode> fromRaw(int code) {
    if (code < 1 || code > static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return static_cast<VeltoErrorCode>(code);
}

} // namespace VeltoErrorCodes
} // namespace veltoria
