// UF2 images: the validation of an application-only image for the board, and the rebuilding of
// one from a dump of the whole flash. Fed the raw input as a file, and an image laid out from the
// input's choices (blocks near and across the window's edges, numbered and flagged right or
// wrong, with good and bad vector tables).
//
// The validation accepts exactly the images that obey every rule, stated here once more on their
// own, and summarises them as those rules count. The rebuild gives the pages of the window that
// the dump's flash blocks leave holding anything but erased flash, or fails as they dictate; its
// result breaks no rule but the vector table's, rebuilds to itself, and keeps a valid image valid.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/base/expected.h"
#include "kit/firmware/sha256.h"
#include "kit/firmware/uf2.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using File = std::span<const std::uint8_t>;
using Case = UF2::Failure::Case;

std::uint32_t word(File file, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | file[offset + i];
    }
    return value;
}

bool magicsAt(File file, std::size_t o) {
    return word(file, o) == UF2::magic0 && word(file, o + 4) == UF2::magic1 &&
           word(file, o + 508) == UF2::magicEnd;
}

/// The summary of `file` when it is a safe application-only image: whole blocks with their
/// magics, counted and numbered 0 to n - 1 in any order, each one typed nRF52840 page for main
/// flash inside the window below the reserved area, the last one at the window's start holding a
/// stack pointer in RAM and a Thumb reset address in the window.
std::optional<UF2::Summary> acceptable(File file) {
    if (file.empty() || file.size() % UF2::blockSize != 0 || file.size() > UF2::maxFileSize) {
        return std::nullopt;
    }
    const std::size_t n = file.size() / UF2::blockSize;
    std::vector<bool> numbered(n);
    UF2::Summary summary{static_cast<std::int64_t>(n), UF2::appEnd, 0, 0, SHA256::hex(file)};
    std::optional<std::uint32_t> stack, reset;
    for (std::size_t o = 0; o < file.size(); o += UF2::blockSize) {
        const std::uint32_t flags = word(file, o + 8), target = word(file, o + 12);
        const std::uint32_t number = word(file, o + 20);
        if (!magicsAt(file, o) || word(file, o + 24) != n || number >= n || numbered[number] ||
            (flags & (UF2::flagNotMainFlash | UF2::flagFamily)) != UF2::flagFamily ||
            word(file, o + 28) != UF2::familyNRF52840 || word(file, o + 16) != UF2::pageSize ||
            target % UF2::pageSize != 0 || target < UF2::appStart ||
            target > UF2::reservedStart - UF2::pageSize) {
            return std::nullopt;
        }
        numbered[number] = true;
        summary.start = std::min(summary.start, target);
        summary.end = std::max(summary.end, target + UF2::pageSize);
        summary.payloadBytes += UF2::pageSize;
        if (target == UF2::appStart) {
            stack = word(file, o + 32);
            reset = word(file, o + 36);
        }
    }
    if (!stack || *stack <= UF2::ramStart || *stack > UF2::ramEnd || (*reset & 1) == 0 ||
        *reset < UF2::appStart || *reset >= UF2::appEnd) {
        return std::nullopt;
    }
    return summary;
}

/// What rebuilding `dump` must give: every byte of its flash blocks (not marked as not for main
/// flash, not empty, not a bootloader update) that falls in the window below the reserved area,
/// later blocks over earlier ones, in pages of erased flash; pages left all erased are dropped.
Expected<UF2::PageMap, Case> rebuiltPages(File dump) {
    if (dump.empty() || dump.size() % UF2::blockSize != 0 || dump.size() > UF2::maxFileSize) {
        return Case::size;
    }
    UF2::PageMap pages;
    for (std::size_t o = 0; o < dump.size(); o += UF2::blockSize) {
        if (!magicsAt(dump, o)) {
            return Case::magic;
        }
        const std::uint32_t flags = word(dump, o + 8), payload = word(dump, o + 16);
        if (payload > UF2::maxPayload) {
            return Case::payload;
        }
        const bool bootloader =
            (flags & UF2::flagFamily) != 0 && word(dump, o + 28) == UF2::familyBootloader;
        if ((flags & UF2::flagNotMainFlash) != 0 || bootloader) {
            continue;
        }
        for (std::uint32_t i = 0; i < payload; ++i) {
            const std::uint64_t address = std::uint64_t{word(dump, o + 12)} + i;
            if (address >= UF2::appStart && address < UF2::reservedStart) {
                const auto page = static_cast<std::uint32_t>(address - address % UF2::pageSize);
                auto [entry, created] = pages.try_emplace(page);
                if (created) {
                    entry->second.fill(0xFF);
                }
                entry->second[address - page] = dump[o + 32 + i];
            }
        }
    }
    std::erase_if(pages, [](const auto& entry) {
        return std::all_of(entry.second.begin(), entry.second.end(),
                           [](std::uint8_t byte) { return byte == 0xFF; });
    });
    if (pages.empty()) {
        return Case::noMainFlash;
    }
    return pages;
}

void checkValidation(File file) {
    const Expected<UF2::Summary, UF2::Failure> summary = UF2::validate(file);
    const std::optional<UF2::Summary> expected = acceptable(file);
    FUZZ_CHECK(summary.ok() == expected.has_value());
    if (summary) {
        FUZZ_CHECK(*summary == *expected);
    } else {
        FUZZ_CHECK(!summary.error().empty());
    }
}

