/*
 * Checks the UTF-8 repair and the character classes. The repair cases expect one r for each byte
 * of an overlong, surrogate or too-large sequence, but a single r for a valid beginning that is
 * cut short, whether text follows or the input ends there. The classification checks cover letters
 * and digits across scripts, space separators, and a lowercasing that touches ASCII alone.
 */
#include "kit/base/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

// Views the chars as unsigned bytes without copying, since repairedUtf8 takes a span of uint8_t.
std::string repaired(std::string_view text) {
    return repairedUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(Unicode, ReplacesEachInvalidSequenceOnce) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // Every invalid part in the expected outputs is written as this one three-byte sequence.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"valid text of every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9",
         "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9"},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"overlong", "\xC0\xAF", r + r},
        {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"cut sequence then text",
         "\xE2\x82"
         "x",
         r + "x"},
        {"cut at the end", "\xF0\x9F\x8E", r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repaired(c.input), c.output);
    }
}

TEST(Unicode, ClassifiesLettersNumbersAndSpaces) {
    for (const char32_t c :
         {U'a', U'Z', U'7', U'\u00E9', U'\u00DF', U'\u0663', U'\u4E2D', U'\u2167', U'\U0001D7D8'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(isLetterOrNumber(c));
    }
    for (const char32_t c :
         {U' ', U'-', U'_', U'/', U'\u00A0', U'\u00D7', U'\u0301', U'\u2603', U'\U0010FFFF'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(isLetterOrNumber(c));
    }
    EXPECT_TRUE(isSpaceSeparator(U'\u3000'));
    EXPECT_TRUE(isSpaceSeparator(U'\u2009'));
    EXPECT_FALSE(isSpaceSeparator(U'\t'));
    EXPECT_FALSE(isSpaceSeparator(U'\u200B'));
    // Only ASCII letters are lowered: the non-ASCII first letter keeps its capital while "nRF"
    // becomes "nrf".
    EXPECT_EQ(asciiLowercased("ÄBC-nRF"), "Äbc-nrf");
}

} // namespace
} // namespace veltoria
