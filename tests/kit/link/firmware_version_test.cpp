/*
 * Tests how FirmwareVersion parses, orders and prints versions, along with VeltoProtocol's lookup
 * of message type codes and its frame length check.
 */
#include "kit/link/firmware_version.h"
#include "kit/link/velto_protocol.h"

#include <gtest/gtest.h>

#include <optional>

namespace veltoria {
namespace {

TEST(FirmwareVersion, ParsesTheAcceptedForms) {
    struct Case {
        const char* text;
        std::optional<FirmwareVersion> expected;
    };
    // Exactly three numeric fields are accepted. Empty fields from extra dots are skipped, a
    // single leading + and leading zeros are allowed, and a minus is allowed only on zero. Any
    // space, letter or value past 64 bits fails.
    const Case cases[] = {
        {"0.5.0", FirmwareVersion{0, 5, 0}},
        {"10.20.30", FirmwareVersion{10, 20, 30}},
        {"01.2.3", FirmwareVersion{1, 2, 3}},
        {"1..2.3", FirmwareVersion{1, 2, 3}},
        {".1.2.3", FirmwareVersion{1, 2, 3}},
        {"1.2.3.", FirmwareVersion{1, 2, 3}},
        {"+1.2.3", FirmwareVersion{1, 2, 3}},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1.2.x", std::nullopt},
        {"1.2.3 ", std::nullopt},
        {" 1.2.3", std::nullopt},
        {"", std::nullopt},
        {"-1.2.3", std::nullopt},
        {"-0.2.3", FirmwareVersion{0, 2, 3}},
        {"+-1.2.3", std::nullopt},
        {"+.2.3", std::nullopt},
        {"1.2.99999999999999999999", std::nullopt}, // past 64 bits
        {"9223372036854775807.0.0", FirmwareVersion{9223372036854775807LL, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirmwareVersion::parse(c.text), c.expected);
    }
}

TEST(FirmwareVersion, OrdersLexicographicallyAndPrintsWithDots) {
    // Comparison is numeric, field by field, so 0.9.9 sorts before 0.10.0 even though it would not
    // as text.
    EXPECT_LT((FirmwareVersion{0, 9, 9}), (FirmwareVersion{0, 10, 0}));
    EXPECT_LT((FirmwareVersion{0, 99, 99}), (FirmwareVersion{1, 0, 0}));
    EXPECT_FALSE((FirmwareVersion{1, 2, 3}) < (FirmwareVersion{1, 2, 3}));
    EXPECT_FALSE((FirmwareVersion{1, 2, 3}) > (FirmwareVersion{1, 2, 3}));
    EXPECT_EQ((FirmwareVersion{0, 4, 0}).description(), "0.4.0");
}

TEST(VeltoProtocol, MessageTypeKnowsOnlyTheProtocolsCodes) {
    // Unassigned codes such as 0x00, 0x7E and 0xFF give no message type.
    for (int code : {0x43, 0x46, 0x00, 0x7E, 0x52, 0xFF}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(VeltoProtocol::messageType(static_cast<std::uint8_t>(code)));
    }
    EXPECT_EQ(VeltoProtocol::messageType(0x41), VeltoProtocol::MessageType::helloReply);
    EXPECT_EQ(VeltoProtocol::messageType(0x7F), VeltoProtocol::MessageType::error);
    // Lengths of 8 and 64 pass while 7 and 65 fail, which pins down both bounds.
    EXPECT_TRUE(VeltoProtocol::isFrameLength(8));
    EXPECT_TRUE(VeltoProtocol::isFrameLength(64));
    EXPECT_FALSE(VeltoProtocol::isFrameLength(7));
    EXPECT_FALSE(VeltoProtocol::isFrameLength(65));
}

} // namespace
} // namespace veltoria
