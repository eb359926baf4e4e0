/*
 * Checks the request builders of VeltoCodec byte for byte, the refusals of setConfig and
 * telemetryStart, and the framing that every request shares. A request starts with the same
 * four-byte prefix and protocol version 1. Then come a type byte, the request id masked to 7 bits
 * and a body, and 0xF7 ends it. The tests also hold isVeltoSysEx to judging the prefix alone, and
 * they check that decodeReply refuses every request frame.
 */
#include "kit/link/velto_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Changes = std::vector<ParamValue>;

// Each expected array is the prefix, version 1, the type (1 to 7 in the order of the builders),
// the id, the body and 0xF7. Values travel high 7 bits first: 360 is 2·128 + 104, giving 0x02
// 0x68, and 2000 is 15·128 + 80, giving 0x0F 0x50. The bytes before each value are parameter
// numbers 9, 38 and 31. getConfig without a page writes no page byte, and a page of 0x81 is masked
// to 1.
TEST(VeltoCodec, BuildersWriteTheExactRequestBytes) {
    struct Case {
        const char* name;
        std::optional<Bytes> built;
        Bytes expected;
    };
    const Case cases[] = {
        {"hello", VeltoCodec::hello(5), {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x01, 0x05, 0x01, 0xF7}},
        {"getConfig", VeltoCodec::getConfig(5), {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x02, 0x05, 0xF7}},
        {"getConfig page",
         VeltoCodec::getConfig(5, 2),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x02, 0x05, 0x02, 0xF7}},
        {"getConfig page masked to 7 bits",
         VeltoCodec::getConfig(5, 0x81),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x02, 0x05, 0x01, 0xF7}},
        {"setConfig one pair",
         VeltoCodec::setConfig(7, Changes{{VeltoParam::rotationFullDps, 360}}),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x03, 0x07, 0x09, 0x02, 0x68, 0xF7}},
        {"setConfig keeps the order given",
         VeltoCodec::setConfig(
             8, Changes{{VeltoParam::noteLengthMs, 2000}, {VeltoParam::strikeDirections, 6}}),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x03, 0x08, 0x26, 0x0F, 0x50, 0x1F, 0x00, 0x06, 0xF7}},
        {"action",
         VeltoCodec::action(3, VeltoAction::bluetoothMIDIOff),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x04, 0x03, 0x0D, 0xF7}},
        {"telemetryStart",
         VeltoCodec::telemetryStart(9, 100),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x05, 0x09, 0x64, 0xF7}},
        {"telemetryStop",
         VeltoCodec::telemetryStop(4),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x06, 0x04, 0xF7}},
        {"getStatus", VeltoCodec::getStatus(127), {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x07, 0x7F, 0xF7}},
        {"id 130 is written as 2",
         VeltoCodec::hello(130),
         {0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x01, 0x02, 0x01, 0xF7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builders that cannot fail return plain bytes that convert into the optional, so this
        // assert can only trip for setConfig and telemetryStart.
        ASSERT_TRUE(c.built);
        EXPECT_EQ(*c.built, c.expected);
    }
}

