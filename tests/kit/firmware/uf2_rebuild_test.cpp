/*
 * Tests UF2::applicationOnly, which turns a flash dump or any UF2 file into an image of just the
 * written application pages, and UF2::build. Inputs come from test::flashDump, which holds one
 * page per block from test::dumpStart, or from test::uf2File with chosen header fields.
 * checkedPages verifies the rebuilt block format and returns the pages by address, and dumpPage
 * reads the matching page out of the source dump for comparison.
 */
#include "kit/firmware/uf2.h"
#include "tests/support/uf2_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace veltoria {
namespace {

using test::Bytes;
using test::setWord;

/// The page at `address` of a flash dump made by `test::flashDump`.
Bytes dumpPage(const Bytes& dump, std::uint32_t address) {
    // Page index times block size, plus the 32-byte header: the page at dumpStart + 512 is index
    // 2, so its data starts at 2 * 512 + 32 = 1056.
    const std::size_t at = (address - test::dumpStart) / UF2::pageSize * UF2::blockSize + 32;
    return Bytes(dump.begin() + static_cast<std::ptrdiff_t>(at),
                 dump.begin() + static_cast<std::ptrdiff_t>(at + UF2::pageSize));
}

/// Checks every block of a rebuilt image: one whole nRF52840 page each, in address order,
/// numbered, with zero padding; returns the pages by address.
std::map<std::uint32_t, Bytes> checkedPages(const Bytes& image) {
    std::map<std::uint32_t, Bytes> pages;
    const std::size_t count = image.size() / UF2::blockSize;
    EXPECT_EQ(image.size() % UF2::blockSize, 0u);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const std::size_t o = i * UF2::blockSize;
        EXPECT_TRUE(UF2::hasMagics(image, o));
        // Flags must be exactly the family flag, with nothing else set.
        EXPECT_EQ(UF2::u32(image, o + 8), UF2::flagFamily);
        const std::uint32_t address = UF2::u32(image, o + 12);
        EXPECT_EQ(address % UF2::pageSize, 0u);
        // Strictly increasing addresses also rule out two blocks for one page.
        EXPECT_TRUE(i == 0 || address > previous);
        previous = address;
        EXPECT_EQ(UF2::u32(image, o + 16), UF2::pageSize);
        EXPECT_EQ(UF2::u32(image, o + 20), i);
        EXPECT_EQ(UF2::u32(image, o + 24), count);
        EXPECT_EQ(UF2::u32(image, o + 28), UF2::familyNRF52840);
        // The bytes from the end of the page data up to the final magic at offset 508 must be
        // zero.
        EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(o + 32 + 256),
                                image.begin() + static_cast<std::ptrdiff_t>(o + 508),
                                [](std::uint8_t b) { return b == 0; }));
        const auto data = image.begin() + static_cast<std::ptrdiff_t>(o + 32);
        pages[address] = Bytes(data, data + UF2::pageSize);
    }
    return pages;
}

TEST(UF2ApplicationOnly, KeepsOnlyTheWrittenPagesOfTheApplicationWindow) {
    Bytes code = test::applicationCode(40);
    // Page 20 erased: a gap in the application stays a gap.
    std::fill_n(code.begin() + 20 * 256, 256, 0xFF);
    Bytes dump = test::flashDump(code);
    // A single written byte keeps its page, the rest of which stays erased.
    const std::uint32_t lonely = 0x00080000;
    // The offset of byte 17 of that page: its block, plus the 32-byte header, plus 17.
    dump[(lonely + 17 - test::dumpStart) / 256 * 512 + 32 + 17] = 0x42;

    const auto rebuilt = UF2::applicationOnly(dump);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error();
    const auto pages = checkedPages(*rebuilt);

    // 39 code pages (page 20 is erased) plus the lonely page make 40.
    ASSERT_EQ(pages.size(), 40u);
    EXPECT_EQ(pages.begin()->first, UF2::appStart);
    EXPECT_FALSE(pages.contains(UF2::appStart + 20 * 256));
    for (const auto& [address, content] : pages) {
        SCOPED_TRACE(address);
        EXPECT_EQ(content, dumpPage(dump, address));
    }
    Bytes expectedLonely(256, 0xFF);
    expectedLonely[17] = 0x42;
    EXPECT_EQ(pages.at(lonely), expectedLonely);

    const auto summary = UF2::validate(*rebuilt);
    ASSERT_TRUE(summary.ok()) << summary.error();
    EXPECT_EQ(summary->start, UF2::appStart);
    // The rebuilt image passes the validator and starts at appStart.
    EXPECT_EQ(summary->blocks, 40);
}

