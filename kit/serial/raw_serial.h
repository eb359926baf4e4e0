#pragma once

#include "kit/base/result.h"
#include "kit/base/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Opens a serial device node for raw, non-blocking reading and reads what is waiting on it.
/// Keeps no state and never writes to the port. Any thread may call these functions; reading
/// one descriptor happens on one thread at a time.
namespace veltoria::RawSerial {

/// Why opening or configuring a port failed.
struct OpenError {
    std::string call; ///< the failed call: "open", "tcgetattr" or "tcsetattr"
    int code = 0;     ///< errno at the failure
    /// The group that owns the device node, when `open` was refused permission.
    std::optional<std::string> group;

    /// "<call> failed: <system text>"; a refused open adds that the user must join the group
    /// that owns the port and log in again.
    std::string description() const;
    bool operator==(const OpenError&) const = default;
};

/// What one read gave.
struct Chunk {
    std::vector<std::uint8_t> bytes;
    /// The port reached its end, hung up or failed: nothing more will come from it.
    bool ended = false;
};

/// Opens `path` read-only, non-blocking and without making it the controlling terminal, puts
/// it into raw mode, asserts DTR and discards input that was waiting. On failure nothing stays
/// open and the text is `OpenError::description()` of the failed call; failures to assert DTR
/// or to discard input are ignored.
Result<UniqueFd> openForReading(const std::string& path);

/// Puts the terminal `fd` into raw mode (receiver on, modem status lines ignored, line speed
/// unchanged). Gives the failed call, or nothing on success.
std::optional<OpenError> makeRaw(int fd);

/// Reads what is waiting on the non-blocking `fd` in chunks of up to 4096 bytes, until nothing
/// more is waiting or at least `max` bytes are gathered (so up to 4095 more than `max`). Nothing
/// is read when `max` is 0. End of file or a read error ends the read with what was gathered
/// and marks the chunk as ended.
Chunk readAvailable(int fd, std::size_t max);

/// Whether the terminal `fd` is in raw mode (no echo, signals, canonical input, extensions,
/// stripping, CR/NL translation or XON/XOFF); false when its settings cannot be read.
bool isRaw(int fd);

/// The name of the group that owns the file at `path` (its number when the group has no
/// name), or nothing when the file cannot be examined.
std::optional<std::string> owningGroup(const std::string& path);

} // namespace veltoria::RawSerial
