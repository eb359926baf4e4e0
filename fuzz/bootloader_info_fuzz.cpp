// A bootloader drive's INFO_UF2.TXT: any bytes, repaired to UTF-8 as the drive is read, and
// information files written from the input's choices.
//
// The repair gives valid UTF-8, leaves valid text as it is and changes nothing the second time.
// Parsed keys and values are whole UTF-8 without line breaks or blanks at either end, keys without
// a colon, and written back as "key: value" lines they parse to the same fields. A file written
// with any of the line breaks, blank lines, blanks (tabs and Unicode space separators) around keys
// and values, colons inside values and a "UF2 Bootloader" line parses to exactly the fields
// written, a later line replacing an earlier one; the SoftDevice judgement follows the words
// written; the problems are one for each judgement that fails.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/base/unicode.h"
#include "kit/firmware/bootloader_info.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria::fuzz {
namespace {

constexpr std::array<std::string_view, 8> lineBreaks = {"\n", "\r\n",   "\r",     "\v",
                                                        "\f", "\u0085", "\u2028", "\u2029"};
constexpr std::array<std::string_view, 5> blanks = {" ", "\t", "\u00A0", "\u2003", "\u3000"};

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint c = decodeUtf8(text, i);
        if (!c.valid) {
            return false;
        }
        i += c.length;
    }
    return true;
}

bool isBlank(char32_t c) {
    return c == '\t' || isSpaceSeparator(c);
}

/// Whether `text` is whole UTF-8 with no line break anywhere and no blank at either end.
bool clean(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint c = decodeUtf8(text, i);
        if (!c.valid) {
            return false;
        }
        points.push_back(c.value);
        i += c.length;
    }
    for (char32_t c : points) {
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 ||
            c == 0x2029) {
            return false;
        }
    }
    return points.empty() || (!isBlank(points.front()) && !isBlank(points.back()));
}

void checkJudgements(const BootloaderInfo& info) {
    const std::size_t failing =
        (info.isNRF52840() ? 0 : 1) + (info.softDeviceOK() ? 0 : 1) + (info.boardID() ? 0 : 1);
    FUZZ_CHECK(info.problems().size() == failing);
}

void checkRepairedText(std::span<const std::uint8_t> bytes) {
    const std::string raw(bytes.begin(), bytes.end());
    const std::string text = repairedUtf8(bytes);
    FUZZ_CHECK(validUtf8(text));
    FUZZ_CHECK(!validUtf8(raw) || text == raw);
    FUZZ_CHECK(repairedUtf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) ==
               text);

    const BootloaderInfo info(text);
    std::string written;
    for (const auto& [key, value] : info.fields) {
        FUZZ_CHECK(clean(key) && clean(value) && key.find(':') == std::string::npos);
        written += key + ": " + value + "\n";
    }
    FUZZ_CHECK(BootloaderInfo(written).fields == info.fields);
    checkJudgements(info);

    // Unrepaired bytes too, as a caller might hand them over.
    const BootloaderInfo rawInfo(raw);
    for (const auto& [key, value] : rawInfo.fields) {
        FUZZ_CHECK(key.find(':') == std::string::npos && key.find('\n') == std::string::npos &&
                   value.find('\n') == std::string::npos);
    }
    checkJudgements(rawInfo);
}

/// Text from a small alphabet of one-, two- and four-byte characters, without blanks at either
/// end; with `colons`, it may hold colons.
std::string word(FuzzInput& in, bool colons) {
    static constexpr std::array<std::string_view, 12> alphabet = {
        "a", "r", "X", "Z", "0", "5", ".", "-", " ", "\u00E9", "\U0001F3B9", ":"};
    std::string text;
    for (int n = in.range(0, 10); n > 0; --n) {
        text += alphabet[static_cast<std::size_t>(in.range(0, colons ? 11 : 10))];
    }
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string blank(FuzzInput& in) {
    std::string text;
    for (int n = in.range(0, 3); n > 0; --n) {
        text += blanks[static_cast<std::size_t>(in.range(0, 4))];
    }
    return text;
}

/// A SoftDevice value of words the judgement knows, and whether it must accept it: exactly
/// "S140" and "7.3.0" once the word "version" is taken out.
std::string softDevice(FuzzInput& in, bool& acceptable) {
    static constexpr std::array<std::string_view, 6> words = {"S140",    "7.3.0", "version",
                                                              "Version", "s140",  "beta"};
    std::string text;
    std::vector<std::string_view> kept;
    for (int n = in.range(1, 4); n > 0; --n) {
        const std::string_view w = words[static_cast<std::size_t>(in.range(0, 5))];
        text += (text.empty() ? "" : std::string(static_cast<std::size_t>(in.range(1, 3)), ' '));
        text += w;
        if (w != "version") {
            kept.push_back(w);
        }
    }
    acceptable = kept == std::vector<std::string_view>{"S140", "7.3.0"};
    return text;
}

void checkWritten(FuzzInput& in) {
    static constexpr std::array<std::string_view, 5> keys = {"Model", "Board-ID", "SoftDevice",
                                                             "Date", "Bootloader"};
    std::string text;
    std::map<std::string, std::string> expected;
    bool softDeviceAccepted = false;
    for (int n = in.range(0, 10); n > 0; --n) {
        const int kind = in.range(0, 7);
        if (kind == 0) {
            // A line of no known form (no colon, and no "UF2 Bootloader" at its start).
            text += blank(in) + word(in, false) + blank(in);
        } else if (kind == 1) {
            const std::string description = word(in, false);
            text += "UF2 Bootloader" + blank(in) + description + blank(in);
            expected["Bootloader"] = description;
        } else {
            const bool known = kind != 2;
            const std::string key =
                known ? std::string(keys[static_cast<std::size_t>(in.range(0, 4))])
                      : word(in, false);
            bool accepted = false;
            const bool sd = key == "SoftDevice" && in.flag();
            const std::string value = sd ? softDevice(in, accepted) : word(in, true);
            text += blank(in) + key + blank(in) + ":" + blank(in) + value + blank(in);
            expected[key] = value;
            if (key == "SoftDevice") {
                softDeviceAccepted = accepted;
            }
        }
        for (int breaks = in.range(1, 2); breaks > 0; --breaks) {
            text += lineBreaks[static_cast<std::size_t>(in.range(0, 7))];
        }
    }
    const BootloaderInfo info(text);
    FUZZ_CHECK(info.fields == expected);
    FUZZ_CHECK(info.softDeviceOK() == softDeviceAccepted);
    checkJudgements(info);
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    checkRepairedText({data, size});
    FuzzInput in(data, size);
    checkWritten(in);
    return 0;
}