TEST(UF2ApplicationOnly, TakesOnlyTheWindowPartOfABlockAndLaterBlocksWin) {
    const Bytes code = test::applicationCode(1);
    Bytes straddling(256);
    for (int i = 0; i < 256; ++i) {
        straddling[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    const Bytes dump = test::uf2File({
        {.target = UF2::appStart, .number = 0, .count = 3, .data = code},
        // Starts 128 bytes below the window; only its last 128 bytes count, over the first.
        {.target = UF2::appStart - 128, .number = 1, .count = 3, .data = straddling},
        // Untyped blocks and other families count too; half a page in the window's last page.
        {.flags = 0,
         .target = UF2::reservedStart - 64,
         .payloadSize = 64,
         .number = 2,
         .count = 3,
         .data = Bytes(64, 0x11)},
    });
    const auto rebuilt = UF2::applicationOnly(dump);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error();
    const auto pages = checkedPages(*rebuilt);
    ASSERT_EQ(pages.size(), 2u);

    Bytes first = code;
    // The straddling block's last 128 bytes land on the first 128 bytes of the page and replace
    // the code there, because that block comes later.
    std::copy(straddling.begin() + 128, straddling.end(), first.begin());
    EXPECT_EQ(pages.at(UF2::appStart), first);
    Bytes last(256, 0xFF);
    // The 64 bytes fill the page's last quarter, from offset 256 - 64 = 192; the rest stays
    // erased.
    std::fill(last.begin() + 192, last.end(), 0x11);
    EXPECT_EQ(pages.at(UF2::reservedStart - 256), last);
}

TEST(UF2ApplicationOnly, LeavesOutBlocksTheBootloaderWouldNotProgram) {
    const Bytes code = test::applicationCode(1);
    const Bytes dump = test::uf2File({
        {.flags = UF2::flagFamily | UF2::flagNotMainFlash,
         .target = UF2::appStart,
         .count = 4,
         .data = code},
        {.target = UF2::appStart + 256,
         .number = 1,
         .count = 4,
         .family = UF2::familyBootloader,
         .data = code},
        {.target = UF2::appStart + 512, .payloadSize = 0, .number = 2, .count = 4, .data = code},
        // The area the bootloader keeps for application data is never part of an application.
        {.target = UF2::reservedStart, .number = 3, .count = 4, .data = code},
    });
    // Every block is left out: one for the not-main-flash flag, one for the bootloader family, one
    // for an empty payload, and one for a target at reservedStart. Nothing remains, so the rebuild
    // fails.
    EXPECT_EQ(UF2::applicationOnly(dump).error(), "The image contains no flash data.");
}

TEST(UF2ApplicationOnly, RefusesDumpsThatAreNotUF2Files) {
    struct Case {
        const char* name;
        Bytes dump;
        std::string text;
    };
    // The empty, 3 MiB and 700-byte inputs all fail the size rule with this one message.
    const std::string size = "File size is not a non-zero multiple of 512 bytes: not a UF2 image.";
    Bytes badMagic = test::flashDump({});
    // Offset 1024 is the third block, and 508 is the offset of its final magic word.
    setWord(badMagic, 1024 + 508, 0);
    Bytes bigPayload = test::flashDump({});
    // 476 is the most a 512-byte block can hold after its 32-byte header and 4-byte final magic.
    setWord(bigPayload, 1024 + 16, 477);
    setWord(bigPayload, 1024 + 20, 99); // the position names the block, not this field
    const Case cases[] = {
        {"empty", {}, size},
        {"3 MiB", Bytes(3 * 1024 * 1024, 0), size},
        {"ragged", Bytes(700, 0), size},
        {"bad magic in the third block", badMagic, "Bad UF2 magic in the block at offset 1024."},
        {"payload of 477 in the third block", bigPayload,
         "Block 2 has a payload larger than 476 bytes."},
        {"erased window", test::flashDump({}), "The image contains no flash data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UF2::applicationOnly(c.dump).error(), c.text);
    }
}

TEST(UF2Build, WritesNothingForNoPages) {
    // No pages give an image of zero bytes.
    EXPECT_TRUE(UF2::build({}).empty());
}

} // namespace
} // namespace veltoria
