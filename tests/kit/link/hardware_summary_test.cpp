/*
 * Tests HardwareSummary's derived values directly rather than through its rows. It starts with the
 * helpers for ports, USB IDs, models and sensor panels, then checks the fields and methods built
 * from a SummaryInput. Each derived field is checked against a table of hello, telemetry, status
 * and extras combinations, fixing which source wins when they disagree: the board capability beats
 * a running frame, and a known battery status beats the extras. The last tests cover the model
 * choice and the capability, missing-sensor and panel lists that combine all of these.
 */
#include "kit/link/hardware_summary.h"
#include "tests/kit/link/hardware_summary_builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Port = HardwareSummary::Port;
using Role = Port::Role;
using Presence = HardwareSummary::Presence;
using Model = HardwareSummary::Model;
using Panel = HardwareSummary::SensorPanel;
using Battery = DeviceStatus::Battery;
using test::boardHello;
using test::frameWith;
using test::helloWith;
using test::statusWith;
using test::SummaryInput;
using test::summaryOf;
namespace P = VeltoProtocol;

// Interface 1 is diagnostics and 5 the microphone PCM; every other number tried, the negative one
// included, is other. The static role and a Port's own role must agree, and rawValue spells the
// enumerator name.
TEST(HardwareSummaryPort, RoleFollowsTheInterfaceNumber) {
    struct Case {
        int interface;
        Role role;
        const char* raw;
    };
    const Case cases[] = {
        {1, Role::diagnostics, "diagnostics"},
        {5, Role::microphonePCM, "microphonePCM"},
        {0, Role::other, "other"},
        {3, Role::other, "other"},
        {-1, Role::other, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interface);
        EXPECT_EQ(Port::role(c.interface), c.role);
        EXPECT_EQ((Port{"/dev/ttyACM0", c.interface}.role()), c.role);
        EXPECT_EQ(rawValue(c.role), c.raw);
    }
}

// Both halves are zero-padded to four lowercase hex digits, so 0xABCD and 0x0F give abcd:000f.
TEST(HardwareSummaryUSBInfo, IdStringIsFourLowerCaseHexDigitsEach) {
    EXPECT_EQ((HardwareSummary::USBInfo{0x1209, 3, "Veltoria", {}}.idString()), "1209:0003");
    EXPECT_EQ((HardwareSummary::USBInfo{0xABCD, 0x0F, "", {}}.idString()), "abcd:000f");
}

// With no interface-5 port there is no PCM port; after two interface-5 ports are appended, the
// first in list order, ttyACM2, is chosen.
TEST(HardwareSummaryUSBInfo, PcmPortIsTheFirstMicrophonePort) {
    HardwareSummary::USBInfo info{
        0x1209, 3, "Veltoria", {{"/dev/ttyACM0", 1}, {"/dev/ttyACM1", 3}}};
    EXPECT_EQ(info.pcmPort(), std::nullopt);
    info.ports.push_back({"/dev/ttyACM2", 5});
    info.ports.push_back({"/dev/ttyACM3", 5});
    EXPECT_EQ(info.pcmPort(), (Port{"/dev/ttyACM2", 5}));
}

