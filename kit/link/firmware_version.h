#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// A firmware version: major, minor and patch, ordered lexicographically.
struct FirmwareVersion {
    long long major = 0;
    long long minor = 0;
    long long patch = 0;

    /// Parses "major.minor.patch". Empty pieces between dots are dropped ("1..2.3" is 1.2.3);
    /// each piece is an optional sign and decimal digits within 64 bits; exactly three
    /// non-negative numbers make a version. Anything else gives nothing.
    static std::optional<FirmwareVersion> parse(std::string_view text);

    /// The three numbers joined by ".", such as "0.4.0".
    std::string description() const;

    auto operator<=>(const FirmwareVersion&) const = default;
};

} // namespace veltoria

template <> struct std::hash<veltoria::FirmwareVersion> {
    std::size_t operator()(const veltoria::FirmwareVersion& v) const noexcept {
        const std::hash<long long> h;
        return h(v.major) ^ (h(v.minor) * 31) ^ (h(v.patch) * 961);
    }
};
