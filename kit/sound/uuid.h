#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// A 128-bit random identifier, written as the standard 36-character hyphenated text.
class Uuid {
public:
    /// The nil identifier, all zeros.
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    /// A fresh random (version 4) identifier; any thread.
    static Uuid random();

    /// The identifier written in `text` as 8-4-4-4-12 hexadecimal digits, in either case; nothing
    /// for any other text.
    static std::optional<Uuid> parse(std::string_view text);

    /// The hyphenated text in upper-case hexadecimal, such as
    /// "0F8FAD5B-D9CB-469F-A165-70867728950E".
    std::string text() const;

    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace veltoria

template <> struct std::hash<veltoria::Uuid> {
    std::size_t operator()(const veltoria::Uuid& id) const noexcept;
};
