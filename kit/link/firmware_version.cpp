/*
 * Reads and writes firmware versions as three dot-separated non-negative decimal numbers. `parse`
 * splits the text on dots and drops empty pieces. It then needs exactly three pieces, converts
 * each through `decimal` and refuses any negative result. `description` joins the numbers back
 * with dots, so "1..2.3" parses and is written out again as "1.2.3".
 */
#include "kit/link/firmware_version.h"

#include "kit/base/format.h"

#include <charconv>
#include <limits>
#include <vector>

namespace veltoria {
namespace {

// A whole piece as a decimal integer: an optional sign, then at least one digit, nothing else.
std::optional<long long> decimal(std::string_view piece) {
    std::size_t start = 0;
    if (!piece.empty() && (piece[0] == '+' || piece[0] == '-')) {
        start = 1;
    }
    // A lone sign or an empty piece has no digits, so it is refused before `digits[0]` is read.
    if (start == piece.size()) {
        return std::nullopt;
    }
    // from_chars takes a leading '-' but not a '+', so the sign is read here.
    const bool negative = piece[0] == '-';
    std::string_view digits = piece.substr(start);
    // A second sign, as in "+-5" or "--1", is refused here.
    if (digits[0] == '+' || digits[0] == '-') {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // The limit is the largest long long; a negative piece may reach one more. For example,
    // "-9223372036854775808" has magnitude limit + 1 and maps to the minimum directly, because
    // negating that magnitude as a long long would overflow.
    constexpr unsigned long long limit = 9'223'372'036'854'775'807ULL;
    if (magnitude > limit + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    if (negative) {
        return magnitude == limit + 1 ? std::numeric_limits<long long>::min()
                                      : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

} // namespace

std::optional<FirmwareVersion> FirmwareVersion::parse(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Using `<=` lets a trailing dot produce an empty last piece, which is then dropped. So
    // "1.2.3." still yields three pieces.
    while (start <= text.size()) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    long long numbers[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<long long> n = decimal(pieces[i]);
        // `decimal` accepts signs, so negatives are refused here. "-0" gives 0 and passes, and
        // "+1.2.3" parses as 1.2.3.
        if (!n || *n < 0) {
            return std::nullopt;
        }
        numbers[i] = *n;
    }
    return FirmwareVersion{numbers[0], numbers[1], numbers[2]};
}

std::string FirmwareVersion::description() const {
    return formatInteger(major) + "." + formatInteger(minor) + "." + formatInteger(patch);
}

} // namespace veltoria
