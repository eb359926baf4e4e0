/*
 * Pins down the byte layout of the device's telemetry messages. A sensor frame is exactly 54
 * bytes, decoded field by field from fixed offsets, with numbers packed seven bits per byte. A
 * touch frame has a variable length and holds up to five contacts. Decoding gives an empty
 * optional on any header, length, high-bit or count mismatch. Accessors scale the raw integers
 * into g, degrees per second, degrees and 0–1 fractions, and decide which touches a frame
 * displays.
 */
#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"
#include "tests/kit/link/telemetry_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A sensor frame with a different value in every field, so that any offset mix-up shows.
const Bytes goldenSensorFrame = {
    0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x05, 0x01,       // header, request id 5 (not read), format
    0x12, 0x34,                                           // seq 2356
    0x01, 0x02, 0x03,                                     // timeMs 16643
    0x1F, 0x02, 0x05,                                     // flags, imu state, touch-strip state
    0x00, 0x07, 0x68, 0x03, 0x7F, 0x7F, 0x03, 0x70, 0x18, // accel 1000, -1, -2024
    0x00, 0x00, 0x7B, 0x01, 0x7F, 0x7F, 0x02, 0x00, 0x00, // gyro 123, 32767, -32768
    0x00, 0x23, 0x28, 0x03, 0x5C, 0x58,                   // pitch 4520, roll -4520
    0x7F, 0x7F, 0x40, 0x00,                               // touch position 16383, size 8192
    0x00, 0x64, 0x00, 0x03, 0x7F, // imu samples 100, taps 3, calibrations 127
    0x01, 0x00, 0x7F, 0x7E,       // skipped 128, touch-strip frames 16382
    0xF7,
};

TEST(TelemetryFrame, DecodesEveryFieldFromItsOffset) {
    // The sequence number starts at offset 8, device time at 10, and flags plus two state codes at
    // 13 to 15. Accel starts at 16, gyro at 25, pitch and roll at 34, strip position and size at
    // 40, the counters at 44, and the end byte sits at 53.
    ASSERT_EQ(goldenSensorFrame.size(), 54u);
    const std::optional<TelemetryFrame> frame = TelemetryFrame::decode(goldenSensorFrame);
    ASSERT_TRUE(frame);
    // Two seven-bit bytes give 0x12 × 128 + 0x34 = 2356. The three-byte time gives 1 × 16384 + 2 ×
    // 128 + 3 = 16643.
    EXPECT_EQ(frame->seq, 2356);
    EXPECT_EQ(frame->timeMs, 16643);
    EXPECT_EQ(frame->flags, 0x1F);
    EXPECT_EQ(frame->imuStateCode, 2);
    EXPECT_EQ(frame->veltoStateCode, 5);
    EXPECT_EQ(frame->accelMg, (std::array<int, 3>{1000, -1, -2024}));
    EXPECT_EQ(frame->gyroDdps, (std::array<int, 3>{123, 32767, -32768}));
    EXPECT_EQ(frame->pitchCdeg, 4520);
    // Bytes 03 5C 58 give 61016, which read as a signed 16-bit pattern is 61016 − 65536 = −4520.
    EXPECT_EQ(frame->rollCdeg, -4520);
    EXPECT_EQ(frame->touchPos, 16383);
    EXPECT_EQ(frame->touchSize, 8192);
    EXPECT_EQ(frame->imuSamples, 100);
    EXPECT_EQ(frame->taps, 3);
    EXPECT_EQ(frame->calibrations, 127);
    EXPECT_EQ(frame->skipped, 128);
    EXPECT_EQ(frame->veltoFrames, 16382);
    EXPECT_FALSE(frame->multiTouches);

    EXPECT_TRUE(frame->imuValid());
    EXPECT_TRUE(frame->calibrated());
    EXPECT_TRUE(frame->touching());
    EXPECT_TRUE(frame->safeMode());
    // State code 2 maps to running and code 5 to absent.
    EXPECT_EQ(frame->imuState(), SensorState::running);
    EXPECT_EQ(frame->veltoState(), SensorState::absent);
    // Accel is milli-g divided by 1000, gyro is divided by 10, and pitch and roll are hundredths
    // divided by 100.
    EXPECT_EQ(frame->accel(), (std::array<double, 3>{1.0, -0.001, -2.024}));
    EXPECT_EQ(frame->gyro(), (std::array<double, 3>{12.3, 3276.7, -3276.8}));
    EXPECT_DOUBLE_EQ(frame->pitch(), 45.2);
    EXPECT_DOUBLE_EQ(frame->roll(), -45.2);
    // Strip values are fractions of 16383, so position 16383 reads exactly 1.0 and size 8192 reads
    // a little over one half.
    EXPECT_EQ(frame->touchPosition(), 1.0);
    EXPECT_DOUBLE_EQ(*frame->touchContact(), 8192 / 16383.0);
}

