#include "kit/platform/launch_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using LaunchMessage::Decoded;
using State = Decoded::State;
using namespace std::string_literals;

TEST(LaunchMessage, ACommandLineTravelsWholeAndIsIncompleteUntilItsLastByte) {
    const std::vector<std::string> arguments = {"/usr/bin/veltoria", "--tab=settings", "", "ü"};
    const auto message = LaunchMessage::encode(arguments);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->substr(0, 4), "\0\0\0\x25"s);
    for (std::size_t size = 0; size < message->size(); ++size) {
        EXPECT_EQ(LaunchMessage::decode(message->substr(0, size)).state, State::incomplete) << size;
    }
    EXPECT_EQ(LaunchMessage::decode(*message), (Decoded{State::complete, arguments}));
}

TEST(LaunchMessage, RefusesWhatNoCommandLineSends) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string tooLong = "\0\x01\0\x01"s; // 64 KiB + 1 announced
    const Case cases[] = {
        {"longer than allowed", tooLong},
        {"bytes past the message", "\0\0\0\x02"
                                   "a\0b"s},
        {"an argument without its zero byte", "\0\0\0\x02"
                                              "ab"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchMessage::decode(c.bytes).state, State::invalid);
    }
    EXPECT_FALSE(LaunchMessage::encode({"a\0b"s}).has_value());
    EXPECT_FALSE(LaunchMessage::encode({std::string(LaunchMessage::maxBody, 'x')}).has_value());
}

} // namespace
} // namespace veltoria
