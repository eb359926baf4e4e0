#include "kit/firmware/uf2.h"

#include <algorithm>

namespace veltoria::UF2 {
namespace {

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    }
}

/// Whether the board's bootloader would program a block of this dump into flash: a block not
/// meant for main flash, an empty one or a bootloader update is left out.
bool carriesFlash(std::uint32_t flags, std::uint32_t payload, std::uint32_t family) {
    if ((flags & flagNotMainFlash) != 0 || payload == 0) {
        return false;
    }
    return (flags & flagFamily) == 0 || family != familyBootloader;
}

/// Copies the bytes of [target, target + data.size()) that fall in the part of the application
/// window the bootloader writes into their pages. Later blocks overwrite earlier ones.
void copyIntoPages(PageMap& pages, std::uint32_t target, std::span<const std::uint8_t> data) {
    // 64-bit addresses: a payload that runs past 4 GiB would wrap to addresses below 476,
    // which lie outside the window anyway.
    const std::uint64_t first = std::max<std::uint64_t>(target, appStart);
    const std::uint64_t last =
        std::min<std::uint64_t>(std::uint64_t{target} + data.size(), reservedStart);
    for (std::uint64_t address = first; address < last;) {
        const auto page = static_cast<std::uint32_t>(address / pageSize * pageSize);
        const std::uint64_t stop = std::min<std::uint64_t>(last, std::uint64_t{page} + pageSize);
        auto [entry, created] = pages.try_emplace(page);
        if (created) {
            entry->second.fill(0xFF);
        }
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(address - target),
                  data.begin() + static_cast<std::ptrdiff_t>(stop - target),
                  entry->second.begin() + static_cast<std::ptrdiff_t>(address - page));
        address = stop;
    }
}

} // namespace

Expected<std::vector<std::uint8_t>, Failure> applicationOnly(std::span<const std::uint8_t> dump) {
    if (dump.empty() || dump.size() > maxFileSize || dump.size() % blockSize != 0) {
        return Failure::size();
    }
    PageMap pages;
    for (std::size_t o = 0; o < dump.size(); o += blockSize) {
        if (!hasMagics(dump, o)) {
            return Failure::magic(static_cast<std::int64_t>(o));
        }
        const std::uint32_t flags = u32(dump, o + 8);
        const std::uint32_t target = u32(dump, o + 12);
        const std::uint32_t payload = u32(dump, o + 16);
        const std::uint32_t family = u32(dump, o + 28);
        if (payload > maxPayload) {
            return Failure::payload(static_cast<std::int64_t>(o / blockSize));
        }
        if (carriesFlash(flags, payload, family)) {
            copyIntoPages(pages, target, dump.subspan(o + 32, payload));
        }
    }
    std::erase_if(pages, [](const auto& entry) {
        return std::all_of(entry.second.begin(), entry.second.end(),
                           [](std::uint8_t byte) { return byte == 0xFF; });
    });
    if (pages.empty()) {
        return Failure::noMainFlash();
    }
    return build(pages);
}

std::vector<std::uint8_t> build(const PageMap& pages) {
    std::vector<std::uint8_t> out;
    out.reserve(pages.size() * blockSize);
    const auto count = static_cast<std::uint32_t>(pages.size());
    std::uint32_t number = 0;
    for (const auto& [address, content] : pages) {
        appendWord(out, magic0);
        appendWord(out, magic1);
        appendWord(out, flagFamily);
        appendWord(out, address);
        appendWord(out, pageSize);
        appendWord(out, number++);
        appendWord(out, count);
        appendWord(out, familyNRF52840);
        out.insert(out.end(), content.begin(), content.end());
        out.insert(out.end(), blockSize - 32 - pageSize - 4, 0);
        appendWord(out, magicEnd);
    }
    return out;
}

} // namespace veltoria::UF2