TEST(TelemetryFrame, ReadsSignedAndWideNumbersAsTheirBitPatterns) {
    struct Case {
        std::uint8_t b0, b1, b2;
        int accelX;
    };
    // Three seven-bit bytes form a 21-bit value, and only its low 16 bits are read, as a signed
    // number. So 03 7F 7F is 65535, giving −1, and 02 00 00 is 32768, giving −32768.
    const Case cases[] = {
        {0x03, 0x7F, 0x7F, -1},
        {0x01, 0x7F, 0x7F, 32767},
        {0x02, 0x00, 0x00, -32768},
        {0x00, 0x07, 0x68, 1000},
        {0x00, 0x00, 0x00, 0},
        {0x7F, 0x7F, 0x7F, -1}, // bits above the 16 are not part of the number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelX);
        Bytes bytes = goldenSensorFrame;
        // Offsets 16 to 18 hold the accelerometer's x value.
        bytes[16] = c.b0;
        bytes[17] = c.b1;
        bytes[18] = c.b2;
        const auto frame = TelemetryFrame::decode(bytes);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->accelMg[0], c.accelX);
    }

    Bytes bytes = goldenSensorFrame;
    // Device time keeps all 21 bits unsigned, so three 0x7F bytes read 2^21 − 1.
    bytes[10] = bytes[11] = bytes[12] = 0x7F;
    EXPECT_EQ(TelemetryFrame::decode(bytes)->timeMs, 2097151);
}

TEST(TelemetryFrame, RejectsMalformedAndTruncatedFrames) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    // Each header byte accepts only the golden value here. That means version 1, type 0x50 (0x51
    // is the touch type), format 1, and 0xF7 last.
    const Case mutations[] = {
        {"start byte", 0, 0xF1}, {"manufacturer", 1, 0x7E}, {"signature", 2, 0x57},
        {"signature", 3, 0x4D},  {"version 2", 4, 0x02},    {"touch type", 5, 0x51},
        {"format 2", 7, 0x02},   {"end byte", 53, 0x7F},
    };
    for (const Case& c : mutations) {
        SCOPED_TRACE(c.name);
        Bytes bytes = goldenSensorFrame;
        bytes[c.offset] = c.value;
        EXPECT_FALSE(TelemetryFrame::decode(bytes));
    }
    // Every byte between the manufacturer and the end byte must be seven-bit. This includes the
    // request id at offset 6, which is otherwise not read.
    for (std::size_t offset = 2; offset <= 52; ++offset) {
        SCOPED_TRACE(offset);
        Bytes bytes = goldenSensorFrame;
        bytes[offset] |= 0x80;
        EXPECT_FALSE(TelemetryFrame::decode(bytes));
    }
    // Every shorter prefix fails. So does a frame one byte longer or shorter that still ends in
    // 0xF7, which means the length must be exactly 54.
    for (std::size_t length = 0; length < goldenSensorFrame.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(TelemetryFrame::decode(std::span(goldenSensorFrame).first(length)));
    }
    Bytes longer = goldenSensorFrame;
    longer.insert(longer.end() - 1, 0x00);
    EXPECT_FALSE(TelemetryFrame::decode(longer));
    Bytes shorter = goldenSensorFrame;
    shorter.erase(shorter.end() - 2);
    EXPECT_FALSE(TelemetryFrame::decode(shorter));
}

TEST(TelemetryFrame, RecognisesSensorAndTouchMessagesByType) {
    // A message needs at least six bytes, with manufacturer 0x7D and type 0x50. Touch recognition
    // wants type 0x51 and here accepts version 9.
    EXPECT_TRUE(TelemetryFrame::isTelemetry(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50}));
    EXPECT_FALSE(TelemetryFrame::isTelemetry(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01}));
    EXPECT_FALSE(TelemetryFrame::isTelemetry(Bytes{0xF0, 0x7E, 0x56, 0x4C, 0x01, 0x50}));
    EXPECT_FALSE(TelemetryFrame::isTelemetry(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x51}));
    EXPECT_TRUE(TelemetryTouches::isTouches(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x09, 0x51}));
    EXPECT_FALSE(TelemetryTouches::isTouches(Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50}));
    EXPECT_FALSE(TelemetryTouches::isTouches(Bytes{}));
}

TEST(SensorState, HasATitlePerCodeAndNothingOutsideTheRange) {
    const std::pair<SensorState, const char*> titles[] = {
        {SensorState::off, "off"},
        {SensorState::initializing, "starting"},
        {SensorState::running, "running"},
        {SensorState::retrying, "not detected / retrying"},
        {SensorState::disabled, "disabled (safe mode)"},
        {SensorState::absent, "not fitted on this board"},
    };
    for (const auto& [state, text] : titles) {
        SCOPED_TRACE(text);
        EXPECT_EQ(title(state), text);
        EXPECT_EQ(sensorState(rawValue(state)), state);
    }
    // Codes outside the six titled states give no state. A frame's state accessors fall back to
    // off for codes 6 and 127 instead.
    EXPECT_FALSE(sensorState(6));
    EXPECT_FALSE(sensorState(-1));

    TelemetryFrame frame;
    frame.imuStateCode = 6;
    frame.veltoStateCode = 127;
    EXPECT_EQ(frame.imuState(), SensorState::off);
    EXPECT_EQ(frame.veltoState(), SensorState::off);
}

