/*
 * Checks the label and value rows a HardwareSummary renders for display. Each summary is built
 * from a SummaryInput that combines a hello reply, a telemetry frame, a device status, extras and
 * USB details. Full-table tests pin the exact row order and wording for whole boards, while
 * table-driven tests vary one input and read a single row through rowValue. Together they fix
 * which input wins when several describe the same part, and which rows disappear when their source
 * is missing.
 */
#include "kit/link/hardware_summary.h"
#include "tests/kit/link/hardware_summary_builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace veltoria {

// Lets gtest print a Row as label: value when a vector comparison fails; it sits in the row type's
// namespace so gtest's argument-dependent lookup finds it.
static void PrintTo(const HardwareSummary::Row& row, std::ostream* os) {
    *os << row.label << ": " << row.value;
}

namespace {

using Row = HardwareSummary::Row;
using Battery = DeviceStatus::Battery;
using Link = DeviceStatus::Link;
using Off = DeviceStatus::BluetoothOff;
using test::boardHello;
using test::frameWith;
using test::helloWith;
using test::rowValue;
using test::statusWith;
using test::SummaryInput;
namespace P = VeltoProtocol;

// Expected Transport text for a USB-only firmware; the BLE form below appends the BLE MIDI part
// and is expected only when the hello carries the BLE MIDI variant bit.
const std::string transportRow = "USB \u00B7 MIDI port 1 instrument, port 2 configuration";
const std::string bleTransportRow = transportRow + " \u00B7 BLE MIDI instrument only";

// Starts from statusWith(battery) and overrides the four Bluetooth fields, so each BLE case states
// its discoverable flag, MIDI switch, link and off reason in one call; the default reason running
// adds no text to the BLE row, as the link off case shows.
DeviceStatus bluetoothStatus(Battery battery, bool discoverable, bool midi, Link link,
                             Off reason = Off::running) {
    DeviceStatus status = statusWith(battery);
    status.discoverable = discoverable;
    status.bluetoothMIDI = midi;
    status.link = link;
    status.offReason = reason;
    return status;
}

// Telemetry and USB details alone are not enough: without a hello every other row is dropped and
// only the Board row remains.
TEST(HardwareSummaryRows, WithoutHelloThereIsOneBoardRow) {
    SummaryInput input;
    input.telemetry = frameWith(SensorState::running, 2);
    input.usb = HardwareSummary::USBInfo{0x1209, 3, "Veltoria", {{"/dev/ttyACM0", 1}}};
    EXPECT_EQ(input.build().rows(), (std::vector<Row>{{"Board", "not connected"}}));
}

// Capabilities 0 is firmware without the board capability: the motion sensor is taken as running
// with no frame, the linear sensor waits for data, and no USB rows appear because no USB info is
// set.
TEST(HardwareSummaryRows, FirmwareWithoutBoardCapability) {
    SummaryInput input;
    // The microphone bit means nothing without the board capability.
    input.hello = helloWith(P::variantMic, 0);
    input.microphoneOn = true;
    EXPECT_EQ(input.build().rows(),
              (std::vector<Row>{
                  {"Model", "ZR0 Veltoria Zero"},
                  {"Capabilities", "USB MIDI, motion sensor"},
                  {"Firmware", "0.5.0 \u00B7 protocol v1 \u00B7 standard build \u00B7 boot ID 42"},
                  {"Motion sensor (IMU)", "running"},
                  {"Linear sensor", "\u2013 (shown once sensor data arrives)"},
                  {"Microphone", "not offered by this firmware"},
                  {"Battery", "not reported by this firmware"},
                  {"BLE", "not in this firmware"},
                  {"Transport", transportRow},
              }));
}

// A board capability without the IMU variant bit marks the motion sensor not fitted although the
// frame says running, and strip code 3 shows as not attached.
TEST(HardwareSummaryRows, BoardWithoutMotionSensorOnUSB) {
    SummaryInput input;
    input.hello = helloWith(P::variantMic | P::variantPCMSynth, P::capBoard);
    input.telemetry = frameWith(SensorState::running, 3);
    input.microphoneOn = true;
    // The ports are given out of order; the Serial ports row sorts them by interface, so interface
    // 1 (diagnostics) is listed before interface 5 (PCM).
    input.usb = HardwareSummary::USBInfo{
        0x1209, 3, "Veltoria Zero", {{"/dev/ttyACM1", 5}, {"/dev/ttyACM0", 1}}};
    EXPECT_EQ(
        input.build().rows(),
        (std::vector<Row>{
            {"Model", "ZR0 Veltoria Zero"},
            {"Capabilities", "USB MIDI, microphone (test)"},
            {"Firmware", "0.5.0 \u00B7 protocol v1 \u00B7 debug synth build \u00B7 boot ID 42"},
            {"USB ID", "1209:0003 \u00B7 Veltoria Zero"},
            {"Motion sensor (IMU)", "not fitted"},
            {"Linear sensor", "not attached"},
            {"Microphone", "test capture on"},
            {"Battery", "not reported by this firmware"},
            {"BLE", "not in this firmware"},
            {"Transport", transportRow},
            {"Serial ports", "diagnostics /dev/ttyACM0 \u00B7 PCM (microphone) /dev/ttyACM1"},
        }));
}

// Battery present plus BLE MIDI yields ZR1; the frame's false calibration flag adds calibrating,
// strip code 0 leaves the linear sensor unattached, and microphoneOn left false makes the
// microphone available but off.
TEST(HardwareSummaryRows, BatteryAndBluetoothMakeAZR1) {
    SummaryInput input;
    input.hello = boardHello(P::variantBLEMIDI);
    input.telemetry = frameWith(SensorState::running, 0, false);
    input.status = bluetoothStatus(Battery::present, true, true, Link::advertising);
    // The percentage is appended to the Battery row after the presence word, giving present · 85
    // %.
    input.status->batteryPercent = 85;
    EXPECT_EQ(input.build().rows(),
              (std::vector<Row>{
                  {"Model", "ZR1"},
                  {"Capabilities", "USB MIDI, motion sensor, microphone (test), battery, BLE MIDI"},
                  {"Firmware", "0.5.0 \u00B7 protocol v1 \u00B7 standard build \u00B7 boot ID 42"},
                  {"Motion sensor (IMU)", "running, calibrating"},
                  {"Linear sensor", "not attached"},
                  {"Microphone", "test capture available, off"},
                  {"Battery", "present \u00B7 85 %"},
                  {"BLE", "Discoverable: on \u00B7 Bluetooth MIDI: on \u00B7 waiting for a host"},
                  {"Transport", bleTransportRow},
              }));

    // With the touch strip running the strip is named as an addition.
    input.hello = boardHello(P::variantBLEMIDI | P::variantMultiTouch);
    // Strip code 2 attaches the linear sensor, which is then appended to the model title; the
    // multi-touch bit turns the touch count into up to 5.
    input.telemetry = frameWith(SensorState::running, 2);
    const HardwareSummary withStrip = input.build();
    EXPECT_EQ(rowValue(withStrip, "Model"), "ZR1 + linear sensor");
    EXPECT_EQ(rowValue(withStrip, "Capabilities"),
              "USB MIDI, motion sensor, linear sensor (5 touches), microphone (test), battery, "
              "BLE MIDI");
    EXPECT_EQ(rowValue(withStrip, "Linear sensor"),
              "attached \u00B7 30 channels \u00B7 up to 5 touches");
}

// An absent battery forces ZR0 even with every extras field true and BLE MIDI in the firmware; the
// extras still add LED and buttons to the capabilities, while battery is left out.
TEST(HardwareSummaryRows, NoBatteryMakesAZR0WhateverElse) {
    SummaryInput input;
    input.hello = boardHello(P::variantBLEMIDI | P::variantMultiTouch);
    input.telemetry = frameWith(SensorState::running, 2);
    input.extras = {true, true, true};
    input.status = bluetoothStatus(Battery::absent, false, true, Link::off, Off::noBattery);
    // USB power only adds the (USB power) note to the Battery row.
    input.status->usbPower = true;
    const HardwareSummary summary = input.build();
    EXPECT_EQ(rowValue(summary, "Model"), "ZR0 Veltoria Zero + linear sensor");
    EXPECT_EQ(rowValue(summary, "Battery"), "none detected (USB power)");
    EXPECT_EQ(rowValue(summary, "BLE"),
              "Discoverable: off \u00B7 Bluetooth MIDI: on \u00B7 Bluetooth needs a battery");
    EXPECT_EQ(rowValue(summary, "Capabilities"),
              "USB MIDI, motion sensor, linear sensor (5 touches), microphone (test), BLE MIDI, "
              "LED and buttons");
}

// The frame's second argument is the strip code, so in each case the motion text follows the frame
// state and the linear text follows the code.
TEST(HardwareSummaryRows, SensorRowsFollowTheirStates) {
    struct Case {
        const char* name;
        std::optional<TelemetryFrame> frame;
        std::uint8_t variant;
        const char* motion;
        const char* linear;
    };
    // With no frame the motion sensor is running on the board's word but the strip is still
    // unknown; retrying reads as fitted, not responding while disabled reads as not fitted, and
    // strip codes 3 and 4 both give not attached.
    const Case cases[] = {
        {"no frame", std::nullopt, 0, "running", "\u2013 (shown once sensor data arrives)"},
        {"starting", frameWith(SensorState::initializing, 1), 0, "starting", "starting"},
        {"running, calibrated, one touch", frameWith(SensorState::running, 2), 0, "running",
         "attached \u00B7 30 channels \u00B7 1 touch"},
        {"running, calibrating, multi-touch", frameWith(SensorState::running, 2, false),
         P::variantMultiTouch, "running, calibrating",
         "attached \u00B7 30 channels \u00B7 up to 5 touches"},
        {"retrying", frameWith(SensorState::retrying, 3), 0, "fitted, not responding",
         "not attached"},
        {"disabled", frameWith(SensorState::disabled, 4), 0, "not fitted", "not attached"},
    };
    for (const Case& c : cases) {
        // The cases share one loop body, so failures are tagged with the case name.
        SCOPED_TRACE(c.name);
        SummaryInput input;
        input.hello = boardHello(c.variant);
        input.telemetry = c.frame;
        const HardwareSummary summary = input.build();
        EXPECT_EQ(rowValue(summary, "Motion sensor (IMU)"), c.motion);
        EXPECT_EQ(rowValue(summary, "Linear sensor"), c.linear);
    }
}

// Without a status the extras choose among fitted, none and not reported; once a status exists it
// wins, so an absent status overrides extras true and an unknown status shows not measured rather
// than none.
TEST(HardwareSummaryRows, BatteryRowUsesTheStatusElseTheExtras) {
    struct Case {
        std::optional<bool> extra;
        std::optional<DeviceStatus> status;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "not reported by this firmware"},
        {true, std::nullopt, "fitted"},
        {false, std::nullopt, "none"},
        {true, statusWith(Battery::absent), "none detected"},
        {false, statusWith(Battery::unknown), "not measured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SummaryInput input;
        input.hello = boardHello();
        input.extras.battery = c.extra;
        input.status = c.status;
        EXPECT_EQ(rowValue(input.build(), "Battery"), c.text);
    }
}

// Without the BLE MIDI variant bit the status is ignored and only the extras choose among not in
// this firmware, available and none. With the bit but no status a fixed pairing hint is shown
// whatever the extras say; with a status the row joins discoverable, MIDI and link parts.
TEST(HardwareSummaryRows, BleRowDescribesFirmwareExtrasAndLink) {
    struct Case {
        const char* name;
        bool bleMIDI;
        std::optional<bool> extra;
        std::optional<DeviceStatus> status;
        const char* text;
    };
    const std::string on = "Discoverable: on \u00B7 ";
    // With Bluetooth MIDI off no link part is shown, even for a streaming link; a streaming link
    // turns MIDI on into connected, a connected link adds host connected, MIDI not opened,
    // advertising adds waiting for a host, and the checking-battery and no-battery reasons come
    // last.
    const Case cases[] = {
        {"no BLE, not known", false, std::nullopt, std::nullopt, "not in this firmware"},
        {"no BLE, board has it", false, true, std::nullopt, "available"},
        {"no BLE, board lacks it", false, false, std::nullopt, "none"},
        {"no BLE, status ignored", false, std::nullopt,
         bluetoothStatus(Battery::present, true, true, Link::streaming), "not in this firmware"},
        {"BLE MIDI without status", true, false, std::nullopt,
         "BLE MIDI on \u00B7 advertises as \u201CVeltoria\u201D plus a 4-character ID \u00B7 "
         "pair in Bluetooth MIDI"},
        {"MIDI off", true, std::nullopt,
         bluetoothStatus(Battery::present, false, false, Link::streaming, Off::turnedOff),
         "Discoverable: off \u00B7 Bluetooth MIDI: off"},
        {"link off", true, std::nullopt, bluetoothStatus(Battery::present, true, true, Link::off),
         "Discoverable: on \u00B7 Bluetooth MIDI: on"},
        {"host connected", true, std::nullopt,
         bluetoothStatus(Battery::present, true, true, Link::connected),
         "Discoverable: on \u00B7 Bluetooth MIDI: on \u00B7 host connected, MIDI not opened"},
        {"streaming", true, std::nullopt,
         bluetoothStatus(Battery::present, true, true, Link::streaming),
         "Discoverable: on \u00B7 Bluetooth MIDI: connected"},
        {"checking for a battery", true, std::nullopt,
         bluetoothStatus(Battery::unknown, false, false, Link::off, Off::checkingBattery),
         "Discoverable: off \u00B7 Bluetooth MIDI: off \u00B7 checking for a battery"},
        {"needs a battery", true, std::nullopt,
         bluetoothStatus(Battery::absent, false, true, Link::advertising, Off::noBattery),
         "Discoverable: off \u00B7 Bluetooth MIDI: on \u00B7 waiting for a host \u00B7 "
         "Bluetooth needs a battery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryInput input;
        input.hello = boardHello(c.bleMIDI ? P::variantBLEMIDI : 0);
        input.extras.ble = c.extra;
        input.status = c.status;
        EXPECT_EQ(rowValue(input.build(), "BLE"), c.text);
    }
}

// The USB ID row is the hex pair, with the device name appended only when it is non-empty; with no
// ports there is no Serial ports row and rowValue gives nullopt.
TEST(HardwareSummaryRows, UsbRowsNameTheDeviceAndItsPortsByInterface) {
    struct Case {
        const char* name;
        HardwareSummary::USBInfo usb;
        std::string id;
        std::optional<std::string> ports;
    };
    // Ports are sorted by interface without reordering equal ones, so the two interface-7 ports
    // keep their input order; interfaces other than 1 and 5 are named interface N.
    const Case cases[] = {
        {"no ports, no name", {0x1209, 3, "", {}}, "1209:0003", std::nullopt},
        {"ports 5, 1, 3",
         {0x1209, 3, "Veltoria", {{"/dev/ttyACM2", 5}, {"/dev/ttyACM0", 1}, {"/dev/ttyACM1", 3}}},
         "1209:0003 \u00B7 Veltoria",
         "diagnostics /dev/ttyACM0 \u00B7 interface 3 /dev/ttyACM1 \u00B7 PCM (microphone) "
         "/dev/ttyACM2"},
        {"equal interfaces keep their order",
         {0x1209, 3, "V", {{"/dev/ttyACM9", 7}, {"/dev/b", 0}, {"/dev/ttyACM3", 7}}},
         "1209:0003 \u00B7 V",
         "interface 0 /dev/b \u00B7 interface 7 /dev/ttyACM9 \u00B7 interface 7 /dev/ttyACM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryInput input;
        input.hello = boardHello();
        input.usb = c.usb;
        const HardwareSummary summary = input.build();
        EXPECT_EQ(rowValue(summary, "USB ID"), c.id);
        EXPECT_EQ(rowValue(summary, "Serial ports"), c.ports);
    }
}

} // namespace
} // namespace veltoria