// Parameters 1 to 17 at their defaults make seventeen valid pairs, so only their count can refuse
// them. The first sixteen form the largest accepted request: 7 header bytes, 16 triples totalling
// 48 bytes, and 0xF7 make 56.
TEST(VeltoCodec, SetConfigRefusesWhatTheInstrumentWouldReject) {
    Changes seventeen;
    for (int n = 1; n <= 17; ++n) {
        const VeltoParam p = *VeltoParams::fromRaw(n);
        seventeen.emplace_back(p, defaultValue(p));
    }
    const Changes sixteen(seventeen.begin(), seventeen.begin() + 16);
    struct Case {
        const char* name;
        Changes pairs;
    };
    // Each case breaks one rule: no pairs, too many pairs, a repeated parameter, a value out of
    // range, or an odd strike-directions value. A single bad pair refuses the whole request.
    const Case cases[] = {
        {"no pairs", {}},
        {"seventeen pairs", seventeen},
        {"a parameter twice",
         {{VeltoParam::channel, 1}, {VeltoParam::baseNote, 60}, {VeltoParam::channel, 2}}},
        {"channel 16", {{VeltoParam::channel, 16}}},
        {"negative value", {{VeltoParam::baseNote, -1}}},
        {"odd strike directions", {{VeltoParam::strikeDirections, 3}}},
        {"one bad value among good ones", {{VeltoParam::baseNote, 60}, {VeltoParam::scale, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VeltoCodec::setConfig(1, c.pairs), std::nullopt);
    }

    const std::optional<Bytes> longest = VeltoCodec::setConfig(1, sixteen);
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 56u);
}

// Rates outside 1 to 100 are refused rather than clamped. An accepted request is 7 header bytes,
// one rate byte and 0xF7.
TEST(VeltoCodec, TelemetryStartTakesOneToOneHundredHertz) {
    for (int rate : {0, 101, -1}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(VeltoCodec::telemetryStart(1, rate), std::nullopt);
    }
    for (int rate : {1, 100}) {
        SCOPED_TRACE(rate);
        const auto bytes = VeltoCodec::telemetryStart(1, rate);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), 9u);
    }
}

// Sweeps ids from -1 to 256, so negative ids and ids past a byte are masked to their low 7 bits,
// as byte 6 shows. getConfig(id, id) masks the page the same way. Page 2 with every parameter at
// its top value keeps setConfig valid, so the dereference is sound.
TEST(VeltoCodec, EveryRequestIsASevenBitFrameForEveryIdAndIsNotAReply) {
    const Changes allPage2 = [] {
        Changes pairs;
        for (VeltoParam p : VeltoParams::params(2)) {
            pairs.emplace_back(p, range(p).high);
        }
        return pairs;
    }();
    for (int id = -1; id <= 256; ++id) {
        SCOPED_TRACE(id);
        const Bytes requests[] = {
            VeltoCodec::hello(id),
            VeltoCodec::getConfig(id),
            VeltoCodec::getConfig(id, id),
            *VeltoCodec::setConfig(id, allPage2),
            VeltoCodec::action(id, VeltoAction::panic),
            *VeltoCodec::telemetryStart(id, 50),
            VeltoCodec::telemetryStop(id),
            VeltoCodec::getStatus(id),
        };
        for (const Bytes& r : requests) {
            ASSERT_TRUE(VeltoProtocol::isFrameLength(r.size()));
            EXPECT_TRUE(VeltoCodec::isVeltoSysEx(r));
            EXPECT_EQ(r.back(), 0xF7);
            // Only the start byte may have its top bit set; the end byte is checked on its own
            // just above.
            EXPECT_TRUE(std::all_of(r.begin() + 1, r.end() - 1, [](auto b) { return b < 0x80; }));
            EXPECT_EQ(r[6], id & 0x7F);
            // The request types are not reply types, so decoding any built request gives nothing.
            EXPECT_EQ(VeltoCodec::decodeReply(r), std::nullopt);
        }
    }
}

// Only the start byte and the three bytes after it decide. A shorter input is refused, and the
// version, the type or a missing end byte past the prefix change nothing.
TEST(VeltoCodec, IsVeltoSysExLooksOnlyAtTheFirstFourBytes) {
    struct Case {
        Bytes bytes;
        bool recognised;
    };
    const Case cases[] = {
        {{0xF0, 0x7D, 0x56, 0x4C}, true},
        {{0xF0, 0x7D, 0x56, 0x4C, 0x02, 0x99}, true}, // version and end are not its business
        {{0xF0, 0x7D, 0x56}, false},
        {{0xF0, 0x7E, 0x56, 0x4C}, false},
        {{0xF0, 0x7D, 0x76, 0x6C}, false}, // "vl" in lower case
        {{0xF7, 0x7D, 0x56, 0x4C}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(VeltoCodec::isVeltoSysEx(c.bytes), c.recognised);
    }
}

} // namespace
} // namespace veltoria