TEST(TelemetryFrame, DisplayTouchesPreferTheJoinedListThenTheStripContact) {
    struct Case {
        const char* name;
        bool touching;
        std::optional<TouchList> joined;
        TouchList expected;
    };
    const TouchList two{{0.1, 0.2}, {0.3, 0.4}};
    // A joined list wins whenever it is present, even when it is empty or the frame is not
    // touching. Without one, strip position 16383 and size 0 become the single touch 1.0, 0.0, but
    // only while touching.
    const Case cases[] = {
        {"not touching, nothing joined", false, std::nullopt, {}},
        {"touching, nothing joined", true, std::nullopt, {{1.0, 0.0}}},
        {"touching, empty list joined", true, TouchList{}, {}},
        {"not touching, list joined", false, two, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryFrame frame;
        frame.flags = c.touching ? TelemetryFrame::flagTouch : 0;
        frame.touchPos = 16383;
        frame.touchSize = 0;
        frame.multiTouches = c.joined;
        EXPECT_EQ(frame.displayTouches(), c.expected);
        // Position and contact exist only with the touch flag set, whatever list was joined.
        EXPECT_EQ(frame.touchPosition().has_value(), c.touching);
        EXPECT_EQ(frame.touchContact().has_value(), c.touching);
    }
}

TEST(TelemetryTouches, DecodesZeroToFiveContacts) {
    const Bytes empty = test::encodeTouchFrame(77, {});
    // An empty touch frame is 12 bytes and one with five contacts is 32, so each contact adds four
    // bytes.
    ASSERT_EQ(empty.size(), 12u);
    const auto none = TelemetryTouches::decode(empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->seq, 77);
    EXPECT_TRUE(none->touches.empty());

    const Bytes five =
        test::encodeTouchFrame(16383, {{0, 16383}, {16383, 0}, {8192, 4096}, {1, 2}, {3, 4}});
    ASSERT_EQ(five.size(), 32u);
    const auto full = TelemetryTouches::decode(five);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->seq, 16383);
    ASSERT_EQ(full->touches.size(), 5u);
    EXPECT_EQ(full->touches[0], (TouchContact{0.0, 1.0}));
    EXPECT_EQ(full->touches[1], (TouchContact{1.0, 0.0}));
    // Each raw value is divided by 16383, so 8192 gives about 0.50003.
    EXPECT_EQ(full->touches[2], (TouchContact{8192 / 16383.0, 4096 / 16383.0}));
    EXPECT_EQ(full->touches[4], (TouchContact{3 / 16383.0, 4 / 16383.0}));

    Bytes otherVersion = empty;
    // Unlike sensor frames, which must be version 1, touch frames accept any seven-bit version.
    otherVersion[4] = 0x05; // any 7-bit version is accepted for touch frames
    EXPECT_TRUE(TelemetryTouches::decode(otherVersion));
}

TEST(TelemetryTouches, RejectsMalformedAndTruncatedFrames) {
    const Bytes valid = test::encodeTouchFrame(9, {{100, 200}, {300, 400}});
    ASSERT_TRUE(TelemetryTouches::decode(valid));

    auto mutated = [&](std::size_t offset, std::uint8_t value) {
        Bytes bytes = valid;
        bytes[offset] = value;
        return bytes;
    };
    // Offset 10 holds the contact count. With two contacts encoded, both 1 and 3 must fail.
    Bytes countTooLow = mutated(10, 1);
    Bytes countTooHigh = mutated(10, 3);
    Bytes sixContacts = test::encodeTouchFrame(9, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    // Six contacts fail, five being the most these tests accept. The eleven-byte case ends right
    // after the sequence number with no count byte.
    const std::pair<const char*, Bytes> cases[] = {
        {"six contacts", sixContacts},
        {"count below the contacts", countTooLow},
        {"count above the contacts", countTooHigh},
        {"format 2", mutated(7, 2)},
        {"sensor type", mutated(5, 0x50)},
        {"manufacturer", mutated(1, 0x7E)},
        {"end byte", mutated(valid.size() - 1, 0x7F)},
        {"high bit in a contact", mutated(12, 0x81)},
        {"high bit in the version", mutated(4, 0x81)},
        {"high bit in the request id", mutated(6, 0x80)},
        {"eleven bytes", Bytes{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x51, 0x00, 0x01, 0x00, 0x00, 0xF7}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TelemetryTouches::decode(bytes));
    }
    // Every prefix of a valid touch frame fails, including cuts below the 12-byte empty frame.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(TelemetryTouches::decode(std::span(valid).first(length)));
    }
}

} // namespace
} // namespace veltoria
