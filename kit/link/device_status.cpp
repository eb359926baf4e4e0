/*
 * Converts the instrument's 7-byte status payload to and from DeviceStatus and turns its fields
 * into display texts and battery symbol names. fromPayload checks the length, the format byte and
 * the 7-bit rule, then unpacks flags and codes through the helpers below. payload packs the same
 * layout back, keeping every byte below 0x80.
 */
#include "kit/link/device_status.h"

#include "kit/base/format.h"
#include "kit/link/seven_bit.h"

#include <algorithm>

namespace veltoria {
namespace {

constexpr int maxFourteenBit = 16383;
// Written when the percent is absent; fromPayload reads any byte above 100 back as absent.
constexpr int percentUnknown = 127;

// Low two bits of byte 1; code 0 and the unused code 3 both read as unknown.
DeviceStatus::Battery batteryFromBits(std::uint8_t bits) {
    switch (bits & 0x03) {
    case 1:
        return DeviceStatus::Battery::absent;
    case 2:
        return DeviceStatus::Battery::present;
    default:
        return DeviceStatus::Battery::unknown;
    }
}

// Low three bits of byte 6; codes 4 to 7 fall back to off.
DeviceStatus::Link linkFromBits(std::uint8_t bits) {
    const int code = bits & 0x07;
    return code <= 3 ? static_cast<DeviceStatus::Link>(code) : DeviceStatus::Link::off;
}

// Bits 3 to 5 of byte 6; codes 6 and 7 read as unavailable.
DeviceStatus::BluetoothOff offReasonFromBits(std::uint8_t bits) {
    const int code = (bits >> 3) & 0x07;
    return code <= 5 ? static_cast<DeviceStatus::BluetoothOff>(code)
                     : DeviceStatus::BluetoothOff::unavailable;
}

} // namespace

std::optional<DeviceStatus> DeviceStatus::fromPayload(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != payloadLength || bytes[0] != format) {
        return std::nullopt;
    }
    if (!seven_bit::allSevenBit(bytes)) {
        return std::nullopt;
    }
    DeviceStatus s;
    s.battery = batteryFromBits(bytes[1]);
    s.charging = (bytes[1] & 0x04) != 0;
    s.usbPower = (bytes[1] & 0x08) != 0;
    // A zero reading means not measured, matching payload, which writes 0 when the value is
    // absent.
    const int millivolts = seven_bit::u14(&bytes[2]);
    if (millivolts != 0) {
        s.batteryMillivolts = millivolts;
    }
    // Bytes 101 to 127, including the 127 that payload writes for an unknown percent, leave it
    // absent.
    if (bytes[4] <= 100) {
        s.batteryPercent = bytes[4];
    }
    s.discoverable = (bytes[5] & 0x01) != 0;
    s.bluetoothMIDI = (bytes[5] & 0x02) != 0;
    s.settingsStored = (bytes[5] & 0x04) != 0;
    s.link = linkFromBits(bytes[6]);
    s.offReason = offReasonFromBits(bytes[6]);
    return s;
}

std::array<std::uint8_t, DeviceStatus::payloadLength> DeviceStatus::payload() const {
    // Negative or oversized numbers, and enumeration values made by casting, are clamped or
    // masked so that no byte can leave the 7-bit range the frame requires.
    const int millivolts = std::clamp(batteryMillivolts.value_or(0), 0, maxFourteenBit);
    const int percent = std::clamp(batteryPercent.value_or(percentUnknown), 0, percentUnknown);
    // Masking a value made by casting keeps it inside its own bits, so it cannot spill into the
    // charging or USB flags.
    const int batteryCode = static_cast<int>(battery) & 0x03;
    const int linkCode = static_cast<int>(link) & 0x07;
    const int offCode = static_cast<int>(offReason) & 0x07;
    // Example: 3920 mV becomes bytes 30 (3920 >> 7) and 80 (3920 & 0x7F); an off link with reason
    // noBattery packs byte 6 as 0 + 8 * 2 = 16.
    return {
        format,
        static_cast<std::uint8_t>(batteryCode + 4 * charging + 8 * usbPower),
        static_cast<std::uint8_t>(millivolts >> 7),
        static_cast<std::uint8_t>(millivolts & 0x7F),
        static_cast<std::uint8_t>(percent),
        static_cast<std::uint8_t>(discoverable + 2 * bluetoothMIDI + 4 * settingsStored),
        static_cast<std::uint8_t>(linkCode + 8 * offCode),
    };
}

// Only a present battery builds the dotted list; unknown and absent return a fixed phrase chosen
// by USB power.
std::string DeviceStatus::batteryText() const {
    switch (battery) {
    case Battery::unknown:
        return usbPower ? "checking…" : "not measured";
    case Battery::absent:
        return usbPower ? "none detected (USB power)" : "none detected";
    case Battery::present:
        break;
    }
    std::string text = "present";
    if (batteryPercent) {
        text += " · " + formatInteger(*batteryPercent) + " %";
    }
    if (batteryMillivolts) {
        text += " · " + cformat("%.2f V", *batteryMillivolts / 1000.0);
    }
    if (charging) {
        text += " · charging";
    } else if (usbPower) {
        text += " · on USB power";
    }
    return text;
}

std::string DeviceStatus::discoverableText() const {
    return discoverable ? "Discoverable: on" : "Discoverable: off";
}

std::string DeviceStatus::bluetoothMIDIText() const {
    if (!bluetoothMIDI) {
        return "Bluetooth MIDI: off";
    }
    switch (link) {
    case Link::advertising:
        return "Bluetooth MIDI: on · waiting for a host";
    case Link::connected:
        return "Bluetooth MIDI: on · host connected, MIDI not opened";
    case Link::streaming:
        return "Bluetooth MIDI: connected";
    case Link::off:
        break;
    }
    return "Bluetooth MIDI: on";
}

std::optional<std::string> DeviceStatus::offExplanation() const {
    switch (offReason) {
    case BluetoothOff::running:
        return std::nullopt;
    case BluetoothOff::notBuilt:
        return "This firmware has no Bluetooth. Install the Bluetooth firmware to use it.";
    case BluetoothOff::noBattery:
        return "Bluetooth needs a battery. Fit a battery to use Bluetooth; USB keeps working.";
    case BluetoothOff::turnedOff:
        return "Bluetooth is off: turn Discoverable on so a host can find Veltoria.";
    case BluetoothOff::unavailable:
        return "Bluetooth is not available on this board right now. USB keeps working.";
    case BluetoothOff::checkingBattery:
        return "Checking for a battery… Bluetooth starts once one is detected.";
    }
    // Reached only by a value outside the enumerators, such as one made by casting.
    return std::nullopt;
}

std::string DeviceStatus::batterySymbol() const {
    if (battery != Battery::present) {
        return "battery.0";
    }
    if (charging) {
        return "battery.100.bolt";
    }
    // An unknown percent counts as 0. From 88 up the symbol is full, 63 to 87 three quarters, 38
    // to 62 half, 13 to 37 a quarter, and below that empty; 70 gives battery.75.
    const int percent = batteryPercent.value_or(0);
    if (percent > 87) {
        return "battery.100";
    }
    if (percent > 62) {
        return "battery.75";
    }
    if (percent > 37) {
        return "battery.50";
    }
    return percent > 12 ? "battery.25" : "battery.0";
}

} // namespace veltoria
