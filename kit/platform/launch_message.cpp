#include "kit/platform/launch_message.h"

#include <cstdint>

namespace veltoria::LaunchMessage {

namespace {

constexpr std::size_t lengthSize = 4;

} // namespace

std::optional<std::string> encode(const std::vector<std::string>& arguments) {
    std::string body;
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        body += argument;
        body += '\0';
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
    Decoded decoded{Decoded::State::complete, {}};
    for (std::size_t start = 0; start < body.size();) {
        const std::size_t end = body.find('\0', start);
        decoded.arguments.emplace_back(body.substr(start, end - start));
        start = end + 1;
    }
    return decoded;
}

} // namespace veltoria::LaunchMessage
