/*
 * Feeds frames built by test::veltoFrame to VeltoCodec::decodeReply and checks each reply type:
 * hello, config, action ack, telemetry ack, status and error. Each decoder must take only its
 * exact payload size, or for config exactly one page of triples, and return the request id along
 * with a typed payload. The helpers build config payloads as a head of generation and persistence
 * bytes followed by three-byte triples. The later tests damage valid frames to show that broken
 * framing refuses every type.
 */
#include "kit/link/velto_codec.h"
#include "tests/support/velto_frames.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::veltoFrame;
using VeltoProtocol::MessageType;

// Thirteen bytes, as the first test reads them: protocol version, three firmware numbers, variant,
// capabilities, maximum message length 0x40 = 64, parameter count 0x29 = 41, three uptime bytes
// and two boot-id bytes.
const Bytes helloPayload = {0x01, 0x00, 0x05, 0x00, 0x21, 0x7F, 0x40,
                            0x29, 0x01, 0x02, 0x03, 0x04, 0x05};
// The first byte is the status format; only format 1 with exactly seven bytes decodes.
const Bytes statusPayload = {0x01, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03};

// The triples of a whole page, each parameter at its high end (not its default, so the
// decoded values show they came from the reply).
std::vector<Bytes> pageTriples(int page) {
    // Each triple is the parameter number, then the high and low 7 bits of the value; a value of
    // 96 gives 0x00 0x60.
    std::vector<Bytes> triples;
    for (VeltoParam p : VeltoParams::params(page)) {
        const int v = range(p).high;
        triples.push_back(
            {rawValue(p), static_cast<std::uint8_t>(v >> 7), static_cast<std::uint8_t>(v & 0x7F)});
    }
    return triples;
}

// The default head is the generation bytes 0x01 0x02 (1·128 + 2 = 130) and the persistence byte
// 0x01. The triples follow in the order given, unsorted.
Bytes configPayload(const std::vector<Bytes>& triples, Bytes head = {0x01, 0x02, 0x01}) {
    for (const Bytes& t : triples) {
        head.insert(head.end(), t.begin(), t.end());
    }
    return head;
}

// Takes the triples by value, so the caller's page is left unchanged.
std::vector<Bytes> with(std::vector<Bytes> triples, const Bytes& extra) {
    triples.push_back(extra);
    return triples;
}

// Uptime is three 7-bit groups, high first: 01 02 03 gives 16384 + 256 + 3 = 16643, and the boot
// id 04 05 gives 4·128 + 5 = 517. Payloads of 12, 14 and 0 bytes are refused, so the size must be
// exactly 13.
TEST(VeltoReplyDecoding, HelloReadsEveryFieldOfItsThirteenBytes) {
    VeltoReply::Hello expected;
    expected.protocolVersion = 1;
    expected.firmware = FirmwareVersion{0, 5, 0};
    expected.variant = 0x21;
    expected.capabilities = 0x7F;
    expected.maxMessageLength = 64;
    expected.paramCount = 41;
    expected.uptimeSeconds = 16384 + 2 * 128 + 3;
    expected.bootID = 4 * 128 + 5;

    const auto reply =
        VeltoCodec::decodeReply(veltoFrame(MessageType::helloReply, 9, helloPayload));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (VeltoReply{9, expected}));
    // firmwareString joins the three firmware numbers with dots.
    EXPECT_EQ(std::get<VeltoReply::Hello>(reply->payload).firmwareString(), "0.5.0");

    for (std::size_t size : {12u, 14u, 0u}) {
        SCOPED_TRACE(size);
        Bytes payload = helloPayload;
        payload.resize(size, 0);
        EXPECT_EQ(VeltoCodec::decodeReply(veltoFrame(MessageType::helloReply, 9, payload)),
                  std::nullopt);
    }
}

