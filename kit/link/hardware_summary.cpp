/*
 * Condenses a board's hello reply, latest sensor frame, USB scan, fitted extras and device status
 * into one summary. The constructor maps the raw inputs onto presence values and flags. The status
 * is kept only when a hello is at hand, and the touch strip is judged only when both hello and
 * frame are present. The derived methods build on each other: `model` rests on `batteryFitted`,
 * `hasBLE` and `hasLinearSensor`, `additions` on `model`, and `modelTitle` on both. The
 * capability, panel and missing-sensor lists read the same fields, so they stay consistent with
 * one another.
 */
#include "kit/link/hardware_summary.h"

#include "kit/base/format.h"

#include <utility>

namespace veltoria {
namespace {

using Presence = HardwareSummary::Presence;
using Model = HardwareSummary::Model;
using SensorPanel = HardwareSummary::SensorPanel;

// Off, disabled and absent all fall through to absent, as does any value outside the listed
// states.
Presence motionPresence(SensorState state) {
    switch (state) {
    case SensorState::initializing:
        return Presence::starting;
    case SensorState::running:
        return Presence::present;
    case SensorState::retrying:
        return Presence::faulty;
    case SensorState::off:
    case SensorState::disabled:
    case SensorState::absent:
        break;
    }
    return Presence::absent;
}

// The touch strip has no faulty state: a strip that does not answer is taken as not attached.
Presence linearPresence(int stateCode) {
    // The frame carries the strip's state as a raw integer, so it is compared against the sensor
    // states' raw values. Retrying, or any other code, gives absent.
    if (stateCode == rawValue(SensorState::initializing)) {
        return Presence::starting;
    }
    if (stateCode == rawValue(SensorState::running)) {
        return Presence::present;
    }
    return Presence::absent;
}

// The order sets precedence. A hello that denies the sensor wins over any frame, then the frame's
// state decides. A hello alone means present, and with neither input the presence is unknown.
Presence motionPresence(const std::optional<VeltoReply::Hello>& hello,
                        const std::optional<TelemetryFrame>& telemetry) {
    // A board that reports itself without the motion sensor has none, whatever frames say.
    if (hello && !hello->hasMotionSensor()) {
        return Presence::absent;
    }
    if (telemetry) {
        return motionPresence(telemetry->imuState());
    }
    return hello ? Presence::present : Presence::unknown;
}

} // namespace

// ---- Port ---------------------------------------------------------------------------------------

HardwareSummary::Port::Role HardwareSummary::Port::role(int interface) {
    switch (interface) {
    case 1:
        return Role::diagnostics;
    case 5:
        return Role::microphonePCM;
    default:
        return Role::other;
    }
}

std::string_view rawValue(HardwareSummary::Port::Role role) {
    switch (role) {
    case HardwareSummary::Port::Role::diagnostics:
        return "diagnostics";
    case HardwareSummary::Port::Role::microphonePCM:
        return "microphonePCM";
    case HardwareSummary::Port::Role::other:
        break;
    }
    return "other";
}

// ---- Model and sensor panels ------------------------------------------------------------------

std::string_view rawValue(HardwareSummary::Model model) {
    switch (model) {
    case Model::zr0:
        return "ZR0";
    case Model::zr1:
        return "ZR1";
    case Model::zr2:
        return "ZR2";
    case Model::yr1:
        return "YR1";
    }
    // Reached only for a value outside the four enumerators.
    return "ZR0";
}

std::string_view title(HardwareSummary::Model model) {
    // Only ZR0 has a longer shown name; the other models show their raw text.
    return model == Model::zr0 ? "ZR0 Veltoria Zero" : rawValue(model);
}

std::optional<HardwareSummary::Model> HardwareSummary::modelFromRaw(std::string_view raw) {
    // The comparison is exact and case-sensitive, so "zr1" gives nothing.
    for (Model model : {Model::zr0, Model::zr1, Model::zr2, Model::yr1}) {
        if (rawValue(model) == raw) {
            return model;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(HardwareSummary::SensorPanel panel) {
    switch (panel) {
    case SensorPanel::motion:
        return "motion";
    case SensorPanel::linearSensor:
        return "linearSensor";
    case SensorPanel::microphone:
        break;
    }
    return "microphone";
}

// ---- USBInfo ------------------------------------------------------------------------------------

std::string HardwareSummary::USBInfo::idString() const {
    return cformat("%04x:%04x", vendorID, productID);
}

// Returns the first matching port in scan order; further PCM ports are ignored.
std::optional<HardwareSummary::Port> HardwareSummary::USBInfo::pcmPort() const {
    for (const Port& port : ports) {
        if (port.role() == Port::Role::microphonePCM) {
            return port;
        }
    }
    return std::nullopt;
}

// ---- Building -----------------------------------------------------------------------------------

HardwareSummary::HardwareSummary(const std::optional<VeltoReply::Hello>& hello,
                                 const std::optional<TelemetryFrame>& telemetry,
                                 std::optional<USBInfo> usbInfo, std::string transportName,
                                 bool microphoneRunning, Extras boardExtras,
                                 std::optional<DeviceStatus> deviceStatus)
    : motionSensor(motionPresence(hello, telemetry)), usb(std::move(usbInfo)),
      transport(std::move(transportName)), extras(boardExtras) {
    // Without a hello, `connected` stays false, every hello field keeps its default and the given
    // status is dropped.
    if (hello) {
        connected = true;
        firmware = hello->firmwareString();
        protocolVersion = hello->protocolVersion;
        bootID = hello->bootID;
        debugSynthBuild = hello->isPCMSynthBuild();
        multiTouch = hello->supportsMultiTouch();
        bleMIDI = hello->hasBLEMIDI();
        status = std::move(deviceStatus);
        // Only firmware with the board capability reports a microphone in its variant bits.
        microphone = hello->hasMicrophone();
        // The running flag counts only when the firmware offers the microphone.
        microphoneOn = microphone && microphoneRunning;
    }
    if (telemetry) {
        motionCalibrated = telemetry->calibrated();
        // Frames without a hello leave the strip unknown rather than absent.
        if (hello) {
            linearSensor = linearPresence(telemetry->veltoStateCode);
        }
    }
}

// ---- Derived values -----------------------------------------------------------------------------

bool HardwareSummary::hasLinearSensor() const {
    // Only starting or present count; unknown does not, and `linearPresence` never yields faulty.
    return linearSensor == Presence::starting || linearSensor == Presence::present;
}

bool HardwareSummary::hasBLE() const {
    // An unknown or false `extras.ble` does not count.
    return bleMIDI || extras.ble == true;
}

std::optional<bool> HardwareSummary::batteryFitted() const {
    // A status whose battery is unknown defers to the extras, which may themselves be unknown.
    if (status && status->battery != DeviceStatus::Battery::unknown) {
        return status->battery == DeviceStatus::Battery::present;
    }
    return extras.battery;
}

HardwareSummary::Model HardwareSummary::model() const {
    // For example, a battery that is only unknown already makes the board a ZR0. With battery and
    // BLE but LED and buttons unknown, it is a ZR1. With all three and a running strip, it is a
    // YR1.
    if (batteryFitted() != true || !hasBLE()) {
        return Model::zr0;
    }
    if (extras.ledAndButtons != true) {
        return Model::zr1;
    }
    return hasLinearSensor() ? Model::yr1 : Model::zr2;
}

std::vector<std::string> HardwareSummary::additions() const {
    // The YR1 name already implies the touch strip; any other model fitted with one gets it as an
    // addition, as in "ZR1 + linear sensor".
    if (hasLinearSensor() && model() != Model::yr1) {
        return {"linear sensor"};
    }
    return {};
}

std::string HardwareSummary::modelTitle() const {
    std::string text(title(model()));
    for (const std::string& addition : additions()) {
        text += " + " + addition;
    }
    return text;
}

std::vector<std::string> HardwareSummary::capabilities() const {
    if (!connected) {
        return {};
    }
    std::vector<std::string> list = {"USB MIDI"};
    // Unknown, starting and faulty motion sensors are all listed, because only absent excludes
    // them.
    if (motionSensor != Presence::absent) {
        list.emplace_back("motion sensor");
    }
    if (hasLinearSensor()) {
        // With multi-touch this gives "linear sensor (5 touches)".
        list.push_back(multiTouch ? cformat("linear sensor (%d touches)", maxTouches)
                                  : "linear sensor");
    }
    if (microphone) {
        list.emplace_back("microphone (test)");
    }
    if (batteryFitted() == true) {
        list.emplace_back("battery");
    }
    // Bluetooth MIDI takes precedence; plain "BLE" appears only when the firmware lacks MIDI but
    // the extras say Bluetooth is fitted.
    if (bleMIDI) {
        list.emplace_back("BLE MIDI");
    } else if (extras.ble == true) {
        list.emplace_back("BLE");
    }
    if (extras.ledAndButtons == true) {
        list.emplace_back("LED and buttons");
    }
    return list;
}

std::vector<HardwareSummary::SensorPanel> HardwareSummary::sensorPanels() const {
    std::vector<SensorPanel> panels;
    if (motionSensor != Presence::absent) {
        panels.push_back(SensorPanel::motion);
    }
    // Unlike `hasLinearSensor`, an unknown strip still gets its panel.
    if (linearSensor != Presence::absent) {
        panels.push_back(SensorPanel::linearSensor);
    }
    if (microphone) {
        panels.push_back(SensorPanel::microphone);
    }
    return panels;
}

std::vector<std::string> HardwareSummary::missingSensors() const {
    if (!connected) {
        return {};
    }
    std::vector<std::string> list;
    // An unknown sensor is not reported as missing; only one known to be absent is.
    if (motionSensor == Presence::absent) {
        list.emplace_back("Motion sensor: not fitted on this board.");
    }
    if (linearSensor == Presence::absent) {
        list.emplace_back("Linear sensor: not attached.");
    }
    if (!microphone) {
        list.emplace_back(
            "Microphone: this firmware does not offer the testing-only capture path.");
    }
    return list;
}

} // namespace veltoria
