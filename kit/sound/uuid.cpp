/*
 * Makes random version-4 UUIDs, reads 36-character hyphenated hexadecimal text into 16 bytes and
 * writes them back as upper-case text. `hyphenAfter` gives the hyphen positions for both `parse`
 * and `text`. Each thread draws from its own engine, which is seeded once on first use.
 */
#include "kit/sound/uuid.h"

#include <chrono>
#include <cstring>
#include <random>

namespace veltoria {

namespace {

// Hyphens stand after these many hexadecimal digits.
constexpr std::array<std::size_t, 4> hyphenAfter = {8, 12, 16, 20};

// Accepts either case; -1 marks any other character, and `parse` rejects the text on it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Constructing or calling `std::random_device` may throw where no entropy source exists. In that
// case the steady clock and a stack address seed the engine instead.
std::mt19937_64 seededEngine() {
    std::seed_seq::result_type seeds[8] = {};
    try {
        std::random_device device;
        for (auto& s : seeds) {
            s = device();
        }
    } catch (...) {
        // No entropy source: the clock and an address still give distinct sequences.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        seeds[0] = static_cast<std::seed_seq::result_type>(now);
        seeds[1] = static_cast<std::seed_seq::result_type>(now >> 32);
        seeds[2] = static_cast<std::seed_seq::result_type>(reinterpret_cast<std::uintptr_t>(&now));
    }
    std::seed_seq sequence(std::begin(seeds), std::end(seeds));
    return std::mt19937_64(sequence);
}

} // namespace

Uuid Uuid::random() {
    // The engine is per thread, so concurrent calls share no state and need no lock.
    thread_local std::mt19937_64 engine = seededEngine();
    std::array<std::uint8_t, 16> bytes;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = engine();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    // Sets the top four bits of byte 6 to 0100 and the top two bits of byte 8 to 10. All other
    // bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // the standard variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    std::size_t digit = 0;
    std::size_t hyphen = 0;
    for (char c : text) {
        // A hyphen is required exactly when the digit count reaches 8, 12, 16 or 20. Together with
        // the length check of 36, this means exactly 32 digits are read, so `digit / 2` never goes
        // past byte 15.
        if (hyphen < hyphenAfter.size() && digit == hyphenAfter[hyphen]) {
            if (c != '-') {
                return std::nullopt;
            }
            ++hyphen;
            continue;
        }
        const int v = hexValue(c);
        if (v < 0) {
            return std::nullopt;
        }
        // Two digits fill one byte, high nibble first: "4F" gives 0x04 and then 0x4F.
        bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | v);
        ++digit;
    }
    return Uuid(bytes);
}

// Output is always upper case. A lower-case string parses to the same UUID but is not given back
// the same way.
std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    std::size_t hyphen = 0;
    for (std::size_t digit = 0; digit < 32; ++digit) {
        if (hyphen < hyphenAfter.size() && digit == hyphenAfter[hyphen]) {
            out += '-';
            ++hyphen;
        }
        const std::uint8_t byte = bytes_[digit / 2];
        out += digits[digit % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
    return out;
}

} // namespace veltoria

std::size_t std::hash<veltoria::Uuid>::operator()(const veltoria::Uuid& id) const noexcept {
    std::uint64_t halves[2];
    std::memcpy(halves, id.bytes().data(), sizeof halves);
    // The second half is multiplied before the XOR, so two IDs with swapped halves usually hash
    // differently.
    return static_cast<std::size_t>(halves[0] ^ (halves[1] * 0x9e3779b97f4a7c15ULL));
}
