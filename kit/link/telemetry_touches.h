#pragma once

#include "kit/link/touch_list.h"

#include <cstdint>
#include <optional>
#include <span>

namespace veltoria {

/// The contacts of one touch frame, with the sequence number of the sensor frame they belong to.
struct TelemetryTouches {
    static constexpr int format = 1;
    static constexpr int maxTouches = static_cast<int>(TouchList::capacity);

    int seq = 0;
    TouchList touches;

    bool operator==(const TelemetryTouches&) const = default;

    /// The touch list a touch message (12 to 32 bytes) carries, or nothing when the framing,
    /// the 7-bit check, the format, the contact count (at most 5) or the length for that count
    /// fails. Any thread.
    static std::optional<TelemetryTouches> decode(std::span<const std::uint8_t> bytes);

    /// Whether the bytes are a device message of at least 6 bytes whose type is the touch
    /// frame's. Says nothing about whether the frame decodes.
    static bool isTouches(std::span<const std::uint8_t> bytes);
};

} // namespace veltoria
