/*
 * Builds the five command lines around one helper script, passing every path and the Board-ID
 * through `quote`, which leaves plain words bare and wraps anything else in single quotes.
 */
#include "kit/firmware/flash_commands.h"

#include "kit/base/unicode.h"

namespace veltoria {
namespace {

constexpr std::string_view script = "tools/xiao_uf2.py";

bool isPlainWord(std::string_view text) {
    constexpr std::string_view safe = "/._-+:=@,";
    if (text.empty()) {
        return false;
    }
    // Steps by whole UTF-8 code points, so non-ASCII letters and digits stay plain while any
    // invalid sequence forces quoting.
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint c = decodeUtf8(text, i);
        // Testing below 0x80 before the cast keeps a wider code point from matching a safe
        // character by its low byte.
        const bool plain =
            c.valid &&
            (isLetterOrNumber(c.value) ||
             (c.value < 0x80 && safe.find(static_cast<char>(c.value)) != std::string_view::npos));
        if (!plain) {
            return false;
        }
        i += c.length;
    }
    return true;
}

} // namespace

FlashCommands::FlashCommands(std::string_view repo, std::string_view image, std::string_view drive,
                             std::string_view boardID, std::string_view backupDir) {
    const std::string scriptPath =
        repo == "." ? std::string(script) : std::string(repo) + "/" + std::string(script);
    const std::string run = "python3 " + quote(scriptPath);
    const std::string d = quote(drive);
    const std::string i = quote(image);
    info = run + " info " + d;
    backup = run + " backup " + d + " -o " + quote(backupDir);
    inspect = run + " inspect " + i;
    dryRun = run + " flash " + i + " --drive " + d + " --board-id " + quote(boardID);
    // Adding only the flag keeps the write line identical to the dry run the user checked.
    write = dryRun + " --write";
}

std::string FlashCommands::quote(std::string_view text) {
    if (isPlainWord(text)) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Close, escaped quote, reopen: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

} // namespace veltoria
