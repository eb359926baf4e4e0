#include "kit/link/telemetry_buffer.h"

#include <algorithm>
#include <utility>

namespace veltoria {
namespace {

// Sequence numbers are 14 bits wide.
constexpr std::size_t sequenceCount = 16384;

bool isSequenceNumber(int seq) {
    return seq >= 0 && static_cast<std::size_t>(seq) < sequenceCount;
}

} // namespace

TelemetryBuffer::Parking::Parking(std::size_t capacity) : slotOfSeq_(sequenceCount, none) {
    // One more than the capacity: the list that overflows it is added before the map is emptied.
    lists_.reserve(std::min(capacity + 1, sequenceCount));
}

void TelemetryBuffer::Parking::put(int seq, const TouchList& touches) {
    // Decoded touch frames always carry a 14-bit number; a hand-made one outside that range has
    // no sensor frame to wait for.
    if (!isSequenceNumber(seq)) {
        return;
    }
    std::uint16_t& slot = slotOfSeq_[static_cast<std::size_t>(seq)];
    if (slot != none) {
        lists_[slot].touches = touches;
        return;
    }
    slot = static_cast<std::uint16_t>(lists_.size());
    lists_.push_back({seq, touches});
}

// Hot: on the receive path, kept with its other code (see MIDIClient::receive).
[[gnu::hot]] std::optional<TouchList> TelemetryBuffer::Parking::take(int seq) {
    if (!isSequenceNumber(seq) || lists_.empty()) {
        return std::nullopt;
    }
    const std::uint16_t slot = slotOfSeq_[static_cast<std::size_t>(seq)];
    if (slot == none) {
        return std::nullopt;
    }
    TouchList touches = lists_[slot].touches;
    slotOfSeq_[static_cast<std::size_t>(seq)] = none;
    // Fill the hole with the last entry so removal stays constant-time.
    if (slot + 1u != lists_.size()) {
        lists_[slot] = lists_.back();
        slotOfSeq_[static_cast<std::size_t>(lists_[slot].seq)] = slot;
    }
    lists_.pop_back();
    return touches;
}

void TelemetryBuffer::Parking::clear() {
    for (const Entry& entry : lists_) {
        slotOfSeq_[static_cast<std::size_t>(entry.seq)] = none;
    }
    lists_.clear();
}

TelemetryBuffer::TelemetryBuffer(int capacity)
    : capacity_(std::max(capacity, 1)), ring_(static_cast<std::size_t>(capacity_)),
      pendingTouches_(static_cast<std::size_t>(capacity_)) {
}

void TelemetryBuffer::setListener(Listener listener) {
    std::shared_ptr<const Listener> next;
    if (listener) {
        next = std::make_shared<const Listener>(std::move(listener));
    }
    std::shared_ptr<const Listener> previous;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(listener_, std::move(next));
    }
    // `previous` is released here, outside the lock, in case its captures take locks of their own.
}

TimedFrame& TelemetryBuffer::at(std::size_t age) {
    return ring_[(head_ + age) % ring_.size()];
}

// Hot: on the receive path, kept with its other code (see MIDIClient::receive).
[[gnu::hot]] void TelemetryBuffer::append(const TelemetryFrame& frame, double hostTime) {
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(lock_);
        listener = listener_;
    }
    // The listener reacts to motion at once and may take its own lock, so it runs unlocked and
    // sees the frame exactly as decoded.
    if (listener) {
        (*listener)(frame, hostTime);
    }

    std::lock_guard guard(lock_);
    const std::size_t size = ring_.size();
    if (count_ == size) {
        head_ = (head_ + 1) % size;
        --count_;
        ++dropped_;
    }
    TimedFrame& slot = at(count_);
    slot.frame = frame;
    slot.hostTime = hostTime;
    if (std::optional<TouchList> parked = pendingTouches_.take(frame.seq)) {
        slot.frame.multiTouches = *parked;
    }
    ++count_;
}

void TelemetryBuffer::appendTouches(const TelemetryTouches& touches) {
    std::lock_guard guard(lock_);
    for (std::size_t age = count_; age > 0; --age) {
        TimedFrame& item = at(age - 1);
        if (item.frame.seq == touches.seq) {
            item.frame.multiTouches = touches.touches;
            return;
        }
    }
    pendingTouches_.put(touches.seq, touches.touches);
    // Touch frames whose sensor frames never come would otherwise pile up to one list per
    // sequence number; room for one more than the capacity is reserved, so this never allocates.
    if (pendingTouches_.size() > ring_.size()) {
        pendingTouches_.clear();
    }
}

std::size_t TelemetryBuffer::parkedTouchLists() const {
    std::lock_guard guard(lock_);
    return pendingTouches_.size();
}

std::int64_t TelemetryBuffer::drain(std::vector<TimedFrame>& items) {
    items.clear();
    // Reserve before locking so the receive thread never waits on an allocation.
    items.reserve(ring_.size());
    std::lock_guard guard(lock_);
    for (std::size_t age = 0; age < count_; ++age) {
        items.push_back(at(age));
    }
    head_ = 0;
    count_ = 0;
    return std::exchange(dropped_, 0);
}

TelemetryBuffer::Drained TelemetryBuffer::drain() {
    Drained drained;
    drained.dropped = drain(drained.items);
    return drained;
}

} // namespace veltoria
