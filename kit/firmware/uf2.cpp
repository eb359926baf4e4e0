/*
 * Checks a UF2 file against the board's application-only rules and turns each broken rule into a
 * Failure whose text the user sees. `validate` tests the length first. Then `walkBlocks` reads
 * each 512-byte block's header, stopping at the first bad magic, payload, count or
 * `checkFlashBlock` rule, while gathering the written range, payload total, block numbers and the
 * two words at `appStart` into a `Walk`. The numbers must then run 0..n-1 and those words must
 * pass `checkVectorTable` before a Summary with the file's digest is returned.
 */
#include "kit/firmware/uf2.h"

#include "kit/base/format.h"
#include "kit/firmware/sha256.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace veltoria::UF2 {

// `number_` is the block number for most cases but the byte offset for `magic`; `first_` and
// `second_` carry a family ID or an address range.
std::string Failure::errorDescription() const {
    const std::string block = "Block " + formatInteger(number_);
    constexpr std::string_view skipped =
        ": the board's bootloader skips such blocks and would never finish the update.";
    switch (case_) {
    case Case::magic:
        return "Bad UF2 magic in the block at offset " + formatInteger(number_) + ".";
    case Case::payload:
        return block + " has a payload larger than 476 bytes.";
    case Case::untyped:
        return block + " has no family ID; untyped images are refused.";
    case Case::family:
        return cformat("Block %d has family 0x%08X, not nRF52840 (0xADA52840).", number_, first_);
    case Case::outsideApp:
        return cformat("Data at 0x%08X..0x%08X is outside the application window "
                       "0x00027000..0x000EC000 (it would touch the SoftDevice, storage or "
                       "bootloader).",
                       first_, second_);
    case Case::badVector:
        return text_;
    case Case::size:
        return "File size is not a non-zero multiple of 512 bytes: not a UF2 image.";
    case Case::numbering:
        return "Block numbers or block count are inconsistent.";
    case Case::bootloaderImage:
        return "This is a BOOTLOADER update image. It is always refused.";
    case Case::noMainFlash:
        return "The image contains no flash data.";
    case Case::noVectorTable:
        return "No vector table at 0x00027000: not linked for the Velto/Omi application address.";
    case Case::tooLarge:
        return "File is larger than any nRF52840 application image.";
    case Case::notMainFlash:
        return block + " is marked as not for main flash" + std::string(skipped);
    case Case::partialPage:
        return block + " is not one 256-byte page at a 256-byte boundary" + std::string(skipped);
    case Case::reserved:
        return cformat("Data at 0x%08X..0x%08X lies in 0x000EA000..0x000EC000, which the board's "
                       "bootloader keeps for application data and never writes.",
                       first_, second_);
    }
    return {};
}

// The bytes 01 02 03 04 give 0x04030201.
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t{bytes[offset]} | (std::uint32_t{bytes[offset + 1]} << 8) |
           (std::uint32_t{bytes[offset + 2]} << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}

// The two start magics are the block's first two words and the end magic its last word, 508 being
// 512 minus 4.
bool hasMagics(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return u32(bytes, offset) == magic0 && u32(bytes, offset + 4) == magic1 &&
           u32(bytes, offset + 508) == magicEnd;
}

