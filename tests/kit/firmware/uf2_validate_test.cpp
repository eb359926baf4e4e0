/*
 * Checks UF2::validate against a valid three-block application image and against copies changed
 * one word or one size at a time. Each Variant edits a fresh copy, usually through setWord at an
 * offset built by block, and expectVerdicts compares the exact refusal text, or an empty text for
 * an image that must pass. A last test builds a file of exactly UF2::maxFileSize whose page
 * addresses wrap around the application window.
 */
#include "kit/firmware/sha256.h"
#include "kit/firmware/uf2.h"
#include "tests/support/uf2_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

namespace veltoria {
namespace {

using test::Bytes;
using test::setWord;

// Offsets of the header words inside a block.
constexpr std::size_t flagsAt = 8, targetAt = 12, payloadAt = 16, numberAt = 20, countAt = 24,
                      familyAt = 28, firstWordAt = 32, endMagicAt = 508;

/// A valid image of three pages from 0x00027000.
Bytes threePages() {
    return test::applicationImage(test::applicationCode(3));
}

// Gives the file offset of a header word in the block at index; for example, block(2, targetAt) is
// 2 * 512 + 12 = 1036.
std::size_t block(std::size_t index, std::size_t offset) {
    return index * 512 + offset;
}

/// A change to the valid three-page image and the failure text it must give; an empty text
/// means the changed image is still accepted.
struct Variant {
    const char* name;
    std::function<void(Bytes&)> change;
    std::string text;
};

// Every variant starts from its own new copy of threePages, so changes never add up and the order
// of cases does not matter; accepted variants rely on error() giving an empty text on success.
void expectVerdicts(std::span<const Variant> variants) {
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Bytes image = threePages();
        v.change(image);
        EXPECT_EQ(UF2::validate(image).error(), v.text);
    }
}

TEST(UF2Validate, SummarisesAValidImage) {
    const Bytes image = threePages();
    const auto summary = UF2::validate(image);
    ASSERT_TRUE(summary.ok()) << summary.error();
    // Three 256-byte pages from 0x00027000 end at 0x00027300 and hold 768 bytes, and the digest
    // covers the whole file as passed in.
    EXPECT_EQ(*summary, (UF2::Summary{3, 0x00027000, 0x00027300, 768, SHA256::hex(image)}));
}

TEST(UF2Validate, RefusesEachBrokenRuleWithItsText) {
    // The magic cases each break one kind of magic word: offset 4 is block 0's second word, 512 +
    // 508 = 1020 is block 1's final word and 1024 is block 2's first. The text names the block's
    // offset, not the word's.
    const Variant cases[] = {
        {"empty", [](Bytes& b) { b.clear(); },
         "File size is not a non-zero multiple of 512 bytes: not a UF2 image."},
        {"513 bytes", [](Bytes& b) { b.resize(513); },
         "File size is not a non-zero multiple of 512 bytes: not a UF2 image."},
        // Larger than the limit and no multiple of 512 either: the size limit comes first.
        {"too large", [](Bytes& b) { b.resize(UF2::maxFileSize + 1); },
         "File is larger than any nRF52840 application image."},
        {"first block's magic", [](Bytes& b) { setWord(b, 4, 0); },
         "Bad UF2 magic in the block at offset 0."},
        {"second block's final magic", [](Bytes& b) { setWord(b, block(1, endMagicAt), 0); },
         "Bad UF2 magic in the block at offset 512."},
        {"last block's magic", [](Bytes& b) { setWord(b, block(2, 0), 0); },
         "Bad UF2 magic in the block at offset 1024."},
        {"payload of 477",
         [](Bytes& b) {
             setWord(b, block(1, payloadAt), 477);
             // The block sits at index 1 but its number field says 7, so the expected text shows
             // that the message reports the number field.
             setWord(b, block(1, numberAt), 7);
         },
         "Block 7 has a payload larger than 476 bytes."},
        {"block count", [](Bytes& b) { setWord(b, block(1, countAt), 4); },
         "Block numbers or block count are inconsistent."},
        {"block numbers 0, 1, 1", [](Bytes& b) { setWord(b, block(2, numberAt), 1); },
         "Block numbers or block count are inconsistent."},
        {"untyped", [](Bytes& b) { setWord(b, block(1, flagsAt), 0); },
         "Block 1 has no family ID; untyped images are refused."},
        {"bootloader update", [](Bytes& b) { setWord(b, block(0, familyAt), 0xD663823C); },
         "This is a BOOTLOADER update image. It is always refused."},
        {"other family", [](Bytes& b) { setWord(b, block(2, familyAt), 0x28860045); },
         "Block 2 has family 0x28860045, not nRF52840 (0xADA52840)."},
        {"below the window", [](Bytes& b) { setWord(b, block(1, targetAt), 0x00026F00); },
         "Data at 0x00026F00..0x00027000 is outside the application window 0x00027000..0x000EC000 "
         "(it would touch the SoftDevice, storage or bootloader)."},
        {"end past 32 bits", [](Bytes& b) { setWord(b, block(1, targetAt), 0xFFFFFF80); },
         "Data at 0xFFFFFF80..0xFFFFFFFF is outside the application window 0x00027000..0x000EC000 "
         "(it would touch the SoftDevice, storage or bootloader)."},
        {"no vector table", [](Bytes& b) { setWord(b, block(0, targetAt), 0x00027300); },
         "No vector table at 0x00027000: not linked for the Velto/Omi application address."},
        {"stack pointer at the start of RAM",
         [](Bytes& b) { setWord(b, block(0, firstWordAt), 0x20000000); },
         "Initial stack pointer 0x20000000 is not in RAM."},
        {"even reset vector", [](Bytes& b) { setWord(b, block(0, firstWordAt + 4), 0x00027100); },
         "Reset vector 0x00027100 is not a Thumb address in the application."},
        {"reset vector past the window",
         [](Bytes& b) { setWord(b, block(0, firstWordAt + 4), 0x000EC001); },
         "Reset vector 0x000EC001 is not a Thumb address in the application."},
    };
    // A page at 0x00026F00 ends exactly where the window starts and is still refused. A page at
    // 0xFFFFFF80 is reported as ending at 0xFFFFFFFF rather than wrapping to 0x00000080. Moving
    // block 0 to 0x00027300 leaves no block at 0x00027000, which removes the vector table.
    expectVerdicts(cases);
}

// The board's bootloader programs only whole 256-byte pages at page boundaries, of main-flash
// blocks, outside the area it keeps for application data; it skips any other block without
// counting it and then waits for the image forever. Such images used to pass.
TEST(UF2Validate, RefusesBlocksTheBoardsBootloaderWouldSkip) {
    const std::string skipped =
        ": the board's bootloader skips such blocks and would never finish the update.";
    // As in the UF2 format, flag 0x1 marks a block as not for main flash and 0x2000 says a family
    // ID is present. 0x0001 drops the family flag too, yet the main-flash text is the one
    // reported. 476 bytes fill a UF2 payload but are still not one page.
    const Variant cases[] = {
        {"not for main flash", [](Bytes& b) { setWord(b, block(1, flagsAt), 0x2001); },
         "Block 1 is marked as not for main flash" + skipped},
        // Not for main flash and untyped: still refused rather than only counted.
        {"not for main flash, untyped", [](Bytes& b) { setWord(b, block(2, flagsAt), 0x0001); },
         "Block 2 is marked as not for main flash" + skipped},
        {"half a page", [](Bytes& b) { setWord(b, block(2, payloadAt), 128); },
         "Block 2 is not one 256-byte page at a 256-byte boundary" + skipped},
        {"vector table of 4 bytes", [](Bytes& b) { setWord(b, block(0, payloadAt), 4); },
         "Block 0 is not one 256-byte page at a 256-byte boundary" + skipped},
        {"full payload", [](Bytes& b) { setWord(b, block(1, payloadAt), 476); },
         "Block 1 is not one 256-byte page at a 256-byte boundary" + skipped},
        {"unaligned", [](Bytes& b) { setWord(b, block(1, targetAt), 0x00027180); },
         "Block 1 is not one 256-byte page at a 256-byte boundary" + skipped},
        {"reserved area", [](Bytes& b) { setWord(b, block(2, targetAt), 0x000EA000); },
         "Data at 0x000EA000..0x000EA100 lies in 0x000EA000..0x000EC000, which the board's "
         "bootloader keeps for application data and never writes."},
        {"last page of the window", [](Bytes& b) { setWord(b, block(2, targetAt), 0x000EBF00); },
         "Data at 0x000EBF00..0x000EC000 lies in 0x000EA000..0x000EC000, which the board's "
         "bootloader keeps for application data and never writes."},
    };
    // The reserved-area cases use the area's first and last page. Both lie inside the application
    // window but are refused.
    expectVerdicts(cases);
}

TEST(UF2Validate, AcceptsTheEdgesOfEachRange) {
    // These are the bounds whose neighbours were refused above: 0x20040000 passes where 0x20000000
    // failed, 0x00027001 is the lowest odd reset vector, and 0x000E9F00 + 256 ends at 0x000EA000.
    // Swapping blocks 0 and 2 keeps their number fields, so file position does not matter.
    const Variant cases[] = {
        {"stack pointer at the end of RAM",
         [](Bytes& b) { setWord(b, block(0, firstWordAt), 0x20040000); }, ""},
        {"reset vector just above the window's start",
         [](Bytes& b) { setWord(b, block(0, firstWordAt + 4), 0x00027001); }, ""},
        {"page ending where the reserved area begins",
         [](Bytes& b) { setWord(b, block(2, targetAt), 0x000E9F00); }, ""},
        {"blocks in any order",
         [](Bytes& b) { std::swap_ranges(b.begin(), b.begin() + 512, b.begin() + 1024); }, ""},
        {"other flag bits", [](Bytes& b) { setWord(b, block(1, flagsAt), 0x2000 | 0x8000); }, ""},
    };
    expectVerdicts(cases);
}

TEST(UF2Validate, AcceptsAFileOfExactlyTheLargestSize) {
    // 4096 pages are more than the window holds, so the image writes some pages twice.
    const std::uint32_t count = UF2::maxFileSize / UF2::blockSize;
    // (0x000EA000 - 0x00027000) / 256 = 3120 pages, so i % 3120 cycles through them. The highest
    // page, 0x000E9F00, ends exactly at reservedStart, which is what the last check expects.
    const std::uint32_t windowPages = (UF2::reservedStart - UF2::appStart) / UF2::pageSize;
    const Bytes code = test::applicationCode(1);
    std::vector<test::UF2Block> blocks;
    for (std::uint32_t i = 0; i < count; ++i) {
        blocks.push_back({.target = UF2::appStart + (i % windowPages) * UF2::pageSize,
                          .number = i,
                          .count = count,
                          .data = code});
    }
    const auto summary = UF2::validate(test::uf2File(blocks));
    ASSERT_TRUE(summary.ok()) << summary.error();
    EXPECT_EQ(summary->blocks, 4096);
    EXPECT_EQ(summary->end, UF2::reservedStart);
}

} // namespace
} // namespace veltoria
