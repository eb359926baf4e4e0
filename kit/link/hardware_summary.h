#pragma once

#include "kit/link/device_status.h"
#include "kit/link/telemetry_frame.h"
#include "kit/link/velto_reply.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// What the system knows about the connected board, condensed into one value for the views:
/// session, firmware, sensors, microphone, Bluetooth, battery, USB identity and the board model,
/// with the texts and lists the hardware and sensor pages show.
///
/// An immutable snapshot built fresh on every read; a plain value any thread may build and read.
struct HardwareSummary {
    // ---- Nested types -------------------------------------------------------------------------

    /// What is known of a sensor.
    enum class Presence { unknown, starting, present, faulty, absent };

    /// The board, told apart by the extras fitted to it.
    enum class Model { zr0, zr1, zr2, yr1 };

    /// Board facts the firmware does not report; nothing means not known.
    struct Extras {
        std::optional<bool> battery;
        std::optional<bool> ble;
        std::optional<bool> ledAndButtons;

        bool operator==(const Extras&) const = default;
    };

    /// The sensor views the sensor page shows.
    enum class SensorPanel { motion, linearSensor, microphone };
    static constexpr std::array<SensorPanel, 3> allSensorPanels = {
        SensorPanel::motion, SensorPanel::linearSensor, SensorPanel::microphone};

    /// One label/value line of the hardware page.
    struct Row {
        std::string label;
        std::string value;

        bool operator==(const Row&) const = default;
    };

    /// One serial port the instrument offers over USB.
    struct Port {
        /// What the firmware serves on a port, fixed by its USB interface number.
        enum class Role { diagnostics, microphonePCM, other };

        std::string path;  ///< the serial device, such as "/dev/ttyACM0"
        int interface = 0; ///< the USB interface number of the port's data interface

        /// Interface 1 carries diagnostics, interface 5 the microphone's PCM stream.
        static Role role(int interface);
        Role role() const { return role(interface); }

        bool operator==(const Port&) const = default;
    };

    /// The instrument as the USB registry shows it.
    struct USBInfo {
        int vendorID = 0;
        int productID = 0;
        std::string name;
        std::vector<Port> ports;

        /// Vendor and product id as four lower-case hex digits each, such as "1209:0003".
        std::string idString() const;
        /// The first port whose role is the microphone's PCM stream, or nothing.
        std::optional<Port> pcmPort() const;

        bool operator==(const USBInfo&) const = default;
    };

    // ---- Constants ----------------------------------------------------------------------------

    /// Channels of the touch-strip sensor, and the most contacts it tells apart.
    static constexpr int linearSensorChannels = 30;
    static constexpr int maxTouches = 5;

    // ---- Fields -------------------------------------------------------------------------------

    bool connected = false;              ///< a hello reply is at hand: the session is ready
    std::optional<std::string> firmware; ///< major.minor.patch from the hello
    std::optional<int> protocolVersion;
    std::optional<int> bootID;
    bool debugSynthBuild = false; ///< the firmware is the PCM synth debug build
    Presence motionSensor = Presence::unknown;
    std::optional<bool> motionCalibrated; ///< the gyro's calibration, from the latest frame
    Presence linearSensor = Presence::unknown;
    bool multiTouch = false;            ///< the touch strip reports several contacts
    bool bleMIDI = false;               ///< the firmware has Bluetooth MIDI
    std::optional<DeviceStatus> status; ///< battery and Bluetooth, when connected and reported
    bool microphone = false;            ///< the firmware offers the microphone test
    bool microphoneOn = false;          ///< the microphone test is running
    std::optional<USBInfo> usb;
    std::string transport; ///< how the application reaches the instrument, such as "USB"
    Extras extras;

    // ---- Building -----------------------------------------------------------------------------

    /// The summary of a board from its hello reply (none before the session is ready), the
    /// latest sensor frame, the USB scan and the latest status; the status counts only with a
    /// hello. Never fails.
    HardwareSummary(const std::optional<VeltoReply::Hello>& hello,
                    const std::optional<TelemetryFrame>& telemetry, std::optional<USBInfo> usbInfo,
                    std::string transportName, bool microphoneRunning, Extras boardExtras,
                    std::optional<DeviceStatus> deviceStatus);

    /// The model named by its raw text, such as "ZR1"; nothing for any other text.
    static std::optional<Model> modelFromRaw(std::string_view raw);

    // ---- Derived values -----------------------------------------------------------------------

    /// The touch strip is starting or running.
    bool hasLinearSensor() const;
    /// The firmware has Bluetooth MIDI or the board is known to have Bluetooth.
    bool hasBLE() const;
    /// Whether a battery is fitted: from the status when it knows, else from the extras.
    std::optional<bool> batteryFitted() const;
    Model model() const;
    /// Extras the model's name does not imply, such as "linear sensor".
    std::vector<std::string> additions() const;
    /// Such as "ZR1 + linear sensor".
    std::string modelTitle() const;
    /// What the board offers, such as "USB MIDI", "motion sensor"; empty when not connected.
    std::vector<std::string> capabilities() const;
    std::vector<SensorPanel> sensorPanels() const;
    /// One sentence per sensor the board lacks; empty when not connected.
    std::vector<std::string> missingSensors() const;
    /// The hardware page's lines; a single "Board" line when not connected.
    std::vector<Row> rows() const;

    bool operator==(const HardwareSummary&) const = default;

private:
    std::string firmwareText() const;
    std::string motionText() const;
    std::string linearText() const;
    std::string microphoneText() const;
    std::string batteryText() const;
    std::string bleText() const;
    std::string transportText() const;
    std::string portsText() const;
};

/// The raw text of a port role: "diagnostics", "microphonePCM" or "other".
std::string_view rawValue(HardwareSummary::Port::Role role);
/// The raw text of a model, such as "ZR0".
std::string_view rawValue(HardwareSummary::Model model);
/// The model's name as shown, such as "ZR0 Veltoria Zero".
std::string_view title(HardwareSummary::Model model);
/// The raw text of a sensor panel: "motion", "linearSensor" or "microphone".
std::string_view rawValue(HardwareSummary::SensorPanel panel);

} // namespace veltoria
