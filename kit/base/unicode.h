#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veltoria {

/// One code point read from UTF-8 text.
struct DecodedCodePoint {
    char32_t value = 0;     ///< the code point, or U+FFFD for an invalid sequence
    std::size_t length = 0; ///< bytes taken: the sequence, or the invalid sequence's longest
                            ///< prefix that could have begun a valid one (at least 1)
    bool valid = false;
};

/// Reads the code point that starts at `offset` (which must be inside `text`). Overlong forms,
/// surrogates and values past U+10FFFF are invalid. Pure.
DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset);

/// `bytes` as UTF-8 text, each invalid sequence replaced by one U+FFFD. Pure.
std::string repairedUtf8(std::span<const std::uint8_t> bytes);

/// Appends `c` (a code point up to U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

/// `text` with the ASCII letters A to Z in lower case and every other byte as it stands. Pure.
std::string asciiLowercased(std::string_view text);

/// Whether `c` is a letter or a number in the Unicode sense (general category L* or N*). Pure.
bool isLetterOrNumber(char32_t c);

/// Whether `c` is a space separator (general category Zs). Pure.
bool isSpaceSeparator(char32_t c);

} // namespace veltoria
