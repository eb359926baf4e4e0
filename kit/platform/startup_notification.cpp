/*
 * Builds the "remove" message that ends a launch's busy feedback, with the id escaped, cuts a
 * message and its closing zero into 20-byte pieces, and reads the launch time from the id's
 * "_TIME" end.
 */
#include "kit/platform/startup_notification.h"

#include <algorithm>
#include <charconv>

namespace veltoria::StartupNotification {

std::string removeMessage(std::string_view startupId) {
    std::string message = "remove: ID=";
    for (const char c : startupId) {
        if (c == ' ' || c == '"' || c == '\\') {
            message += '\\';
        }
        message += c;
    }
    return message;
}

std::vector<Piece> pieces(std::string_view message) {
    // One byte more for the closing zero, rounded up to whole pieces: 19 characters need 20 bytes
    // and one piece, while 20 need 21 and two. Zero-filled pieces give the terminator and padding.
    std::vector<Piece> list((message.size() + 1 + pieceSize - 1) / pieceSize, Piece{});
    for (std::size_t i = 0; i < message.size(); ++i) {
        list[i / pieceSize][i % pieceSize] = message[i];
    }
    return list;
}

std::optional<std::uint32_t> timestamp(std::string_view startupId) {
    constexpr std::string_view mark = "_TIME";
    // The last "_TIME" counts, and only digits may follow it, up to the end.
    const std::size_t at = startupId.rfind(mark);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = startupId.substr(at + mark.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (error != std::errc() || end != digits.data() + digits.size() || time == 0) {
        return std::nullopt;
    }
    return time;
}

} // namespace veltoria::StartupNotification
