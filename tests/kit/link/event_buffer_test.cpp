/*
 * Tests EventBuffer, a bounded buffer that a receive thread fills with batches of MIDI messages
 * and a reader drains. Each appended message becomes a MIDIEvent with a running id and its batch's
 * host time. Overflow drops the oldest events and counts them, and a drain hands over the held
 * events with the drop count, then resets both.
 */
#include "kit/link/event_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

namespace veltoria {

// Lets gtest print an event in failure messages as its id, host time and message summary.
static void PrintTo(const MIDIEvent& event, std::ostream* os) {
    *os << "#" << event.id << " at " << event.hostTime << ": " << event.message.summary();
}

namespace {

// Message number n of a test run, told apart by its payload.
MIDIMessage numbered(std::uint64_t n) {
    return MIDIMessage::Other{static_cast<std::uint32_t>(n)};
}

// Appends `total` numbered messages in batches of `batch`, batch k stamped with host time k.
void appendNumbered(EventBuffer& buffer, std::uint64_t total, std::uint64_t batch) {
    // Batch k covers messages k * batch up to total, and the last batch may be shorter. With total
    // 10 and batch 4, the batches hold 0–3, 4–7 and 8–9 at host times 0, 1 and 2.
    for (std::uint64_t first = 0; first < total; first += batch) {
        std::vector<MIDIMessage> messages;
        for (std::uint64_t n = first; n < std::min(total, first + batch); ++n) {
            messages.push_back(numbered(n));
        }
        buffer.append(std::move(messages), static_cast<double>(first / batch));
    }
}

TEST(EventBuffer, CapacityBelowTwoHoldsOneEvent) {
    // 0 and -5 are raised to 1, so the second append pushes out the first and counts as one drop.
    // The kept event still has id 1.
    for (int capacity : {0, -5, 1}) {
        SCOPED_TRACE(capacity);
        EventBuffer buffer(capacity);
        EXPECT_EQ(buffer.capacity(), 1);
        buffer.append({numbered(0)}, 1.0);
        buffer.append({numbered(1)}, 2.0);
        const EventBuffer::Drained drained = buffer.drain();
        EXPECT_EQ(drained.events, (std::vector<MIDIEvent>{{1, 2.0, numbered(1)}}));
        EXPECT_EQ(drained.dropped, 1);
    }
}

TEST(EventBuffer, OverflowKeepsTheNewestEventsInOrderAndCountsTheRest) {
    struct Case {
        int capacity;
        std::uint64_t total;
        std::uint64_t batch;
    };
    const Case cases[] = {
        {4096, 5000, 1}, {4096, 5000, 7}, {4096, 5000, 5000}, {4096, 4096, 1000},
        {3, 10, 1},      {3, 10, 4},      {2, 9, 9},          {1, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", " << c.total
                                        << " in batches of " << c.batch);
        EventBuffer buffer(c.capacity);
        appendNumbered(buffer, c.total, c.batch);
        const EventBuffer::Drained drained = buffer.drain();

        // Event n came from batch n / batch. With capacity 3, total 10 and batch 4, the drain
        // keeps ids 7, 8 and 9 at times 1, 2 and 2 and reports 7 dropped.
        const auto kept = std::min<std::uint64_t>(c.total, c.capacity);
        ASSERT_EQ(drained.events.size(), kept);
        EXPECT_EQ(drained.dropped, static_cast<long long>(c.total - kept));
        for (std::uint64_t i = 0; i < kept; ++i) {
            const MIDIEvent& event = drained.events[i];
            const std::uint64_t n = c.total - kept + i;
            ASSERT_EQ(event, (MIDIEvent{n, static_cast<double>(n / c.batch), numbered(n)}));
        }

        // A second drain returns nothing, which shows that draining also zeroes the drop count.
        const EventBuffer::Drained next = buffer.drain();
        EXPECT_TRUE(next.events.empty());
        EXPECT_EQ(next.dropped, 0);
    }
}

TEST(EventBuffer, IdsKeepCountingAcrossDrainsAndDrops) {
    EventBuffer buffer(4096);
    EXPECT_EQ(buffer.drain().events.size(), 0u);
    buffer.append({numbered(0)}, 0.5);
    EXPECT_EQ(buffer.drain().events.at(0).id, 0u);
    // This uses ids 1 to 4999 even though most of those events are dropped, so the next messages
    // get ids 5000 and 5001.
    appendNumbered(buffer, 4999, 100);
    buffer.drain();
    buffer.append({numbered(1), numbered(2)}, 7.25);
    EXPECT_EQ(buffer.drain().events,
              (std::vector<MIDIEvent>{{5000, 7.25, numbered(1)}, {5001, 7.25, numbered(2)}}));
}

TEST(EventBuffer, DrainReplacesWhatTheCallersVectorHeld) {
    EventBuffer buffer(4);
    std::vector<MIDIEvent> events{{99, 1.0, numbered(99)}};
    // Draining into a vector discards what it held and returns the drop count.
    EXPECT_EQ(buffer.drain(events), 0);
    EXPECT_TRUE(events.empty());

    const MIDIMessage sysex = MIDIMessage::SysEx{{0xF0, 0x01, 0xF7}, true};
    const std::vector<MIDIMessage> copied{sysex, numbered(1)};
    buffer.append(copied, 3.0);
    EXPECT_EQ(buffer.drain(events), 0);
    EXPECT_EQ(events, (std::vector<MIDIEvent>{{0, 3.0, sysex}, {1, 3.0, numbered(1)}}));

    // The vector now holds storage the buffer used before; it must still drain correctly.
    appendNumbered(buffer, 6, 6);
    // With capacity 4 and ids 2 to 7 appended, the buffer keeps ids 4 to 7 and reports 2 dropped.
    EXPECT_EQ(buffer.drain(events), 2);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front().id, 4u);
    EXPECT_EQ(events.back().id, 7u);
}

TEST(EventBuffer, ReceiveThreadAppendsWhileMainThreadDrains) {
    constexpr std::uint64_t batches = 20000;
    EventBuffer buffer(64);
    std::atomic<bool> done = false;
    std::uint64_t n = 0; // messages appended; read once the receiver has finished
    std::thread receiver([&] {
        for (std::uint64_t b = 0; b < batches; ++b) {
            std::vector<MIDIMessage> messages;
            for (std::uint64_t i = 0; i < 1 + b % 3; ++i) {
                messages.push_back(numbered(n++));
            }
            buffer.append(std::move(messages), static_cast<double>(b));
        }
        done = true;
    });

    std::uint64_t received = 0;
    long long dropped = 0;
    std::uint64_t nextID = 0;
    double lastTime = -1;
    std::vector<MIDIEvent> events;
    bool last = false;
    while (!last) {
        // done is read before draining, so the last pass drains after the receiver's final append
        // and nothing is left behind when the loop ends.
        last = done.load();
        dropped += buffer.drain(events);
        for (const MIDIEvent& event : events) {
            // Ids may skip over dropped events but never go back, each message must still match
            // its id, and host times never decrease.
            ASSERT_GE(event.id, nextID) << "events out of order";
            ASSERT_EQ(event.message, numbered(event.id));
            ASSERT_GE(event.hostTime, lastTime);
            nextID = event.id + 1;
            lastTime = event.hostTime;
        }
        received += events.size();
    }
    receiver.join();

    EXPECT_GT(received, 0u);
    EXPECT_EQ(received + static_cast<std::uint64_t>(dropped), n);
    EXPECT_EQ(nextID, n);
}

} // namespace
} // namespace veltoria
