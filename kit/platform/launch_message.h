#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The command line a later launch hands to the running application, as it travels between the
/// two: the length of the rest in four bytes, big-endian, then each argument followed by a zero
/// byte (which no argument of a command line can hold).
namespace LaunchMessage {

/// The longest rest a message may have, in bytes.
inline constexpr std::size_t maxBody = 64 * 1024;

/// The message for `arguments`; nothing when one holds a zero byte or the rest would be longer
/// than `maxBody`. Any thread.
std::optional<std::string> encode(const std::vector<std::string>& arguments);

/// What the bytes received so far hold.
struct Decoded {
    enum class State {
        incomplete, ///< more bytes are needed
        invalid,    ///< too long, or more than one message, or not ending in a zero byte
        complete,
    };
    State state = State::incomplete;
    std::vector<std::string> arguments; ///< when complete

    bool operator==(const Decoded&) const = default;
};

/// Reads the bytes received so far; never reads past them and never holds more than they do.
/// Any thread.
Decoded decode(std::string_view bytes);

} // namespace LaunchMessage

} // namespace veltoria