void checkRebuild(File dump) {
    const Expected<Bytes, UF2::Failure> rebuilt = UF2::applicationOnly(dump);
    const Expected<UF2::PageMap, Case> pages = rebuiltPages(dump);
    FUZZ_CHECK(rebuilt.ok() == pages.ok());
    if (!rebuilt || !pages) {
        FUZZ_CHECK(rebuilt.ok() || rebuilt.failure().kind() == pages.failure());
        return;
    }
    FUZZ_CHECK(*rebuilt == UF2::build(*pages));

    const Expected<UF2::Summary, UF2::Failure> summary = UF2::validate(*rebuilt);
    FUZZ_CHECK(summary || summary.failure().kind() == Case::noVectorTable ||
               summary.failure().kind() == Case::badVector);
    const Expected<Bytes, UF2::Failure> again = UF2::applicationOnly(*rebuilt);
    FUZZ_CHECK(again && *again == *rebuilt);
    if (const Expected<UF2::Summary, UF2::Failure> before = UF2::validate(dump)) {
        FUZZ_CHECK(summary && summary->start == before->start && summary->end <= before->end);
    }
}

void put(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

/// Mostly `usual`, now and then any other word.
std::uint32_t mostly(FuzzInput& in, std::uint32_t usual) {
    return in.range(0, 31) == 0 ? in.u32() : usual;
}

std::uint32_t targetOf(FuzzInput& in) {
    static constexpr std::uint32_t edges[] = {UF2::appStart, UF2::reservedStart, UF2::appEnd};
    const std::uint32_t edge = edges[in.range(0, 2)];
    switch (in.range(0, 7)) {
    case 0:
        return in.u32();
    case 1:
    case 2:
        // Whole pages either side of an edge of the window or of its reserved area.
        return edge + UF2::pageSize * static_cast<std::uint32_t>(in.range(-2, 1));
    case 3:
        return edge + static_cast<std::uint32_t>(in.range(-512, 511)); // off the page grid
    default:
        return UF2::appStart + UF2::pageSize * static_cast<std::uint32_t>(in.range(0, 15));
    }
}

/// The first two words of the data at the window's start: a stack pointer and a reset address.
void vectorTable(FuzzInput& in, Bytes& block) {
    static constexpr std::uint32_t stacks[] = {UF2::ramEnd, UF2::ramStart, UF2::ramStart + 1,
                                               UF2::ramEnd + 1, 0xFFFFFFFF};
    static constexpr std::uint32_t resets[] = {UF2::appStart + 0xF1, UF2::appStart + 1,
                                               UF2::appStart, UF2::appEnd - 1, UF2::appEnd + 1};
    put(block, 32, in.flag() ? stacks[0] : stacks[in.range(0, 4)]);
    put(block, 36, in.flag() ? resets[0] : resets[in.range(0, 4)]);
}

/// Mostly `usual`, else one of `others`.
std::uint32_t mostly(FuzzInput& in, std::uint32_t usual, std::span<const std::uint32_t> others) {
    return in.range(0, 3) != 0
               ? usual
               : others[static_cast<std::size_t>(in.range(0, static_cast<int>(others.size()) - 1))];
}

/// A block as the rules want it, with now and then one field wrong; the first block mostly
/// starts the window, where the vector table goes.
Bytes block(FuzzInput& in, int i, int n, int turn) {
    static constexpr std::uint32_t flags[] = {UF2::flagFamily | UF2::flagNotMainFlash, 0,
                                              UF2::flagFamily | 0x8000, 0xFFFFFFFF};
    static constexpr std::uint32_t families[] = {UF2::familyBootloader, 0x28860045, 0};
    Bytes b(UF2::blockSize, 0);
    put(b, 0, mostly(in, UF2::magic0));
    put(b, 4, mostly(in, UF2::magic1));
    put(b, 8, mostly(in, UF2::flagFamily, flags));
    const std::uint32_t target = i == 0 && in.flag() ? UF2::appStart : targetOf(in);
    put(b, 12, target);
    put(b, 16, in.range(0, 3) == 0 ? static_cast<std::uint32_t>(in.range(0, 480)) : UF2::pageSize);
    put(b, 20, mostly(in, static_cast<std::uint32_t>((i + turn) % n))); // still 0 to n - 1
    put(b, 24, mostly(in, static_cast<std::uint32_t>(n)));
    put(b, 28, mostly(in, UF2::familyNRF52840, families));
    if (target == UF2::appStart) {
        vectorTable(in, b);
    }
    // The rest of the data: erased flash, or bytes from the input.
    const Bytes data = in.sized(64);
    std::fill(b.begin() + 40, b.begin() + 508, in.flag() ? 0xFF : 0x00);
    std::copy(data.begin(), data.end(), b.begin() + 40);
    put(b, 508, mostly(in, UF2::magicEnd));
    return b;
}

Bytes layOut(FuzzInput& in) {
    const int n = in.range(1, 8);
    const int turn = in.range(0, n - 1);
    Bytes image;
    for (int i = 0; i < n; ++i) {
        const Bytes b = block(in, i, n, turn);
        image.insert(image.end(), b.begin(), b.end());
    }
    return image;
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    const File raw(data, size);
    checkValidation(raw);
    checkRebuild(raw);
    FuzzInput in(data, size);
    const Bytes image = layOut(in);
    checkValidation(image);
    checkRebuild(image);
    return 0;
}