// The cases expect config pages from capability bits: 0x10 adds page 1, 0x20 adds page 2 only
// alongside it, and strikes need both. Bit 0x40 allows the bootloader and lets variant bits 0x02
// and 0x04 decide the motion sensor and the microphone. Without 0x40, a motion sensor is assumed
// and no microphone.
TEST(VeltoReplyDecoding, HelloFlagsFollowVariantAndCapabilityBits) {
    struct Case {
        std::uint8_t variant;
        std::uint8_t capabilities;
        std::set<int> pages;
        bool strikes, motion, microphone, bootloader;
    };
    const Case cases[] = {
        {0x00, 0x00, {0}, false, true, false, false},
        {0x00, 0x20, {0}, false, true, false, false}, // strikes without config pages
        {0x00, 0x10, {0, 1}, false, true, false, false},
        {0x00, 0x30, {0, 1, 2}, true, true, false, false},
        {0x06, 0x00, {0}, false, true, false, false}, // variant bits unreliable without board
        {0x00, 0x40, {0}, false, false, false, true},
        {0x06, 0x70, {0, 1, 2}, true, true, true, true},
        {0x04, 0x40, {0}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "variant " << int(c.variant) << " capabilities " << int(c.capabilities));
        VeltoReply::Hello h;
        h.variant = c.variant;
        h.capabilities = c.capabilities;
        EXPECT_EQ(h.pages(), c.pages);
        EXPECT_EQ(h.supportsConfigPages(), c.pages.contains(1));
        EXPECT_EQ(h.supportsStrikes(), c.strikes);
        EXPECT_EQ(h.hasMotionSensor(), c.motion);
        EXPECT_EQ(h.hasMicrophone(), c.microphone);
        EXPECT_EQ(h.canEnterBootloader(), c.bootloader);
    }

    // The single-bit flags, each alone and never from a neighbouring bit.
    struct Bit {
        const char* name;
        bool (VeltoReply::Hello::*flag)() const;
        bool inVariant;
        std::uint8_t bit;
    };
    const Bit bits[] = {
        {"isPCMSynthBuild", &VeltoReply::Hello::isPCMSynthBuild, true, 0x01},
        {"supportsMultiTouch", &VeltoReply::Hello::supportsMultiTouch, true, 0x08},
        {"hasBLEMIDI", &VeltoReply::Hello::hasBLEMIDI, true, 0x10},
        {"supportsStatus", &VeltoReply::Hello::supportsStatus, true, 0x20},
        {"persistent", &VeltoReply::Hello::persistent, false, 0x04},
        {"supportsTelemetry", &VeltoReply::Hello::supportsTelemetry, false, 0x08},
    };
    // Each flag must turn on from its own bit alone and stay off when the other six of the 7 bits
    // are all set.
    for (const Bit& b : bits) {
        SCOPED_TRACE(b.name);
        VeltoReply::Hello h;
        (b.inVariant ? h.variant : h.capabilities) = b.bit;
        EXPECT_TRUE((h.*b.flag)());
        (b.inVariant ? h.variant : h.capabilities) = static_cast<std::uint8_t>(0x7F & ~b.bit);
        EXPECT_FALSE((h.*b.flag)());
    }
}

// The head 0x01 0x02 0x55 gives generation 130, and because 0x55 is non-zero, persistent.
// Parameters outside page 2 hold their defaults, while page 2 holds the high ends, which can only
// have come from the reply.
TEST(VeltoReplyDecoding, ConfigCarriesOnePageWithDefaultsElsewhere) {
    const auto reply = VeltoCodec::decodeReply(
        veltoFrame(MessageType::config, 3, configPayload(pageTriples(2), {0x01, 0x02, 0x55})));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->requestID, 3);
    const auto& config = std::get<VeltoReply::Config>(reply->payload);
    EXPECT_EQ(config.generation, 130);
    EXPECT_TRUE(config.persistent) << "any non-zero byte means persistent";
    EXPECT_EQ(config.page, 2);
    for (VeltoParam p : VeltoParams::allCases) {
        SCOPED_TRACE(std::string(key(p)));
        EXPECT_EQ(config.configuration[p], page(p) == 2 ? range(p).high : defaultValue(p));
    }
}

