/*
 * Decodes and encodes UTF-8 by hand and offers small text helpers. decodeUtf8 reads one code point
 * at a time: it checks the lead byte, then checks the second byte against a narrowed range, then
 * checks the remaining continuation bytes. repairedUtf8 walks a byte buffer with decodeUtf8,
 * copying each valid sequence as it stands and writing one U+FFFD through appendUtf8 for each
 * invalid one.
 */
#include "kit/base/unicode.h"

namespace veltoria {
namespace {

constexpr char32_t replacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    // Continuation bytes have the bit form 10xxxxxx, that is 0x80 through 0xBF.
    return (byte & 0xC0) == 0x80;
}

/// The allowed range of the second byte after `lead`, which excludes overlong forms,
/// surrogates and values past U+10FFFF.
void secondByteRange(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
}

} // namespace

DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5 upward only
    // values past U+10FFFF, so they reach the invalid branch with length 1, as does a stray
    // continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {replacement, 1, false};
    }
    unsigned char low = 0;
    unsigned char high = 0;
    secondByteRange(lead, low, high);
    // For lead 0xE0 the second byte must be at least 0xA0, so E0 80 fails at i 1 and returns
    // length 1; a cut-off E2 82 at the end of the text returns length 2, the prefix that was read.
    for (std::size_t i = 1; i < length; ++i) {
        if (offset + i >= text.size()) {
            return {replacement, i, false};
        }
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        const bool inRange = i == 1 ? byte >= low && byte <= high : isContinuation(byte);
        if (!inRange) {
            return {replacement, i, false};
        }
        // Example: C3 A9 starts from 0x03, then (0x03 << 6) | 0x29 gives 0xE9, which is U+00E9.
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, length, true};
}

std::string repairedUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(text.size());
    // The loop always advances, because every decoded length is at least 1.
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint c = decodeUtf8(text, i);
        if (c.valid) {
            out.append(text.substr(i, c.length));
        } else {
            appendUtf8(out, replacement);
        }
        i += c.length;
    }
    return out;
}

// Example: U+20AC gives 0xE0 | 2 = E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C = AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isSpaceSeparator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace veltoria
