#pragma once

#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_touches.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace veltoria {

/// The bounded, locked hand-over of sensor frames from the MIDI receive thread to the main
/// thread; it joins touch lists to their sensor frames and shows every frame to a listener first.
class TelemetryBuffer {
public:
    using Listener = std::function<void(const TelemetryFrame&, double hostTime)>;

    /// What one drain hands over: the frames, oldest first, and how many were discarded for lack
    /// of room since the previous drain.
    struct Drained {
        std::vector<TimedFrame> items;
        std::int64_t dropped = 0;
    };

    /// A buffer holding at most `capacity` frames; a capacity below 2 becomes 1. All storage is
    /// allocated here, so appending never allocates.
    explicit TelemetryBuffer(int capacity);

    TelemetryBuffer(const TelemetryBuffer&) = delete;
    TelemetryBuffer& operator=(const TelemetryBuffer&) = delete;

    int capacity() const { return capacity_; }

    /// Sets or clears (empty function) the listener. Any thread; usually the main thread once at
    /// start-up. A listener call already under way on another thread still finishes.
    void setListener(Listener listener);

    /// Receive thread: shows the frame to the listener (outside the lock, before buffering,
    /// without any parked touch list), then buffers it, joined with the touch list parked for
    /// its sequence number. When full, the oldest frame is discarded and counted as dropped.
    void append(const TelemetryFrame& frame, double hostTime);

    /// Receive thread: gives the touch list to the newest buffered frame with its sequence
    /// number, or parks it until that frame arrives. Parked lists are forgotten all at once when
    /// more than `capacity` of them pile up, so parking never allocates.
    void appendTouches(const TelemetryTouches& touches);

    /// How many touch lists wait for their sensor frame; never more than `capacity`. Any thread.
    std::size_t parkedTouchLists() const;

    /// Main thread: moves the buffered frames into `items` (cleared first; keep passing the same
    /// vector to avoid allocating) and returns the dropped count, then empties the buffer and
    /// zeroes the count. Parked touch lists stay.
    std::int64_t drain(std::vector<TimedFrame>& items);

    /// As above, into a new vector.
    Drained drain();

private:
    /// Touch lists waiting for their sensor frame, found by sequence number in constant time.
    class Parking {
    public:
        explicit Parking(std::size_t capacity);
        std::size_t size() const { return lists_.size(); }
        void put(int seq, const TouchList& touches);
        /// Removes and returns the list parked for `seq`, if any.
        std::optional<TouchList> take(int seq);
        void clear();

    private:
        struct Entry {
            int seq;
            TouchList touches;
        };
        static constexpr std::uint16_t none = 0xFFFF;
        std::vector<std::uint16_t> slotOfSeq_; // one entry per 14-bit sequence number
        std::vector<Entry> lists_;
    };

    TimedFrame& at(std::size_t age); // 0 is the oldest buffered frame

    const int capacity_;
    mutable std::mutex lock_;
    std::vector<TimedFrame> ring_; // `capacity_` slots, `count_` used from `head_`
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::int64_t dropped_ = 0;
    Parking pendingTouches_;
    // Held by shared pointer so that taking a copy under the lock never allocates.
    std::shared_ptr<const Listener> listener_;
};

} // namespace veltoria
