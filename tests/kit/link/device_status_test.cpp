/*
 * Tests DeviceStatus, the instrument's state carried in a seven-byte status payload. fromPayload
 * decodes the battery state, charging and power flags, millivolts, percent, Bluetooth switches,
 * link state and off reason, and payload encodes them back into seven-bit bytes. The text and
 * symbol methods turn these fields into what a user reads.
 */
#include "kit/link/device_status.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Battery = DeviceStatus::Battery;
using Link = DeviceStatus::Link;
using Off = DeviceStatus::BluetoothOff;
using Payload = std::array<std::uint8_t, DeviceStatus::payloadLength>;

// Builds a status with the battery present and every other field left at its default, the common
// starting point for the battery text and symbol cases.
DeviceStatus present(std::optional<int> percent, std::optional<int> millivolts = std::nullopt,
                     bool charging = false, bool usbPower = false) {
    DeviceStatus s;
    s.battery = Battery::present;
    s.batteryPercent = percent;
    s.batteryMillivolts = millivolts;
    s.charging = charging;
    s.usbPower = usbPower;
    return s;
}

TEST(DeviceStatus, DecodesEveryFieldOfThePayload) {
    struct Case {
        Bytes payload;
        DeviceStatus expected;
    };
    // Bytes 2 and 3 are the seven-bit halves of the millivolts, so 0x1E, 0x40 reads as 30 * 128 +
    // 64 = 3904. A percent byte of 0x7F or 101 reads as no value, while 100 and 0 are kept.
    const Case cases[] = {
        {{0x01, 0x02, 0x00, 0x00, 0x7F, 0x00, 0x00},
         {Battery::present, false, false, std::nullopt, std::nullopt, false, false, false,
          Link::off, Off::running}},
        {{0x01, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03},
         {Battery::present, true, true, 3904, 85, true, true, false, Link::streaming,
          Off::running}},
        // Unused bits are ignored; codes past the enumerations read as their fallbacks.
        {{0x01, 0x73, 0x00, 0x01, 0x64, 0x7C, 0x7C},
         {Battery::unknown, false, false, 1, 100, false, false, true, Link::off, Off::unavailable}},
        {{0x01, 0x01, 0x7F, 0x7F, 0x65, 0x00, 0x2A},
         {Battery::absent, false, false, 16383, std::nullopt, false, false, false, Link::connected,
          Off::checkingBattery}},
        {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x37},
         {Battery::unknown, false, false, std::nullopt, 0, false, false, false, Link::off,
          Off::unavailable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.payload));
        EXPECT_EQ(DeviceStatus::fromPayload(c.payload), c.expected);
    }
}

TEST(DeviceStatus, RefusesPayloadsOfOtherSizeFormatOrWithEightBitBytes) {
    const Bytes good = {0x01, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03};
    ASSERT_TRUE(DeviceStatus::fromPayload(good));
    // The refused set is the empty payload, one a byte short and one a byte long, then the good
    // payload with format 0, 2 or 0x81. After those comes the good payload with the top bit set on
    // each data byte in turn.
    std::vector<Bytes> bad = {{}, Bytes(good.begin(), good.end() - 1), good};
    bad.back().push_back(0);
    for (std::uint8_t format : {0, 2, 0x81}) {
        bad.push_back(good);
        bad.back()[0] = format;
    }
    for (std::size_t i = 1; i < good.size(); ++i) {
        bad.push_back(good);
        bad.back()[i] |= 0x80;
    }
    for (const Bytes& b : bad) {
        SCOPED_TRACE(testing::PrintToString(b));
        EXPECT_EQ(DeviceStatus::fromPayload(b), std::nullopt);
    }
}

TEST(DeviceStatus, EncodingInvertsDecodingAcrossEveryFieldValue) {
    const Payload base = {0x01, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03};
    // The base payload survives a byte-exact round trip. The loops below only require that
    // decoding the re-encoded bytes gives the same status, because ignored bits are not written
    // back.
    ASSERT_EQ(DeviceStatus::fromPayload(base)->payload(), base);
    auto check = [](const Payload& bytes) {
        const auto status = DeviceStatus::fromPayload(bytes);
        ASSERT_TRUE(status);
        EXPECT_EQ(DeviceStatus::fromPayload(status->payload()), status);
    };
    // Bytes 1, 4, 5 and 6 each take every seven-bit value in turn while the other bytes stay at
    // the base.
    for (std::size_t at : {1u, 4u, 5u, 6u}) {
        for (int v = 0; v < 0x80; ++v) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " = " << v);
            Payload bytes = base;
            bytes[at] = static_cast<std::uint8_t>(v);
            check(bytes);
        }
    }
    // Millivolts cover the 14-bit range 0 to 16383 in steps of 127. Each value is split into its
    // high seven bits in byte 2 and its low seven bits in byte 3.
    for (int mv = 0; mv < 16384; mv += 127) {
        SCOPED_TRACE(mv);
        Payload bytes = base;
        bytes[2] = static_cast<std::uint8_t>(mv >> 7);
        bytes[3] = static_cast<std::uint8_t>(mv & 0x7F);
        check(bytes);
    }
}

