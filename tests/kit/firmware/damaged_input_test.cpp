/*
 * Feeds damaged copies of a small valid application image to the UF2 checks, and random short
 * texts to the bootloader information parser, and requires that neither fails on them. Damage
 * draws every choice from one fixed-seed generator, so each run sees the same 4000 images and a
 * failure repeats exactly. For each image the validator accepts, the test reads every block's
 * header again and checks the rules an installable image must keep.
 */
#include "kit/firmware/bootloader_info.h"
#include "kit/firmware/uf2.h"
#include "tests/support/uf2_images.h"

#include <gtest/gtest.h>

#include <random>

namespace veltoria {
namespace {

using test::Bytes;

/// Damages copies of a valid image: header words set to random or boundary values, bytes
/// flipped, the file cut or extended.
class Damage {
public:
    // Applies one to four damages in turn. Header words are picked only in the 32-byte headers of
    // the first four blocks: block 0–3 times the block size, plus word 0–7 times 4.
    Bytes apply(Bytes image) {
        for (int n = pick(1, 4); n > 0; --n) {
            const std::size_t block = static_cast<std::size_t>(pick(0, 3)) * UF2::blockSize;
            const std::size_t at = static_cast<std::size_t>(pick(0, 7)) * 4;
            switch (pick(0, 3)) {
            case 0:
                test::setWord(image, block + at, edges[pick(0, std::size(edges) - 1)]);
                break;
            case 1:
                test::setWord(image, block + at, static_cast<std::uint32_t>(rng_()));
                break;
            case 2:
                // XOR with a value from 1 to 255 always changes the chosen byte.
                image[static_cast<std::size_t>(pick(0, static_cast<int>(image.size()) - 1))] ^=
                    static_cast<std::uint8_t>(pick(1, 255));
                break;
            default:
                // The new size is 0–5 whole 512-byte blocks plus, half the time, 0–511 more bytes;
                // for example, picks of 3, 1 and 100 give 1636 bytes, a ragged file.
                image.resize(static_cast<std::size_t>(pick(0, 5)) * 512 +
                             static_cast<std::size_t>(pick(0, 1)) * pick(0, 511));
                // Later damages address header words in the first four blocks, so once the file is
                // shorter than four blocks it is returned as it is.
                if (image.size() < 4 * UF2::blockSize) {
                    return image;
                }
            }
        }
        return image;
    }

private:
    static constexpr std::uint32_t edges[] = {
        0,       1,       0x2001,  255,     256,        476,        477,        UF2::appStart,
        0x26F00, 0xE9F00, 0xEA000, 0xEBF00, 0xFFFFFF00, 0xFFFFFFFF, 0xD663823C, 0x20000000};

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // Lets callers pass a size such as std::size(edges) - 1 without a cast at each call.
    int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }

    std::mt19937 rng_{20260304};
};

// Whatever the damage, the checks read only inside the file, and an image they accept keeps
// every block a whole page inside the part of the window the bootloader writes.
TEST(DamagedInput, AcceptedImagesStillKeepEveryRule) {
    const Bytes valid = test::applicationImage(test::applicationCode(4));
    Damage damage;
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        const Bytes image = damage.apply(valid);
        (void)UF2::applicationOnly(image);
        if (!UF2::validate(image).ok()) {
            continue;
        }
        ++accepted;
        for (std::size_t o = 0; o < image.size(); o += UF2::blockSize) {
            const std::uint32_t target = UF2::u32(image, o + 12);
            ASSERT_TRUE(UF2::hasMagics(image, o));
            // The family flag must be set and the not-main-flash flag clear.
            ASSERT_EQ(UF2::u32(image, o + 8) & (UF2::flagFamily | UF2::flagNotMainFlash),
                      UF2::flagFamily);
            ASSERT_EQ(UF2::u32(image, o + 28), UF2::familyNRF52840);
            ASSERT_EQ(UF2::u32(image, o + 16), UF2::pageSize);
            ASSERT_EQ(target % UF2::pageSize, 0u);
            ASSERT_GE(target, UF2::appStart);
            // With the alignment check above, this keeps the whole page between appStart and
            // reservedStart.
            ASSERT_LE(target + UF2::pageSize, UF2::reservedStart);
        }
    }
    EXPECT_GT(accepted, 0); // some damage is harmless, so the invariants were exercised
}

TEST(DamagedInput, InformationFilesOfAnyBytesParse) {
    std::mt19937 rng(7);
    const std::string alphabet =
        std::string(":\r\n\v\f\t -UF2 BootloaderModel") + "\xC2\x85\xE2\x80" + "\xA8\xA9\xFF\xC3";
    for (int i = 0; i < 2000; ++i) {
        // Texts of 0–80 characters, each drawn from the alphabet, so line breaks, colons and split
        // UTF-8 sequences can land anywhere.
        std::string text(std::uniform_int_distribution<std::size_t>(0, 80)(rng), ' ');
        for (char& c : text) {
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        }
        const BootloaderInfo info(text);
        (void)info.problems();
    }
}

} // namespace
} // namespace veltoria