// modelFromRaw accepts only the exact raw spelling and each raw value round-trips to its model;
// lowercase, an unknown code, a title, a trailing space and the empty string all give nullopt.
TEST(HardwareSummaryModel, RawValuesAndTitles) {
    struct Case {
        Model model;
        const char* raw;
        const char* title;
    };
    const Case cases[] = {
        {Model::zr0, "ZR0", "ZR0 Veltoria Zero"},
        {Model::zr1, "ZR1", "ZR1"},
        {Model::zr2, "ZR2", "ZR2"},
        {Model::yr1, "YR1", "YR1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.model), c.raw);
        EXPECT_EQ(title(c.model), c.title);
        EXPECT_EQ(HardwareSummary::modelFromRaw(c.raw), c.model);
    }
    for (const char* other : {"", "zr1", "ZR3", "ZR0 Veltoria Zero", "ZR1 "}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(HardwareSummary::modelFromRaw(other), std::nullopt);
    }
}

// allSensorPanels yields motion, linear sensor and microphone in that order.
TEST(HardwareSummarySensorPanel, ListsEveryPanelWithItsRawValue) {
    std::vector<std::string> raws;
    for (Panel panel : HardwareSummary::allSensorPanels) {
        raws.emplace_back(rawValue(panel));
    }
    EXPECT_EQ(raws, (std::vector<std::string>{"motion", "linearSensor", "microphone"}));
}

// Without a hello the summary is disconnected: firmware fields stay empty, the given status is
// dropped, the microphone reads off despite microphoneOn, and both sensors are unknown. USB info
// and extras pass through unchanged, so batteryFitted comes from extras false, and the motion and
// linear sensor panels are still offered.
TEST(HardwareSummary, WithoutHelloNothingIsConnectedAndTheStatusIsIgnored) {
    SummaryInput input;
    input.microphoneOn = true;
    input.status = statusWith(Battery::present);
    input.extras.battery = false;
    input.usb = HardwareSummary::USBInfo{0x1209, 3, "Veltoria", {}};
    const HardwareSummary summary = input.build();
    EXPECT_FALSE(summary.connected);
    EXPECT_EQ(summary.firmware, std::nullopt);
    EXPECT_EQ(summary.protocolVersion, std::nullopt);
    EXPECT_EQ(summary.bootID, std::nullopt);
    EXPECT_EQ(summary.status, std::nullopt);
    EXPECT_FALSE(summary.microphone);
    EXPECT_FALSE(summary.microphoneOn);
    EXPECT_EQ(summary.motionSensor, Presence::unknown);
    EXPECT_EQ(summary.linearSensor, Presence::unknown);
    EXPECT_EQ(summary.motionCalibrated, std::nullopt);
    EXPECT_EQ(summary.batteryFitted(), false);
    EXPECT_EQ(summary.usb, input.usb);
    EXPECT_EQ(summary.transport, "USB");
    EXPECT_EQ(summary.extras, input.extras);
    EXPECT_TRUE(summary.capabilities().empty());
    EXPECT_TRUE(summary.missingSensors().empty());
    EXPECT_EQ(summary.sensorPanels(), (std::vector<Panel>{Panel::motion, Panel::linearSensor}));
}

// helloWith supplies firmware 0.5.0, protocol 1 and boot ID 42; the synth, multi-touch and BLE
// MIDI variant bits set their three flags, and the status is kept once a hello exists.
TEST(HardwareSummary, HelloGivesFirmwareProtocolBootAndVariantBits) {
    SummaryInput input;
    input.hello = helloWith(P::variantPCMSynth | P::variantMultiTouch | P::variantBLEMIDI, 0);
    input.status = statusWith(Battery::absent);
    const HardwareSummary summary = input.build();
    EXPECT_TRUE(summary.connected);
    EXPECT_EQ(summary.firmware, "0.5.0");
    EXPECT_EQ(summary.protocolVersion, 1);
    EXPECT_EQ(summary.bootID, 42);
    EXPECT_TRUE(summary.debugSynthBuild);
    EXPECT_TRUE(summary.multiTouch);
    EXPECT_TRUE(summary.bleMIDI);
    EXPECT_EQ(summary.status, input.status);

    // IMU, mic and status bits with capabilities 0x3F leave all three flags false, so those flags
    // do not follow these other bits.
    input.hello = helloWith(P::variantIMU | P::variantMic | P::variantStatus, 0x3F);
    const HardwareSummary plain = input.build();
    EXPECT_FALSE(plain.debugSynthBuild);
    EXPECT_FALSE(plain.multiTouch);
    EXPECT_FALSE(plain.bleMIDI);
}

// With nothing known the motion sensor is unknown. A board without the IMU bit makes it absent
// even if a frame says running. Firmware without board bits, or a hello with no frame, gives
// present; otherwise the frame maps initializing to starting, running to present, retrying to
// faulty, and off, disabled, absent or an unrecognised code to absent.
TEST(HardwareSummary, MotionSensorFollowsTheBoardThenTheFrame) {
    struct Case {
        const char* name;
        std::optional<VeltoReply::Hello> hello;
        std::optional<SensorState> imu;
        int imuCode;
        Presence expected;
    };
    const auto noIMU = helloWith(P::variantMic, P::capBoard);
    const auto oldFirmware = helloWith(0, 0);
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, 0, Presence::unknown},
        {"frame without hello", std::nullopt, SensorState::running, 0, Presence::present},
        {"hello without frame", boardHello(), std::nullopt, 0, Presence::present},
        {"firmware without board bits", oldFirmware, std::nullopt, 0, Presence::present},
        {"board without the sensor", noIMU, std::nullopt, 0, Presence::absent},
        {"board without the sensor, frame says running", noIMU, SensorState::running, 0,
         Presence::absent},
        {"initializing", boardHello(), SensorState::initializing, 0, Presence::starting},
        {"running", boardHello(), SensorState::running, 0, Presence::present},
        {"retrying", boardHello(), SensorState::retrying, 0, Presence::faulty},
        {"off", boardHello(), SensorState::off, 0, Presence::absent},
        {"disabled", boardHello(), SensorState::disabled, 0, Presence::absent},
        {"absent", boardHello(), SensorState::absent, 0, Presence::absent},
        {"unknown code", boardHello(), std::nullopt, 9, Presence::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryInput input;
        input.hello = c.hello;
        if (c.imu) {
            input.telemetry = frameWith(*c.imu, 2);
        } else if (c.imuCode != 0) {
            input.telemetry = frameWith(SensorState::off, 2);
            input.telemetry->imuStateCode = c.imuCode;
        }
        EXPECT_EQ(input.build().motionSensor, c.expected);
    }
}

