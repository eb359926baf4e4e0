#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The X11 startup-notification messages a program sends about a launch's startup id: the text
/// that ends the launcher's busy feedback, the pieces it travels in, and the time of the user's
/// action that the launcher put in the id.
namespace StartupNotification {

/// The bytes of one X client message of format 8.
inline constexpr std::size_t pieceSize = 20;
using Piece = std::array<char, pieceSize>;

/// The "remove" message for `startupId`, which ends the feedback of that launch. A space, a
/// double quote and a backslash in the id get a backslash before them, so that no id can end
/// the value or add a key of its own. Any thread.
std::string removeMessage(std::string_view startupId);

/// `message` with its closing zero byte, cut into the pieces the client messages carry, the
/// last padded with zero bytes. Any thread.
std::vector<Piece> pieces(std::string_view message);

/// The X server time of the user's action that started the launch, which launchers put at the
/// end of the id as "_TIME" and a decimal number; none when the id ends otherwise, the number
/// does not fit 32 bits or is zero (the X "current time", which says nothing). Any thread.
std::optional<std::uint32_t> timestamp(std::string_view startupId);

} // namespace StartupNotification

} // namespace veltoria