TEST(DeviceStatus, EncodingClampsEveryFieldIntoSevenBits) {
    struct Case {
        const char* name;
        DeviceStatus status;
        Payload expected;
    };
    // Each code is 0xFF, past every enumeration, and the expected bytes keep each one inside its
    // own bits: 0x0F in byte 1, 0x07 for the link and 0x3F for the off reason.
    DeviceStatus castCodes; // codes no decoder makes, as a careless caller could cast them
    castCodes.battery = static_cast<Battery>(0xFF);
    castCodes.link = static_cast<Link>(0xFF);
    castCodes.offReason = static_cast<Off>(0xFF);
    castCodes.charging = castCodes.usbPower = true;
    castCodes.discoverable = castCodes.bluetoothMIDI = castCodes.settingsStored = true;
    // Out-of-range values are clamped: 20000 mV becomes 0x7F 0x7F and negative values become 0. A
    // percent of 300 becomes 0x7F, the same byte a missing percent encodes.
    const Case cases[] = {
        {"20000 mV, no percent", present(std::nullopt, 20000), {1, 2, 0x7F, 0x7F, 0x7F, 0, 0}},
        {"negative millivolts and percent", present(-3, -5), {1, 2, 0, 0, 0, 0, 0}},
        {"percent past a byte", present(300, 3920), {1, 2, 0x1E, 0x50, 0x7F, 0, 0}},
        {"codes past their bits", castCodes, {1, 0x0F, 0, 0, 0x7F, 0x07, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.payload(), c.expected);
    }
}

TEST(DeviceStatus, BatteryTextSaysWhatIsKnown) {
    DeviceStatus unknownOnUSB;
    unknownOnUSB.usbPower = true;
    DeviceStatus absent;
    absent.battery = Battery::absent;
    DeviceStatus absentOnUSB = absent;
    absentOnUSB.usbPower = true;
    struct Case {
        DeviceStatus status;
        const char* text;
    };
    // Without a present battery, the text depends only on the battery state and USB power. With
    // one, the known percent, the volts to two decimals (3904 mV reads 3.90 V) and charging or USB
    // power are joined with middle dots. Charging takes the place of USB power when both are set.
    const Case cases[] = {
        {DeviceStatus{}, "not measured"},
        {unknownOnUSB, "checking…"},
        {absent, "none detected"},
        {absentOnUSB, "none detected (USB power)"},
        {present(std::nullopt), "present"},
        {present(85, 3904, true, true), "present · 85 % · 3.90 V · charging"},
        {present(std::nullopt, 3920, false, true), "present · 3.92 V · on USB power"},
        {present(100, std::nullopt, true), "present · 100 % · charging"},
        {present(0, 16383), "present · 0 % · 16.38 V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.status.batteryText(), c.text);
    }
}

TEST(DeviceStatus, BluetoothTextsFollowTheSwitchesLinkAndOffReason) {
    struct MIDICase {
        bool on;
        Link link;
        const char* text;
    };
    // The link state shows only while Bluetooth MIDI is on. Streaming reads as connected, and a
    // connected host that is not streaming reads as MIDI not opened.
    const MIDICase midi[] = {
        {false, Link::streaming, "Bluetooth MIDI: off"},
        {true, Link::off, "Bluetooth MIDI: on"},
        {true, Link::advertising, "Bluetooth MIDI: on · waiting for a host"},
        {true, Link::connected, "Bluetooth MIDI: on · host connected, MIDI not opened"},
        {true, Link::streaming, "Bluetooth MIDI: connected"},
    };
    for (const MIDICase& c : midi) {
        SCOPED_TRACE(c.text);
        DeviceStatus s;
        s.bluetoothMIDI = c.on;
        s.link = c.link;
        EXPECT_EQ(s.bluetoothMIDIText(), c.text);
    }

    struct OffCase {
        Off reason;
        std::optional<std::string> text;
    };
    // A running radio has no explanation, so offExplanation returns no value instead of an empty
    // string.
    const OffCase off[] = {
        {Off::running, std::nullopt},
        {Off::notBuilt,
         "This firmware has no Bluetooth. Install the Bluetooth firmware to use it."},
        {Off::noBattery,
         "Bluetooth needs a battery. Fit a battery to use Bluetooth; USB keeps working."},
        {Off::turnedOff, "Bluetooth is off: turn Discoverable on so a host can find Veltoria."},
        {Off::unavailable,
         "Bluetooth is not available on this board right now. USB keeps working."},
        {Off::checkingBattery, "Checking for a battery… Bluetooth starts once one is detected."},
    };
    for (const OffCase& c : off) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        DeviceStatus s;
        s.offReason = c.reason;
        EXPECT_EQ(s.offExplanation(), c.text);
    }

    DeviceStatus s;
    EXPECT_EQ(s.discoverableText(), "Discoverable: off");
    s.discoverable = true;
    EXPECT_EQ(s.discoverableText(), "Discoverable: on");
}

TEST(DeviceStatus, BatterySymbolStepsAtTheQuarterBoundaries) {
    DeviceStatus absentCharging;
    absentCharging.battery = Battery::absent;
    absentCharging.charging = true;
    struct Case {
        const char* name;
        DeviceStatus status;
        const char* symbol;
    };
    // 88 and above is full, 63 to 87 three quarters, 38 to 62 half and 13 to 37 a quarter, with
    // anything below 13 or unknown shown empty. Charging with a battery present shows the bolt at
    // any percent, while charging without a battery shows empty.
    const Case cases[] = {
        {"88 %", present(88), "battery.100"},
        {"87 %", present(87), "battery.75"},
        {"63 %", present(63), "battery.75"},
        {"62 %", present(62), "battery.50"},
        {"38 %", present(38), "battery.50"},
        {"37 %", present(37), "battery.25"},
        {"13 %", present(13), "battery.25"},
        {"12 %", present(12), "battery.0"},
        {"percent unknown", present(std::nullopt), "battery.0"},
        {"charging", present(5, std::nullopt, true), "battery.100.bolt"},
        {"charging without a battery", absentCharging, "battery.0"},
        {"unknown battery", DeviceStatus{}, "battery.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.batterySymbol(), c.symbol);
    }
}

} // namespace
} // namespace veltoria
