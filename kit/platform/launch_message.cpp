#include "kit/platform/launch_message.h"

#include <array>
#include <cstdint>

namespace veltoria::LaunchMessage {

namespace {

constexpr std::size_t lengthSize = 4;
/// The first byte of a token's entry; never the first byte of UTF-8 text.
constexpr char tokenMark = '\xFF';

/// A token's entry: its variable's name and where the launch keeps it.
struct TokenField {
    std::string_view name;
    std::string LaunchTokens::*value;
};
/// In the order they travel.
constexpr std::array<TokenField, 2> tokenFields = {{
    {"DESKTOP_STARTUP_ID", &LaunchTokens::startupId},
    {"XDG_ACTIVATION_TOKEN", &LaunchTokens::activationToken},
}};

bool hasZero(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

/// The entries of `body`, each without its zero byte; `body` ends in a zero byte or is empty.
std::vector<std::string_view> entries(std::string_view body) {
    std::vector<std::string_view> list;
    for (std::size_t start = 0; start < body.size();) {
        const std::size_t end = body.find('\0', start);
        list.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

/// Reads the token entries from `next` on into `tokens`; false when one is not as `encode`
/// writes them.
bool readTokens(const std::vector<std::string_view>& list, std::size_t next, LaunchTokens& tokens) {
    std::size_t field = 0;
    for (; next < list.size(); ++next) {
        std::string_view entry = list[next];
        if (entry.empty() || entry.front() != tokenMark) {
            return false; // an argument after a token
        }
        entry.remove_prefix(1);
        while (field < tokenFields.size() &&
               !(entry.starts_with(tokenFields[field].name) &&
                 entry.substr(tokenFields[field].name.size()).starts_with('='))) {
            ++field;
        }
        if (field == tokenFields.size()) {
            return false; // unknown, repeated or out of order
        }
        const std::string_view value = entry.substr(tokenFields[field].name.size() + 1);
        if (value.empty()) {
            return false;
        }
        tokens.*tokenFields[field].value = std::string(value);
        ++field;
    }
    return true;
}

} // namespace

std::optional<std::string> encode(const Launch& launch) {
    std::string body;
    for (const std::string& argument : launch.arguments) {
        if (hasZero(argument) || argument.starts_with(tokenMark)) {
            return std::nullopt;
        }
        body += argument;
        body += '\0';
    }
    for (const TokenField& field : tokenFields) {
        const std::string& value = launch.tokens.*field.value;
        if (hasZero(value)) {
            return std::nullopt;
        }
        if (!value.empty()) {
            body += tokenMark;
            body += field.name;
            body += '=';
            body += value;
            body += '\0';
        }
    }
    if (body.size() > maxBody) {
        return std::nullopt;
    }
    std::string message(lengthSize, '\0');
    for (std::size_t i = 0; i < lengthSize; ++i) {
        message[i] = static_cast<char>((body.size() >> (8 * (lengthSize - 1 - i))) & 0xFF);
    }
    return message + body;
}

Decoded decode(std::string_view bytes) {
    if (bytes.size() < lengthSize) {
        return {};
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengthSize; ++i) {
        length = (length << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    const std::string_view body = bytes.substr(lengthSize);
    if (length > maxBody || body.size() > length) {
        return {Decoded::State::invalid, {}};
    }
    if (body.size() < length) {
        return {};
    }
    if (!body.empty() && body.back() != '\0') {
        return {Decoded::State::invalid, {}};
    }
    const std::vector<std::string_view> list = entries(body);
    Decoded decoded{Decoded::State::complete, {}};
    std::size_t next = 0;
    for (; next < list.size() && !list[next].starts_with(tokenMark); ++next) {
        decoded.launch.arguments.emplace_back(list[next]);
    }
    if (!readTokens(list, next, decoded.launch.tokens)) {
        return {Decoded::State::invalid, {}};
    }
    return decoded;
}

} // namespace veltoria::LaunchMessage
