#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// What a desktop's launcher gives the program it starts so that its window may come forward
/// and the launch feedback ends: the X11 startup-notification id (DESKTOP_STARTUP_ID) and the
/// Wayland activation token (XDG_ACTIVATION_TOKEN). Each is empty when the launcher gave none.
struct LaunchTokens {
    std::string startupId;
    std::string activationToken;

    bool operator==(const LaunchTokens&) const = default;
};

/// A later launch of the program: its command line, the program's path first, and the tokens
/// its launcher gave it.
struct Launch {
    std::vector<std::string> arguments;
    LaunchTokens tokens;

    bool operator==(const Launch&) const = default;
};

/// A launch as it travels from a later launch to the running application: the length of the
/// rest in four bytes, big-endian; then each argument followed by a zero byte (which no
/// argument of a command line can hold); then each token the launch has, in the order
/// DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN, as the byte 0xFF, the variable's name, "=" and the
/// token, followed by a zero byte. No argument in UTF-8 begins with 0xFF, so an application of
/// an earlier version takes a token for an argument it does not know and ignores it, and a
/// message from an earlier version, which has no tokens, still reads.
namespace LaunchMessage {

/// The longest rest a message may have, in bytes.
inline constexpr std::size_t maxBody = 64 * 1024;

/// The message for `launch`; nothing when an argument or a token holds a zero byte, an argument
/// begins with the byte 0xFF, or the rest would be longer than `maxBody`. Any thread.
std::optional<std::string> encode(const Launch& launch);

/// What the bytes received so far hold.
struct Decoded {
    enum class State {
        incomplete, ///< more bytes are needed
        invalid,    ///< too long, more than one message, not ending in a zero byte, or a token
                    ///< that is unknown, empty, repeated, out of order or before an argument
        complete,
    };
    State state = State::incomplete;
    Launch launch; ///< when complete

    bool operator==(const Decoded&) const = default;
};

/// Reads the bytes received so far; never reads past them and never holds more than they do.
/// Any thread.
Decoded decode(std::string_view bytes);

} // namespace LaunchMessage

} // namespace veltoria
