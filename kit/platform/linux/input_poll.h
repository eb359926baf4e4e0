#pragma once

#include "kit/platform/midi_backend.h"

#include <optional>
#include <poll.h>
#include <vector>

namespace veltoria {

/// What one wait of a reader thread on its input found: input to read, a request to stop, or a
/// failure after which nothing more will arrive.
struct InputPoll {
    enum class Kind { input, wake, failed };

    Kind kind = Kind::input;
    /// For `failed`: the failed call, with the error as a negative errno value.
    std::optional<MidiFailure> failure;
};

/// Waits until one of `fds` is ready or `timeoutMs` has passed (-1: no limit), retrying when a
/// signal interrupts the wait. The last descriptor is the reader's wake-up descriptor, the
/// others are its input. An input descriptor reporting an error, a hang-up or an invalid
/// descriptor, and a failing poll(), give `failed`; the wake-up descriptor gives `wake`; anything
/// else, the time-out included, gives `input`. Reader thread.
InputPoll pollInput(std::vector<pollfd>& fds, int timeoutMs);

} // namespace veltoria