TEST(VeltoReplyDecoding, ConfigMustCoverExactlyOnePageWithAcceptedValues) {
    // Rewrites one parameter's triple inside an otherwise whole page, so that value alone decides
    // the outcome.
    auto withValue = [](int page, VeltoParam param, int value) {
        std::vector<Bytes> triples = pageTriples(page);
        for (Bytes& t : triples) {
            if (t[0] == rawValue(param)) {
                t = {t[0], static_cast<std::uint8_t>(value >> 7),
                     static_cast<std::uint8_t>(value & 0x7F)};
            }
        }
        return configPayload(triples);
    };
    // Dropping the last triple leaves page 2 one parameter short.
    std::vector<Bytes> page2Missing = pageTriples(2);
    page2Missing.pop_back();
    std::vector<Bytes> page0Padded = pageTriples(0);
    // Numbers 42 to 45 lie past the table and must be skipped. 3 head bytes, 13 page-0 triples and
    // 4 extras make a 54-byte payload, and with 8 framing bytes a 62-byte message.
    for (int n = 0; n < 4; ++n) {
        page0Padded.push_back({static_cast<std::uint8_t>(42 + n), 0x7F, 0x7F});
    }

    struct Case {
        const char* name;
        Bytes payload;
        std::optional<int> page;
    };
    // A config decodes only when its known numbers cover one page, each exactly once, with
    // accepted values. Unknown numbers, 0 among them, are skipped. A triple from another page ({1,
    // 0, 1} is parameter 1, on page 0), a repeat of 31, or a refused value rejects the whole
    // config. So do a head with no triples, only unknown numbers, or a length after the 3-byte
    // head that is not a multiple of 3.
    const Case cases[] = {
        {"page 0", configPayload(pageTriples(0)), 0},
        {"page 1", configPayload(pageTriples(1)), 1},
        {"page 2", configPayload(pageTriples(2)), 2},
        {"unknown numbers are skipped", configPayload(with(pageTriples(2), {50, 0x7F, 0x7F})), 2},
        {"number 0 is skipped", configPayload(with(pageTriples(2), {0, 0, 0})), 2},
        {"page 0 padded to 62 bytes", configPayload(page0Padded), 0},
        {"two pages", configPayload(with(pageTriples(2), {1, 0, 1})), std::nullopt},
        {"page with one missing", configPayload(page2Missing), std::nullopt},
        {"repeated parameter", configPayload(with(pageTriples(2), {31, 0, 2})), std::nullopt},
        {"odd strike directions", withValue(2, VeltoParam::strikeDirections, 5), std::nullopt},
        {"value above range", withValue(0, VeltoParam::channel, 16), std::nullopt},
        {"value below range", withValue(0, VeltoParam::rangeSemitones, 0), std::nullopt},
        {"largest 14-bit value", withValue(1, VeltoParam::gestureCooldownMs, 16383), std::nullopt},
        {"head only", {0x01, 0x02, 0x00}, std::nullopt},
        {"only unknown numbers", configPayload({{42, 0, 0}, {99, 1, 1}}), std::nullopt},
        {"short head", {0x01, 0x02}, std::nullopt},
        {"empty", {}, std::nullopt},
        {"partial triple",
         [] {
             Bytes p = configPayload(pageTriples(2));
             p.push_back(50);
             return p;
         }(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes message = veltoFrame(MessageType::config, 1, c.payload);
        const auto reply = VeltoCodec::decodeReply(message);
        // Whether decoding succeeds must match the case, and the page is compared only for the
        // cases expected to decode.
        ASSERT_EQ(reply.has_value(), c.page.has_value());
        if (reply) {
            EXPECT_EQ(std::get<VeltoReply::Config>(reply->payload).page, *c.page);
        }
    }
}

// Each fixed-size reply needs its exact length: one byte for an action ack, four for a telemetry
// ack, two for an error and seven for status. Action acks take known action numbers only, so 9 is
// refused although 1 and 13 pass. Error codes are kept raw, so 42 decodes. The expected status
// comes from DeviceStatus::fromPayload on the same bytes.
TEST(VeltoReplyDecoding, SmallRepliesNeedTheirExactPayloads) {
    struct Case {
        const char* name;
        MessageType type;
        Bytes payload;
        std::optional<VeltoReply::Payload> expected;
    };
    const Case cases[] = {
        {"ack panic", MessageType::actionAck, {1}, VeltoReply::ActionAck{VeltoAction::panic}},
        {"ack 13",
         MessageType::actionAck,
         {13},
         VeltoReply::ActionAck{VeltoAction::bluetoothMIDIOff}},
        {"ack 9", MessageType::actionAck, {9}, std::nullopt},
        {"ack 14", MessageType::actionAck, {14}, std::nullopt},
        {"ack 0", MessageType::actionAck, {0}, std::nullopt},
        {"ack two bytes", MessageType::actionAck, {1, 1}, std::nullopt},
        {"ack empty", MessageType::actionAck, {}, std::nullopt},
        {"telemetry ack",
         MessageType::telemetryAck,
         {30, 5, 40, 1},
         VeltoReply::TelemetryAck{30, 5, 40, 1}},
        {"telemetry ack stopped",
         MessageType::telemetryAck,
         {0, 0, 40, 1},
         VeltoReply::TelemetryAck{0, 0, 40, 1}},
        {"telemetry ack 3 bytes", MessageType::telemetryAck, {30, 5, 40}, std::nullopt},
        {"telemetry ack 5 bytes", MessageType::telemetryAck, {30, 5, 40, 1, 0}, std::nullopt},
        {"error known", MessageType::error, {4, 60}, VeltoReply::Error{4, 60}},
        {"error code kept raw", MessageType::error, {42, 0}, VeltoReply::Error{42, 0}},
        {"error 3 bytes", MessageType::error, {4, 60, 0}, std::nullopt},
        {"error 1 byte", MessageType::error, {4}, std::nullopt},
        {"status", MessageType::status, statusPayload,
         VeltoReply::Status{*DeviceStatus::fromPayload(statusPayload)}},
        {"status format 2",
         MessageType::status,
         {2, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03},
         std::nullopt},
        {"status 6 bytes", MessageType::status, {1, 0x0E, 0x1E, 0x40, 0x55, 0x03}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses request id 0x7F, the highest 7-bit id, and expects it back in the reply.
        const auto reply = VeltoCodec::decodeReply(veltoFrame(c.type, 0x7F, c.payload));
        if (!c.expected) {
            EXPECT_EQ(reply, std::nullopt);
            continue;
        }
        EXPECT_EQ(reply, (VeltoReply{0x7F, *c.expected}));
    }
}

TEST(VeltoReplyDecoding, RequestAndStreamTypesAreNotReplies) {
    // 0x00 to 0x07 are the types the request builders write; the other listed types must be
    // refused as replies too.
    for (int type :
         {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x43, 0x46, 0x50, 0x51, 0x7E}) {
        SCOPED_TRACE(type);
        // Payloads of every size a reply could have, so no length rule is what refuses them.
        for (const Bytes& payload :
             {Bytes{}, Bytes{1}, Bytes{4, 60}, Bytes{30, 5, 40, 1}, statusPayload, helloPayload}) {
            EXPECT_EQ(
                VeltoCodec::decodeReply(veltoFrame(static_cast<std::uint8_t>(type), 1, payload)),
                std::nullopt);
        }
    }
}

TEST(VeltoReplyDecoding, BrokenFramingIsRefusedWhateverTheType) {
    // Page 0 plus five unknown triples is a 57-byte payload, so 65 bytes with framing. The page
    // alone would decode, so only the message length refuses it, while the 62-byte padded case
    // above passes.
    Bytes page0TooLong = configPayload(pageTriples(0));
    for (int n = 0; n < 5; ++n) {
        page0TooLong.insert(page0TooLong.end(), {50, 0, 0});
    }
    ASSERT_EQ(veltoFrame(MessageType::config, 1, page0TooLong).size(), 65u);
    EXPECT_EQ(VeltoCodec::decodeReply(veltoFrame(MessageType::config, 1, page0TooLong)),
              std::nullopt)
        << "a page that would decode but makes the message 65 bytes";

    const Bytes valid[] = {
        veltoFrame(MessageType::helloReply, 1, helloPayload),
        veltoFrame(MessageType::config, 1, configPayload(pageTriples(1))),
        veltoFrame(MessageType::actionAck, 1, {1}),
        veltoFrame(MessageType::telemetryAck, 1, {30, 5, 40, 1}),
        veltoFrame(MessageType::status, 1, statusPayload),
        veltoFrame(MessageType::error, 1, {4, 60}),
    };
    struct Damage {
        const char* name;
        void (*apply)(Bytes&);
    };
    // Each damage breaks one framing rule: the start byte, the manufacturer byte, a signature
    // byte, or version byte 4, which must be 1. The rest set a top bit in the id, the type or the
    // last payload byte, change, drop or move the end byte, or cut the message below any frame
    // length.
    const Damage damages[] = {
        {"no start byte", [](Bytes& m) { m[0] = 0xF1; }},
        {"other manufacturer", [](Bytes& m) { m[1] = 0x7E; }},
        {"other signature", [](Bytes& m) { m[2] = 0x57; }},
        {"signature in lower case", [](Bytes& m) { m[3] = 0x6C; }},
        {"version 2", [](Bytes& m) { m[4] = 2; }},
        {"version 0", [](Bytes& m) { m[4] = 0; }},
        {"8-bit id", [](Bytes& m) { m[6] |= 0x80; }},
        {"8-bit last payload byte", [](Bytes& m) { m[m.size() - 2] |= 0x80; }},
        {"8-bit type", [](Bytes& m) { m[5] |= 0x80; }},
        {"last byte not F7", [](Bytes& m) { m.back() = 0x7F; }},
        {"end byte missing", [](Bytes& m) { m.pop_back(); }},
        {"early end byte", [](Bytes& m) { m[m.size() - 2] = 0xF7; }},
        {"cut to 7 bytes", [](Bytes& m) { m.resize(7); }},
        {"cut to 4 bytes", [](Bytes& m) { m.resize(4); }},
        {"empty", [](Bytes& m) { m.clear(); }},
    };
    for (const Bytes& message : valid) {
        SCOPED_TRACE(testing::Message() << "type " << int(message[5]));
        ASSERT_TRUE(VeltoCodec::decodeReply(message)) << "the undamaged message decodes";
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.name);
            // Damage goes onto a copy, so each damage starts from the intact message.
            Bytes damaged = message;
            d.apply(damaged);
            EXPECT_EQ(VeltoCodec::decodeReply(damaged), std::nullopt);
        }
    }
}

} // namespace
} // namespace veltoria
