/*
 * Tests the wire form of a launch passed between processes. encode turns a Launch of arguments and
 * two tokens into a four-byte big-endian body length followed by zero-terminated fields, or
 * refuses it. decode reports incomplete, complete with the launch, or invalid. Token fields begin
 * with a 0xFF byte and a NAME=value pair and follow the arguments, so a body of arguments alone
 * still decodes.
 */
#include "kit/platform/launch_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using LaunchMessage::Decoded;
using State = Decoded::State;
using namespace std::string_literals;

/// `body` with its length before it, as a message travels.
std::string framed(const std::string& body) {
    // Big-endian: byte i holds bits 8·(3 − i) of the size, so a 55-byte body is prefixed 00 00 00
    // 37.
    std::string length(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        length[i] = static_cast<char>((body.size() >> (8 * (3 - i))) & 0xFF);
    }
    return length + body;
}

TEST(LaunchMessage, ALaunchTravelsWholeAndIsIncompleteUntilItsLastByte) {
    struct Case {
        const char* name;
        Launch launch;
    };
    const std::vector<std::string> arguments = {"/usr/bin/veltoria", "--tab=settings", "", "ü"};
    // Encode leaves an empty token out, since decode refuses a token with no value. The empty
    // argument and the non-ASCII one must come back unchanged.
    const Case cases[] = {
        {"a command line alone", {arguments, {}}},
        {"with both tokens", {arguments, {"launcher-7_TIME1234", "wayland-token"}}},
        {"with the activation token alone", {{"veltoria"}, {"", "t"}}},
        {"no arguments, a startup id", {{}, {"id", ""}}},
        // Tokens are opaque bytes: whatever a launcher puts in them arrives as it was.
        {"tokens with odd characters",
         {arguments,
          {"a b\"c\\d=e\nf\tID=x \xFF\xFE", "\xFF"
                                            "DESKTOP_STARTUP_ID=spoof\x01"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = LaunchMessage::encode(c.launch);
        ASSERT_TRUE(message.has_value());
        // Every proper prefix, from the empty string through a cut inside the length to one byte
        // short, must read as incomplete rather than invalid.
        for (std::size_t size = 0; size < message->size(); ++size) {
            EXPECT_EQ(LaunchMessage::decode(message->substr(0, size)).state, State::incomplete)
                << size;
        }
        EXPECT_EQ(LaunchMessage::decode(*message), (Decoded{State::complete, c.launch}));
    }
}

TEST(LaunchMessage, CarriesTheTokensAfterTheArgumentsWhereEarlierVersionsReadArguments) {
    const auto message = LaunchMessage::encode({{"veltoria"}, {"s", "w"}});
    ASSERT_TRUE(message.has_value());
    // 0x37 = 55 bytes: 9 for the argument, 22 for the startup id field with its 0xFF and zero
    // byte, and 24 for the activation token, which must come second.
    EXPECT_EQ(*message, "\0\0\0\x37"
                        "veltoria\0"
                        "\xFF"
                        "DESKTOP_STARTUP_ID=s\0"
                        "\xFF"
                        "XDG_ACTIVATION_TOKEN=w\0"s);
    // A message of an earlier version, which sent no tokens, still reads.
    const std::string earlier = "\0\0\0\x21/usr/bin/veltoria\0--tab=settings\0"s;
    // The body is 18 + 15 = 33 = 0x21 bytes of arguments only, and it decodes with both tokens
    // empty.
    EXPECT_EQ(LaunchMessage::decode(earlier),
              (Decoded{State::complete, {{"/usr/bin/veltoria", "--tab=settings"}, {}}}));
}

TEST(LaunchMessage, RefusesWhatNoLaunchSends) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Announces 0x00010001 = 65537 bytes; the length alone is refused, before any body arrives.
    const std::string tooLong = "\0\x01\0\x01"s; // 64 KiB + 1 announced
    const Case cases[] = {
        {"longer than allowed", tooLong},
        {"bytes past the message", "\0\0\0\x02"
                                   "a\0b"s},
        {"an argument without its zero byte", "\0\0\0\x02"
                                              "ab"s},
        {"an unknown token", framed("\xFFTOKEN=x\0"s)},
        {"a token without a value", framed("\xFF"
                                           "DESKTOP_STARTUP_ID=\0"s)},
        {"a token without its equals sign", framed("\xFF"
                                                   "DESKTOP_STARTUP_IDx\0"s)},
        {"a token twice", framed("\xFF"
                                 "DESKTOP_STARTUP_ID=a\0\xFF"
                                 "DESKTOP_STARTUP_ID=b\0"s)},
        {"tokens out of order", framed("\xFF"
                                       "XDG_ACTIVATION_TOKEN=w\0\xFF"
                                       "DESKTOP_STARTUP_ID=s\0"s)},
        {"an argument after a token", framed("\xFF"
                                             "DESKTOP_STARTUP_ID=s\0a\0"s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchMessage::decode(c.bytes).state, State::invalid);
    }
    // Encode refuses any argument or token holding a zero byte and an argument that would read
    // back as a token. It also refuses a body over maxBody, which a single argument of maxBody
    // bytes already exceeds through its terminating zero.
    EXPECT_FALSE(LaunchMessage::encode({{"a\0b"s}, {}}).has_value());
    EXPECT_FALSE(LaunchMessage::encode({{"\xFF"
                                         "DESKTOP_STARTUP_ID=s"},
                                        {}})
                     .has_value());
    EXPECT_FALSE(LaunchMessage::encode({{"veltoria"}, {"a\0b"s, ""}}).has_value());
    EXPECT_FALSE(
        LaunchMessage::encode({{std::string(LaunchMessage::maxBody, 'x')}, {}}).has_value());
}

} // namespace
} // namespace veltoria
