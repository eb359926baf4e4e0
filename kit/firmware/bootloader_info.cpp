/*
 * Parses the text of a UF2 bootloader's information file into a key-to-value map and judges from
 * it whether the board may take the firmware. The constructor splits the text into non-empty lines
 * on any Unicode line break. It stores each "key: value" line with both sides trimmed of tabs and
 * space separators. The checks then read fields back through the accessors, and problems gathers
 * the failing checks as user texts.
 */
#include "kit/firmware/bootloader_info.h"

#include "kit/base/unicode.h"
#include "kit/firmware/uf2.h"

namespace veltoria {
namespace {

constexpr std::string_view bootloaderPrefix = "UF2 Bootloader";

/// The length of the line break at `i` (line feed, vertical tab, form feed, carriage return
/// with or without a line feed, U+0085, U+2028, U+2029); 0 when there is none.
std::size_t lineBreakLength(std::string_view text, std::size_t i) {
    const char c = text[i];
    if (c == '\n' || c == '\v' || c == '\f') {
        return 1;
    }
    if (c == '\r') {
        // A CR LF pair counts as one break, so no empty line appears between them; a lone CR is
        // still a break.
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\xC2\x85")) {
        return 2;
    }
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t brk = lineBreakLength(text, i);
        if (brk == 0) {
            ++i;
            continue;
        }
        // Consecutive breaks leave i equal to start, so "a\r\n\r\nb" yields only "a" and "b".
        if (i > start) {
            lines.push_back(text.substr(start, i - start));
        }
        i += brk;
        start = i;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

bool isBlank(char32_t c) {
    return c == '\t' || isSpaceSeparator(c);
}

/// `text` without tabs and space separators at either end.
std::string_view trimmed(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        const DecodedCodePoint c = decodeUtf8(text, first);
        // An invalid byte counts as non-blank, so trimming stops there and the byte is kept.
        if (!c.valid || !isBlank(c.value)) {
            break;
        }
        first += c.length;
    }
    // Scanning forward keeps multi-byte characters whole; the end is after the last non-blank.
    std::size_t last = first;
    for (std::size_t i = first; i < text.size();) {
        const DecodedCodePoint c = decodeUtf8(text, i);
        i += c.length;
        if (!c.valid || !isBlank(c.value)) {
            last = i;
        }
    }
    return text.substr(first, last - first);
}

std::vector<std::string> spaceSeparatedParts(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Only ASCII spaces split, and runs of spaces produce no empty parts: "S140  7.3.0" gives
    // "S140" and "7.3.0".
    while (start <= text.size()) {
        std::size_t stop = text.find(' ', start);
        if (stop == std::string_view::npos) {
            stop = text.size();
        }
        if (stop > start) {
            parts.emplace_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return parts;
}

std::string withoutWord(std::string text, std::string_view word) {
    // Matching is case-sensitive, and the search resumes where the word was cut out; "S140 version
    // 7.3.0" becomes "S140  7.3.0".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        text.erase(at, word.size());
    }
    return text;
}

} // namespace

BootloaderInfo::BootloaderInfo(std::string_view text) {
    for (const std::string_view line : nonEmptyLines(text)) {
        // The colon test comes first, so a "UF2 Bootloader" line that holds a colon is stored
        // under the text before its colon instead.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (line.starts_with(bootloaderPrefix)) {
                fields["Bootloader"] = trimmed(line.substr(bootloaderPrefix.size()));
            }
            continue;
        }
        // When a key repeats, its last value wins.
        fields[std::string(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    }
}

std::optional<std::string> BootloaderInfo::field(const std::string& key) const {
    const auto it = fields.find(key);
    return it == fields.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool BootloaderInfo::isNRF52840() const {
    // Only ASCII letters need folding: no other character lower-cases into "nrf52840".
    const std::string names = asciiLowercased(boardID().value_or("") + " " + model().value_or(""));
    return names.find("nrf52840") != std::string::npos;
}

bool BootloaderInfo::softDeviceOK() const {
    // Dropping "version" and comparing word lists lets "S140 version 7.3.0", or text with extra
    // spaces, match the expected text split the same way.
    return spaceSeparatedParts(withoutWord(softDevice().value_or(""), "version")) ==
           spaceSeparatedParts(UF2::expectedSoftDevice);
}

std::vector<std::string> BootloaderInfo::problems() const {
    std::vector<std::string> list;
    // The checks are independent: a file with neither Board-ID nor Model gives both the first and
    // the last text.
    if (!isNRF52840()) {
        list.emplace_back("Board-ID/Model do not identify an nRF52840 board.");
    }
    if (!softDeviceOK()) {
        list.push_back("SoftDevice is " + softDevice().value_or("missing") + ", expected " +
                       std::string(UF2::expectedSoftDevice) +
                       ": the 0x27000 application address is only valid for S140 v7.");
    }
    if (!boardID()) {
        list.emplace_back("INFO_UF2.TXT has no Board-ID.");
    }
    return list;
}

} // namespace veltoria
