#include "kit/link/event_buffer.h"

#include <iterator>
#include <utility>

namespace veltoria {

EventBuffer::EventBuffer(int capacity)
    : capacity_(capacity < 2 ? 1 : static_cast<std::size_t>(capacity)) {
    items_.reserve(capacity_);
}

void EventBuffer::append(std::vector<MIDIMessage>&& messages, double hostTime) {
    const std::lock_guard guard(lock_);
    for (MIDIMessage& message : messages) {
        appendLocked(std::move(message), hostTime);
    }
    compactLocked();
}

void EventBuffer::append(std::span<const MIDIMessage> messages, double hostTime) {
    const std::lock_guard guard(lock_);
    for (const MIDIMessage& message : messages) {
        appendLocked(MIDIMessage(message), hostTime);
    }
    compactLocked();
}

// When full, the oldest unread event is skipped rather than removed, so that an append costs the
// same whatever the buffer holds; the skipped ones are removed together in compactLocked.
void EventBuffer::appendLocked(MIDIMessage&& message, double hostTime) {
    const std::uint64_t id = nextID_++;
    if (items_.size() - head_ >= capacity_) {
        ++head_;
        ++dropped_;
    }
    items_.push_back(MIDIEvent{id, hostTime, std::move(message)});
}

// Removes the skipped events once more than a capacity of them has piled up, so the removal is
// paid at most once per capacity discarded events.
void EventBuffer::compactLocked() {
    if (head_ > capacity_) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

long long EventBuffer::drain(std::vector<MIDIEvent>& events) {
    // The caller's storage becomes the buffer's after the swap; sizing it here, outside the
    // lock, keeps the writer from allocating for the next capacity of events.
    events.clear();
    events.reserve(capacity_);
    const std::lock_guard guard(lock_);
    if (head_ > 0) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    items_.swap(events);
    return std::exchange(dropped_, 0);
}

EventBuffer::Drained EventBuffer::drain() {
    Drained drained;
    drained.dropped = drain(drained.events);
    return drained;
}

} // namespace veltoria