// The strip code counts only with a hello, and a hello without a frame still leaves the strip
// unknown. Code 1 is starting and 2 present; every other code tried, 0, 3, 4, 5 and 77, is absent,
// so the strip has no faulty state.
TEST(HardwareSummary, LinearSensorNeedsHelloAndFrameAndHasNoFaultyState) {
    struct Case {
        bool hello;
        int code;
        Presence expected;
    };
    const Case cases[] = {
        {false, 2, Presence::unknown}, {true, 0, Presence::absent},  {true, 1, Presence::starting},
        {true, 2, Presence::present},  {true, 3, Presence::absent},  {true, 4, Presence::absent},
        {true, 5, Presence::absent},   {true, 77, Presence::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hello " << c.hello << ", code " << c.code);
        SummaryInput input;
        if (c.hello) {
            input.hello = boardHello();
        }
        input.telemetry = frameWith(SensorState::running, c.code);
        EXPECT_EQ(input.build().linearSensor, c.expected);
    }
    SummaryInput helloOnly;
    helloOnly.hello = boardHello();
    EXPECT_EQ(helloOnly.build().linearSensor, Presence::unknown);

    // The same retrying code is a fault for the motion sensor but absence for the strip.
    SummaryInput retrying;
    retrying.hello = boardHello();
    // The strip code is set to retrying's raw value so that one frame shows both mappings.
    retrying.telemetry = frameWith(SensorState::retrying, rawValue(SensorState::retrying));
    EXPECT_EQ(retrying.build().motionSensor, Presence::faulty);
    EXPECT_EQ(retrying.build().linearSensor, Presence::absent);
}

// No frame leaves calibration unknown; with a frame it mirrors the frame's third argument.
TEST(HardwareSummary, MotionCalibratedComesFromTheFrame) {
    SummaryInput input;
    input.hello = boardHello();
    EXPECT_EQ(input.build().motionCalibrated, std::nullopt);
    input.telemetry = frameWith(SensorState::running, 2, false);
    EXPECT_EQ(input.build().motionCalibrated, false);
    input.telemetry = frameWith(SensorState::running, 2, true);
    EXPECT_EQ(input.build().motionCalibrated, true);
}

// The microphone needs both the board capability and the mic variant bit, so a full variant byte
// without the board capability offers none; microphoneOn is true only when the microphone is
// offered and capture is requested.
TEST(HardwareSummary, MicrophoneIsOfferedOnlyByBoardFirmwareWithTheMicBit) {
    struct Case {
        const char* name;
        std::uint8_t variant;
        std::uint8_t capabilities;
        bool running;
        bool microphone;
        bool microphoneOn;
    };
    const Case cases[] = {
        {"no board capability", 0xFF, 0x3F, true, false, false},
        {"board without mic", P::variantIMU, P::capBoard, true, false, false},
        {"board with mic, off", P::variantMic, P::capBoard, false, true, false},
        {"board with mic, on", P::variantMic, P::capBoard, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryInput input;
        input.hello = helloWith(c.variant, c.capabilities);
        input.microphoneOn = c.running;
        const HardwareSummary summary = input.build();
        EXPECT_EQ(summary.microphone, c.microphone);
        EXPECT_EQ(summary.microphoneOn, c.microphoneOn);
    }
}

// A present or absent status decides on its own; an unknown or missing status falls back to
// extras.battery, and with neither the result is nullopt.
TEST(HardwareSummary, BatteryFittedPrefersAKnownStatusOverTheExtras) {
    struct Case {
        std::optional<Battery> status;
        std::optional<bool> extra;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {Battery::unknown, std::nullopt, std::nullopt},
        {Battery::unknown, true, true},
        {Battery::present, false, true},
        {Battery::absent, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << (c.status ? int(*c.status) : -1)
                                        << ", extra " << (c.extra ? int(*c.extra) : -1));
        SummaryInput input;
        input.hello = boardHello();
        if (c.status) {
            input.status = statusWith(*c.status);
        }
        input.extras.battery = c.extra;
        EXPECT_EQ(input.build().batteryFitted(), c.expected);
    }
}

// An absent battery always gives ZR0. A fitted battery with Bluetooth gives ZR1, ZR2 when the
// third extras field adds LED and buttons, and YR1 when a strip is attached as well; without
// Bluetooth the board stays ZR0 even with LED and buttons.
TEST(HardwareSummary, ModelFollowsBatteryBluetoothButtonsAndStrip) {
    struct Case {
        const char* name;
        std::optional<Battery> status;
        bool bleMIDI;
        HardwareSummary::Extras extras;
        int stripCode;
        Model model;
        bool hasBLE;
        const char* title;
    };
    // An empty optional<bool> marks an extras field that is not reported.
    const std::optional<bool> none;
    // Strip codes 1 and 2 both append + linear sensor to the ZR0 and ZR1 titles, while YR1 takes
    // the strip into its own title; hasBLE follows either the BLE MIDI bit or the extras.
    const Case cases[] = {
        {"nothing known", std::nullopt, false, {}, 0, Model::zr0, false, "ZR0 Veltoria Zero"},
        {"battery absent beats everything",
         Battery::absent,
         true,
         {true, true, true},
         2,
         Model::zr0,
         true,
         "ZR0 Veltoria Zero + linear sensor"},
        {"battery without Bluetooth",
         Battery::present,
         false,
         {none, false, true},
         0,
         Model::zr0,
         false,
         "ZR0 Veltoria Zero"},
        {"battery and BLE MIDI", Battery::present, true, {}, 0, Model::zr1, true, "ZR1"},
        {"battery, BLE MIDI, strip",
         Battery::present,
         true,
         {},
         2,
         Model::zr1,
         true,
         "ZR1 + linear sensor"},
        {"battery, strip starting",
         Battery::present,
         true,
         {},
         1,
         Model::zr1,
         true,
         "ZR1 + linear sensor"},
        {"extras battery and BLE",
         std::nullopt,
         false,
         {true, true, false},
         0,
         Model::zr1,
         true,
         "ZR1"},
        {"unknown status falls back to the extras",
         Battery::unknown,
         false,
         {true, true, none},
         0,
         Model::zr1,
         true,
         "ZR1"},
        {"LED and buttons", Battery::present, true, {none, none, true}, 0, Model::zr2, true, "ZR2"},
        {"LED, buttons and strip",
         Battery::present,
         true,
         {none, none, true},
         2,
         Model::yr1,
         true,
         "YR1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryInput input;
        // Capabilities 0 gives firmware without the board capability, so only the variant bit and
        // the extras speak for Bluetooth here.
        input.hello = helloWith(c.bleMIDI ? P::variantBLEMIDI : 0, 0);
        input.telemetry = frameWith(SensorState::running, c.stripCode);
        if (c.status) {
            input.status = statusWith(*c.status);
        }
        input.extras = c.extras;
        const HardwareSummary summary = input.build();
        EXPECT_EQ(summary.model(), c.model);
        EXPECT_EQ(summary.hasBLE(), c.hasBLE);
        EXPECT_EQ(summary.modelTitle(), c.title);
    }
}

// Capabilities come in a fixed order; the list says BLE MIDI when the firmware has it and plain
// BLE when only the extras report Bluetooth, and a single-touch strip has no touch count.
// Missing-sensor messages and dropped panels cover only parts known to be absent, so a faulty
// motion sensor keeps its capability and panel.
TEST(HardwareSummary, CapabilitiesMissingSensorsAndPanelsFollowTheBoard) {
    struct Case {
        const char* name;
        HardwareSummary summary;
        std::vector<std::string> capabilities;
        std::vector<std::string> missing;
        std::vector<Panel> panels;
    };
    const std::string noMotion = "Motion sensor: not fitted on this board.";
    const std::string noStrip = "Linear sensor: not attached.";
    const std::string noMic =
        "Microphone: this firmware does not offer the testing-only capture path.";
    const std::optional<bool> none;
    // summaryOf builds a summary from a hello and an optional frame, extras and status, in that
    // argument order.
    const Case cases[] = {
        {"old firmware, no frame",
         summaryOf(helloWith(0, 0)),
         {"USB MIDI", "motion sensor"},
         {noMic},
         {Panel::motion, Panel::linearSensor}},
        {"board without motion sensor, strip retrying",
         summaryOf(helloWith(0, P::capBoard), frameWith(SensorState::running, 3)),
         {"USB MIDI"},
         {noMotion, noStrip, noMic},
         {}},
        {"everything",
         summaryOf(boardHello(P::variantMultiTouch | P::variantBLEMIDI),
                   frameWith(SensorState::running, 2), {none, none, true},
                   statusWith(Battery::present)),
         {"USB MIDI", "motion sensor", "linear sensor (5 touches)", "microphone (test)", "battery",
          "BLE MIDI", "LED and buttons"},
         {},
         {Panel::motion, Panel::linearSensor, Panel::microphone}},
        {"single-touch strip starting, Bluetooth from the extras",
         summaryOf(boardHello(), frameWith(SensorState::initializing, 1), {true, true, false}),
         {"USB MIDI", "motion sensor", "linear sensor", "microphone (test)", "battery", "BLE"},
         {},
         {Panel::motion, Panel::linearSensor, Panel::microphone}},
        {"faulty motion sensor is still listed",
         summaryOf(helloWith(P::variantIMU, P::capBoard), frameWith(SensorState::retrying, 0)),
         {"USB MIDI", "motion sensor"},
         {noStrip, noMic},
         {Panel::motion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.summary.capabilities(), c.capabilities);
        EXPECT_EQ(c.summary.missingSensors(), c.missing);
        EXPECT_EQ(c.summary.sensorPanels(), c.panels);
    }
}

} // namespace
} // namespace veltoria
