#pragma once

#include "kit/link/midi_message.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace veltoria {

/// One received MIDI message with the running number the event buffer gave it and the host time
/// of the packet that carried it.
struct MIDIEvent {
    std::uint64_t id = 0;
    double hostTime = 0;
    MIDIMessage message;

    bool operator==(const MIDIEvent&) const = default;
};

/// The locked, bounded hand-over of received MIDI events from the MIDI receive thread to the
/// main thread: when the reader falls behind, the oldest unread events are discarded and counted
/// instead of the buffer growing or the writer waiting.
class EventBuffer {
public:
    /// What one drain hands over: the unread events, oldest first, and how many were discarded
    /// for lack of room since the previous drain.
    struct Drained {
        std::vector<MIDIEvent> events;
        long long dropped = 0;
    };

    /// A buffer holding at most `capacity` unread events; a capacity below 2 becomes 1.
    explicit EventBuffer(int capacity);

    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;

    int capacity() const { return static_cast<int>(capacity_); }

    /// Adds the messages of one packet, in order, all stamped with `hostTime`; each gets the next
    /// running number. Never fails and never waits for the reader beyond the lock; any thread
    /// (the MIDI receive thread). The vector form moves the messages in, the span form copies.
    void append(std::vector<MIDIMessage>&& messages, double hostTime);
    void append(std::span<const MIDIMessage> messages, double hostTime);

    /// Replaces the contents of `events` with the unread events, oldest first, and returns the
    /// number discarded since the previous drain; the buffer is then empty. Storage is swapped,
    /// not copied: a caller that keeps its vector between drains makes neither side allocate.
    /// Any thread (the main thread).
    long long drain(std::vector<MIDIEvent>& events);

    /// The same, into a new list.
    Drained drain();

private:
    void appendLocked(MIDIMessage&& message, double hostTime);
    void compactLocked();

    std::size_t capacity_;
    std::mutex lock_;
    std::vector<MIDIEvent> items_; // events before head_ are already discarded
    std::size_t head_ = 0;         // index of the oldest unread event
    std::uint64_t nextID_ = 0;
    long long dropped_ = 0;
};

} // namespace veltoria
