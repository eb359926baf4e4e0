/*
 * Tests StartupNotification's static helpers. removeMessage builds the "remove:" message for a
 * launch id, escaping space, quote and backslash with a backslash so the id stays a single value.
 * pieces splits a message into 20-byte pieces, padding the last with zero bytes so at least one
 * zero byte ends it. timestamp reads the launch time after the last "_TIME" mark.
 */
#include "kit/platform/startup_notification.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

using namespace std::string_literals;

TEST(StartupNotification, TheRemoveMessageKeepsAnyIdOneValue) {
    struct Case {
        const char* name;
        std::string id;
        std::string message;
    };
    const Case cases[] = {
        {"as launchers make them", "host;1234;5678;0_TIME42", "remove: ID=host;1234;5678;0_TIME42"},
        // Unescaped, the space and the quote would end the value and add a key of their own.
        {"a space, a quote and a backslash", "a b\"c\\d NAME=x",
         "remove: ID=a\\ b\\\"c\\\\d\\ NAME=x"},
        {"empty", "", "remove: ID="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartupNotification::removeMessage(c.id), c.message);
    }
}

TEST(StartupNotification, AMessageTravelsInPiecesOfTwentyBytesEndingInAZeroByte) {
    struct Case {
        std::size_t length;
        std::size_t pieces;
    };
    // The zero byte that ends the message takes a piece of its own when the text fills the last.
    const Case cases[] = {{0, 1}, {19, 1}, {20, 2}, {39, 2}, {40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string message;
        for (std::size_t i = 0; i < c.length; ++i) {
            // Letters cycle through a to z, so a piece cut at the wrong offset would not match.
            message += static_cast<char>('a' + i % 26);
        }
        const auto pieces = StartupNotification::pieces(message);
        ASSERT_EQ(pieces.size(), c.pieces);
        std::string joined;
        for (const auto& piece : pieces) {
            joined.append(piece.data(), piece.size());
        }
        // The joined pieces must be the message followed by zero bytes up to a multiple of 20. For
        // length 20 that is 2 pieces with 20 zero bytes; for 19 it is 1 piece with 1 zero byte.
        EXPECT_EQ(joined, message + std::string(c.pieces * 20 - c.length, '\0'));
    }
}

TEST(StartupNotification, TheLaunchTimeIsTheNumberAfterTheLastTimeMark) {
    struct Case {
        const char* id;
        std::optional<std::uint32_t> time;
    };
    // Only the text after the last mark counts, and 4294967295 is the largest value kept. An empty
    // number, a trailing non-digit, a sign, a value past the 32-bit range and zero all give
    // nullopt.
    const Case cases[] = {
        {"gnome-shell-1234-host-veltoria-2_TIME5551234", 5551234u},
        {"a_TIME1_TIME4294967295", 4294967295u},
        {"no time", std::nullopt},
        {"x_TIME", std::nullopt},
        {"x_TIME12a", std::nullopt},
        {"x_TIME-5", std::nullopt},
        {"x_TIME4294967296", std::nullopt},
        {"x_TIME0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(StartupNotification::timestamp(c.id), c.time);
    }
}

} // namespace
} // namespace veltoria
