/*
 * Pins down Uuid's text form: parse accepts only the 36-character hyphenated form, with hex digits
 * in either case, and text() writes it back in upper case. bytes() holds the sixteen bytes in text
 * order. Random identifiers must carry the version and variant bits and come back unchanged from
 * their own text.
 */
#include "kit/sound/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace veltoria {
namespace {

TEST(Uuid, ReadsEitherCaseAndWritesUpperCase) {
    const std::optional<Uuid> lower = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const std::optional<Uuid> upper = Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower->text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(lower->bytes()[0], 0x0F);
    EXPECT_EQ(lower->bytes()[15], 0x0E);
}

TEST(Uuid, RejectsAnythingButTheHyphenatedForm) {
    for (const char* text : {
             "",
             "0F8FAD5BD9CB469FA16570867728950E",      // no hyphens
             "0F8FAD5B-D9CB-469F-A165-70867728950",   // one digit short
             "0F8FAD5B-D9CB-469F-A165-70867728950E0", // one digit long
             "0F8FAD5B-D9CB-469F-A16-570867728950E",  // hyphen out of place
             "0F8FAD5B-D9CB-469F-A165-70867728950G",  // not hexadecimal
             "{F8FAD5B-D9CB-469F-A165-70867728950E}",
             " 0F8FAD5B-D9CB-469F-A165-70867728950E",
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Uuid::parse(text), std::nullopt);
    }
}

TEST(Uuid, RandomIdentifiersAreDistinctVersion4AndReadBack) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        // The high four bits of byte 6 hold the version, 4, and the top two bits of byte 8 hold
        // binary 10.
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
        EXPECT_EQ(Uuid::parse(id.text()), id);
        seen.insert(id);
    }
    // A thousand draws must give a thousand different values.
    EXPECT_EQ(seen.size(), 1000u);
}

} // namespace
} // namespace veltoria