namespace {

/// The header words of one block.
struct Block {
    std::uint32_t flags;
    std::uint32_t target;
    std::uint32_t payload;
    std::uint32_t number;
    std::uint32_t count;
    std::uint32_t family;
    /// target + payload, or 0xFFFFFFFF when that passes the 32-bit range.
    std::uint32_t end() const {
        // Comparing with max minus payload avoids the wraparound itself: target 0xFFFFFF00 with
        // payload 0x100 yields 0xFFFFFFFF, which fails the window check.
        return target > std::numeric_limits<std::uint32_t>::max() - payload ? 0xFFFFFFFF
                                                                            : target + payload;
    }
};

// Header words follow the start magics at offsets 0 and 4, so they begin at 8; the payload begins
// at 32.
Block readBlock(std::span<const std::uint8_t> file, std::size_t o) {
    return {u32(file, o + 8),  u32(file, o + 12), u32(file, o + 16),
            u32(file, o + 20), u32(file, o + 24), u32(file, o + 28)};
}

/// What the walk over the blocks gathers.
struct Walk {
    std::int64_t payloadTotal = 0;
    std::optional<std::uint32_t> start;
    std::uint32_t end = 0;
    std::optional<std::uint32_t> stackPointer;
    std::uint32_t resetVector = 0;
    std::vector<std::uint32_t> numbers;
};

/// The rules for a block the file means for main flash: the family, the window and the page
/// layout the board's bootloader programs.
std::optional<Failure> checkFlashBlock(const Block& b) {
    const auto number = static_cast<std::int64_t>(b.number);
    // The rules run in this order, so a block that breaks several reports the first: a
    // not-main-flash flag outranks a missing family, which outranks a wrong one.
    if ((b.flags & flagNotMainFlash) != 0) {
        return Failure::notMainFlash(number);
    }
    if ((b.flags & flagFamily) == 0) {
        return Failure::untyped(number);
    }
    if (b.family != familyNRF52840) {
        return b.family == familyBootloader ? Failure::bootloaderImage()
                                            : Failure::family(number, b.family);
    }
    if (b.target < appStart || b.end() > appEnd) {
        return Failure::outsideApp(b.target, b.end());
    }
    // Only reached inside the window, so this isolates the top 8 KiB: a page at 0x000EA000 fails
    // here, one ending exactly at 0x000EA000 passes.
    if (b.end() > reservedStart) {
        return Failure::reserved(b.target, b.end());
    }
    // A page is exactly 256 bytes at a multiple of 256: target 0x00027100 with payload 256 passes,
    // with payload 128 it fails.
    if (b.payload != pageSize || b.target % pageSize != 0) {
        return Failure::partialPage(number);
    }
    return std::nullopt;
}

/// Walks every block in file order; the first broken rule ends the walk.
std::optional<Failure> walkBlocks(std::span<const std::uint8_t> file, Walk& walk) {
    // `validate` has made the size a non-zero multiple of 512, so each offset holds a whole block
    // and `n` is the count every header must name.
    const std::size_t n = file.size() / blockSize;
    walk.numbers.reserve(n);
    for (std::size_t o = 0; o < file.size(); o += blockSize) {
        // Each block's magics are checked on its own turn, whatever kind of block it is.
        if (!hasMagics(file, o)) {
            return Failure::magic(static_cast<std::int64_t>(o));
        }
        const Block b = readBlock(file, o);
        if (b.payload > maxPayload) {
            return Failure::payload(b.number);
        }
        if (b.count != n) {
            return Failure::numbering();
        }
        walk.numbers.push_back(b.number);
        walk.payloadTotal += b.payload;
        if (auto failure = checkFlashBlock(b)) {
            return failure;
        }
        walk.start = std::min(walk.start.value_or(b.target), b.target);
        walk.end = std::max(walk.end, b.end());
        // Payload words at offsets 32 and 36 are the first two entries of the vector table at
        // `appStart`: the initial stack pointer and the reset handler address.
        if (b.target == appStart && b.payload >= 8) {
            walk.stackPointer = u32(file, o + 32);
            walk.resetVector = u32(file, o + 36);
        }
    }
    return std::nullopt;
}

// Sorting, then matching each entry to its index, demands each of 0..n-1 exactly once: {2,0,1}
// passes, {0,0,2} fails at index 1.
bool numberedInOrder(std::vector<std::uint32_t>& numbers) {
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != i) {
            return false;
        }
    }
    return true;
}

std::optional<Failure> checkVectorTable(const Walk& walk) {
    if (!walk.stackPointer) {
        return Failure::noVectorTable();
    }
    const std::uint32_t sp = *walk.stackPointer;
    // Open at `ramStart`, closed at `ramEnd`: 0x20040000 passes, 0x20000000 fails.
    if (sp <= ramStart || sp > ramEnd) {
        return Failure::badVector(cformat("Initial stack pointer 0x%08X is not in RAM.", sp));
    }
    const std::uint32_t reset = walk.resetVector;
    // Bit 0 set marks a Thumb address: 0x00027101 passes, 0x00027100 fails.
    if ((reset & 1) == 0 || reset < appStart || reset >= appEnd) {
        return Failure::badVector(
            cformat("Reset vector 0x%08X is not a Thumb address in the application.", reset));
    }
    return std::nullopt;
}

} // namespace

Expected<Summary, Failure> validate(std::span<const std::uint8_t> file) {
    if (file.size() > maxFileSize) {
        return Failure::tooLarge();
    }
    if (file.empty() || file.size() % blockSize != 0) {
        return Failure::size();
    }
    Walk walk;
    if (auto failure = walkBlocks(file, walk)) {
        return *failure;
    }
    // Runs only after every block passed, so a bad count or magic is reported before a gap in the
    // numbering.
    if (!numberedInOrder(walk.numbers)) {
        return Failure::numbering();
    }
    if (!walk.start) {
        return Failure::noMainFlash();
    }
    if (auto failure = checkVectorTable(walk)) {
        return *failure;
    }
    // The block count comes from the file length; the digest covers the whole file, not only
    // payloads.
    return Summary{static_cast<std::int64_t>(file.size() / blockSize), *walk.start, walk.end,
                   walk.payloadTotal, SHA256::hex(file)};
}

} // namespace veltoria::UF2
