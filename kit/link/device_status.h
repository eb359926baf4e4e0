#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace veltoria {

/// The instrument's battery, power and Bluetooth state as its status reply reports it, with the
/// texts and symbol names the views and the activity log show for it.
struct DeviceStatus {
    enum class Battery : std::uint8_t { unknown = 0, absent = 1, present = 2 };
    enum class Link : std::uint8_t { off = 0, advertising = 1, connected = 2, streaming = 3 };
    enum class BluetoothOff : std::uint8_t {
        running = 0,
        notBuilt = 1,
        noBattery = 2,
        turnedOff = 3,
        unavailable = 4,
        checkingBattery = 5,
    };

    static constexpr std::uint8_t format = 1;
    static constexpr std::size_t payloadLength = 7;

    Battery battery = Battery::unknown;
    bool charging = false;
    bool usbPower = false;
    std::optional<int> batteryMillivolts; // absent when not measured
    std::optional<int> batteryPercent;    // 0 to 100; absent when not known
    bool discoverable = false;
    bool bluetoothMIDI = false;
    bool settingsStored = false;
    Link link = Link::off;
    BluetoothOff offReason = BluetoothOff::running;

    /// Decodes a status payload: nothing unless it is exactly 7 bytes of format 1 with every
    /// byte below 0x80. Unused bits are ignored; codes outside the enumerations read as
    /// `unknown`, `off` and `unavailable`.
    static std::optional<DeviceStatus> fromPayload(std::span<const std::uint8_t> bytes);

    /// The 7 payload bytes. Every field is clamped into what its bytes can carry, so no byte
    /// exceeds 0x7F; for any status `fromPayload` produced this is its inverse.
    std::array<std::uint8_t, payloadLength> payload() const;

    /// Such as "present · 85 % · 3.92 V · charging".
    std::string batteryText() const;
    /// "Discoverable: on" or "Discoverable: off".
    std::string discoverableText() const;
    /// Such as "Bluetooth MIDI: on · waiting for a host".
    std::string bluetoothMIDIText() const;
    /// A sentence on why Bluetooth is off; nothing while it runs.
    std::optional<std::string> offExplanation() const;
    /// The symbol name that pictures the battery, such as "battery.75".
    std::string batterySymbol() const;
    /// Bluetooth runs only from a battery.
    bool bluetoothPowered() const { return battery == Battery::present; }

    bool operator==(const DeviceStatus&) const = default;
};

} // namespace veltoria
