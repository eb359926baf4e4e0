// The label/value lines of the hardware page and the texts they are made of.

#include "kit/base/format.h"
#include "kit/link/hardware_summary.h"

#include <algorithm>
#include <cstddef>

namespace veltoria {
namespace {

using Presence = HardwareSummary::Presence;
using Port = HardwareSummary::Port;

// A middle dot with a space on each side, joining the parts of one value.
constexpr const char* separator = " \u00B7 ";

// Places the separator only between parts, so an empty list gives empty text and one part gives
// that part alone.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += between;
        }
        text += parts[i];
    }
    return text;
}

// Unrecognised interfaces show their number, for example 3 gives "interface 3".
std::string portLabel(int interface) {
    switch (Port::role(interface)) {
    case Port::Role::microphonePCM:
        return "PCM (microphone)";
    case Port::Role::diagnostics:
        return "diagnostics";
    case Port::Role::other:
        break;
    }
    return "interface " + formatInteger(interface);
}

std::string optionalFlagText(std::optional<bool> flag, const char* unknown, const char* yes,
                             const char* no) {
    // An absent flag means the fact is unknown, which is shown differently from "no".
    if (!flag) {
        return unknown;
    }
    return *flag ? yes : no;
}

std::string linkText(const DeviceStatus& status) {
    std::string text = status.bluetoothMIDIText();
    // Other reasons for Bluetooth being off add nothing to the text.
    switch (status.offReason) {
    case DeviceStatus::BluetoothOff::noBattery:
        text += " \u00B7 Bluetooth needs a battery";
        break;
    case DeviceStatus::BluetoothOff::checkingBattery:
        text += " \u00B7 checking for a battery";
        break;
    default:
        break;
    }
    return text;
}

} // namespace

std::vector<HardwareSummary::Row> HardwareSummary::rows() const {
    // A disconnected board gets only this row, whatever else the summary holds.
    if (!connected) {
        return {{"Board", "not connected"}};
    }
    std::vector<Row> list = {
        {"Model", modelTitle()},
        {"Capabilities", joined(capabilities(), ", ")},
        {"Firmware", firmwareText()},
    };
    // The USB ID row appears only after a scan; a non-empty name follows the id, as in "1209:0003
    // · name".
    if (usb) {
        std::string id = usb->idString();
        if (!usb->name.empty()) {
            id += separator + usb->name;
        }
        list.push_back({"USB ID", id});
    }
    list.push_back({"Motion sensor (IMU)", motionText()});
    list.push_back({"Linear sensor", linearText()});
    list.push_back({"Microphone", microphoneText()});
    list.push_back({"Battery", batteryText()});
    list.push_back({"BLE", bleText()});
    list.push_back({"Transport", transportText()});
    if (usb && !usb->ports.empty()) {
        list.push_back({"Serial ports", portsText()});
    }
    return list;
}

std::string HardwareSummary::firmwareText() const {
    std::string text = firmware.value_or("?");
    // A missing protocol version shows as "v0".
    text += " \u00B7 protocol v" + formatInteger(protocolVersion.value_or(0));
    text += debugSynthBuild ? " \u00B7 debug synth build" : " \u00B7 standard build";
    if (bootID) {
        text += " \u00B7 boot ID " + formatInteger(*bootID);
    }
    return text;
}

std::string HardwareSummary::motionText() const {
    switch (motionSensor) {
    case Presence::unknown:
        return "\u2013";
    case Presence::starting:
        return "starting";
    case Presence::present:
        // Only a known false calibration adds "calibrating"; an unknown calibration shows plain
        // "running".
        return motionCalibrated == false ? "running, calibrating" : "running";
    case Presence::faulty:
        return "fitted, not responding";
    case Presence::absent:
        break;
    }
    return "not fitted";
}

std::string HardwareSummary::linearText() const {
    switch (linearSensor) {
    case Presence::unknown:
        return "\u2013 (shown once sensor data arrives)";
    case Presence::starting:
        return "starting";
    case Presence::present:
        // This gives, for example, "attached · 30 channels · up to 5 touches", or "… · 1 touch"
        // without multi-touch.
        return cformat("attached \u00B7 %d channels \u00B7 ", linearSensorChannels) +
               (multiTouch ? cformat("up to %d touches", maxTouches) : "1 touch");
    case Presence::faulty:
    // Faulty is shown the same as absent, matching the strip having no faulty state.
    case Presence::absent:
        break;
    }
    return "not attached";
}

std::string HardwareSummary::microphoneText() const {
    if (!microphone) {
        return "not offered by this firmware";
    }
    return microphoneOn ? "test capture on" : "test capture available, off";
}

std::string HardwareSummary::batteryText() const {
    // A status, when present, decides the battery text even if the extras say otherwise.
    if (status) {
        return status->batteryText();
    }
    return optionalFlagText(extras.battery, "not reported by this firmware", "fitted", "none");
}

std::string HardwareSummary::bleText() const {
    if (!bleMIDI) {
        return optionalFlagText(extras.ble, "not in this firmware", "available", "none");
    }
    // With Bluetooth MIDI but no status yet, a fixed pairing hint stands in for the live Bluetooth
    // state.
    if (!status) {
        return "BLE MIDI on \u00B7 advertises as \u201CVeltoria\u201D plus a 4-character ID "
               "\u00B7 pair in Bluetooth MIDI";
    }
    return status->discoverableText() + separator + linkText(*status);
}

std::string HardwareSummary::transportText() const {
    std::string text = transport + " \u00B7 MIDI port 1 instrument, port 2 configuration";
    if (bleMIDI) {
        text += " \u00B7 BLE MIDI instrument only";
    }
    return text;
}

std::string HardwareSummary::portsText() const {
    // Sorts a copy so the summary itself is left unchanged; the stable sort keeps scan order among
    // ports with equal interface numbers.
    std::vector<Port> ports = usb ? usb->ports : std::vector<Port>{};
    std::stable_sort(ports.begin(), ports.end(),
                     [](const Port& a, const Port& b) { return a.interface < b.interface; });
    std::vector<std::string> parts;
    for (const Port& port : ports) {
        parts.push_back(portLabel(port.interface) + " " + port.path);
    }
    return joined(parts, separator);
}

} // namespace veltoria
