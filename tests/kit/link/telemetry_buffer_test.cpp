#include "kit/link/telemetry_buffer.h"
#include "tests/kit/link/telemetry_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace veltoria {
namespace {

using test::frameAt;

const TouchList oneTouch{{0.25, 0.5}};

std::vector<int> seqs(const std::vector<TimedFrame>& items) {
    std::vector<int> out;
    for (const TimedFrame& item : items) {
        out.push_back(item.frame.seq);
    }
    return out;
}

TEST(TelemetryBuffer, KeepsTheNewestFramesAndCountsTheDropped) {
    TelemetryBuffer buffer(512);
    for (int i = 0; i < 600; ++i) {
        buffer.append(frameAt(i), i * 0.01);
    }
    const TelemetryBuffer::Drained drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 512u);
    EXPECT_EQ(drained.dropped, 88);
    EXPECT_EQ(drained.items.front().frame.seq, 88);
    EXPECT_DOUBLE_EQ(drained.items.front().hostTime, 0.88);
    EXPECT_EQ(drained.items.back().frame.seq, 599);

    buffer.append(frameAt(600), 6.0);
    const TelemetryBuffer::Drained next = buffer.drain();
    EXPECT_EQ(seqs(next.items), (std::vector<int>{600}));
    EXPECT_EQ(next.dropped, 0);
    EXPECT_TRUE(buffer.drain().items.empty());
}

TEST(TelemetryBuffer, CapacityBelowTwoHoldsOneFrame) {
    for (int capacity : {-5, 0, 1}) {
        SCOPED_TRACE(capacity);
        TelemetryBuffer buffer(capacity);
        EXPECT_EQ(buffer.capacity(), 1);
        buffer.append(frameAt(1), 0);
        buffer.append(frameAt(2), 0);
        const auto drained = buffer.drain();
        EXPECT_EQ(seqs(drained.items), (std::vector<int>{2}));
        EXPECT_EQ(drained.dropped, 1);
    }
    EXPECT_EQ(TelemetryBuffer(2).capacity(), 2);
}

TEST(TelemetryBuffer, JoinsATouchListToItsFrameWhicheverArrivesFirst) {
    TelemetryBuffer buffer(8);
    buffer.appendTouches({5, oneTouch}); // before its frame: parked
    buffer.append(frameAt(4), 0);
    buffer.append(frameAt(5), 0);
    buffer.append(frameAt(6), 0);
    buffer.appendTouches({4, TouchList{}}); // after its frame: joined in the buffer
    buffer.appendTouches({6, TouchList{{0.9, 0.1}}});
    buffer.appendTouches({6, oneTouch}); // a second list for the same frame replaces the first

    const auto drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 3u);
    EXPECT_EQ(drained.items[0].frame.multiTouches, TouchList{});
    EXPECT_EQ(drained.items[1].frame.multiTouches, oneTouch);
    EXPECT_EQ(drained.items[2].frame.multiTouches, oneTouch);
}

TEST(TelemetryBuffer, JoinsTheNewestFrameWithTheSequenceNumber) {
    TelemetryBuffer buffer(8);
    buffer.append(frameAt(3), 0);
    buffer.append(frameAt(3), 1); // the device sent 3 again, after a restart say
    buffer.appendTouches({3, oneTouch});
    const auto drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 2u);
    EXPECT_FALSE(drained.items[0].frame.multiTouches);
    EXPECT_EQ(drained.items[1].frame.multiTouches, oneTouch);
}

TEST(TelemetryBuffer, ParkedListsOutliveADrainUntilMoreThanCapacityPileUp) {
    TelemetryBuffer buffer(4);
    buffer.append(frameAt(1), 0);
    buffer.drain();
    buffer.appendTouches({1, oneTouch}); // its frame is gone: parked
    buffer.appendTouches({20, oneTouch});
    buffer.append(frameAt(20), 0); // the frame that follows a drain still finds its list
    EXPECT_EQ(buffer.drain().items[0].frame.multiTouches, oneTouch);

    for (int seq = 100; seq < 104; ++seq) {
        buffer.appendTouches({seq, oneTouch}); // the fifth list with seq 1: all forgotten
    }
    buffer.append(frameAt(50), 0);
    buffer.append(frameAt(100), 0);
    const auto drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 2u);
    EXPECT_FALSE(drained.items[1].frame.multiTouches);

    buffer.appendTouches({7, oneTouch});
    for (int seq = 200; seq < 203; ++seq) {
        buffer.appendTouches({seq, oneTouch});
    }
    buffer.append(frameAt(300), 0); // four parked is not more than the capacity: all kept
    buffer.append(frameAt(7), 0);
    EXPECT_EQ(buffer.drain().items[1].frame.multiTouches, oneTouch);
}

TEST(TelemetryBuffer, TouchListsWhoseFramesNeverComeStayWithinTheCapacity) {
    // With no sensor frame arriving nothing emptied the parking: it grew to a list per sequence
    // number, allocating on the receive thread as it went.
    TelemetryBuffer buffer(8);
    std::size_t most = 0;
    for (int seq = 0; seq < 1000; ++seq) {
        buffer.appendTouches({seq, oneTouch});
        most = std::max(most, buffer.parkedTouchLists());
    }
    EXPECT_EQ(most, 8u);
    buffer.appendTouches({2000, oneTouch});
    buffer.append(frameAt(2000), 0); // a frame that does come still finds its list
    EXPECT_EQ(buffer.drain().items[0].frame.multiTouches, oneTouch);
}

TEST(TelemetryBuffer, ListenerSeesEachFrameAsDecodedBeforeItIsBuffered) {
    TelemetryBuffer buffer(8);
    struct Seen {
        int seq;
        double hostTime;
        bool joined;
        std::size_t buffered;
    };
    std::vector<Seen> seen;
    buffer.setListener([&](const TelemetryFrame& frame, double hostTime) {
        // Draining from inside the listener must not deadlock; what it finds shows whether
        // the frame was already buffered.
        std::vector<TimedFrame> items;
        buffer.drain(items);
        seen.push_back({frame.seq, hostTime, frame.multiTouches.has_value(), items.size()});
    });
    buffer.appendTouches({2, oneTouch});
    buffer.append(frameAt(2), 1.5);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].seq, 2);
    EXPECT_EQ(seen[0].hostTime, 1.5);
    EXPECT_FALSE(seen[0].joined);
    EXPECT_EQ(seen[0].buffered, 0u);
    const auto drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 1u);
    EXPECT_EQ(drained.items[0].frame.multiTouches, oneTouch);

    buffer.setListener({});
    buffer.append(frameAt(3), 2.0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(TelemetryBuffer, ListenerMayReenterTheBuffer) {
    TelemetryBuffer buffer(8);
    int calls = 0;
    buffer.setListener([&](const TelemetryFrame& frame, double) {
        ++calls;
        buffer.appendTouches({frame.seq, oneTouch});
        buffer.setListener({}); // replacing itself while it runs
    });
    buffer.append(frameAt(1), 0);
    buffer.append(frameAt(2), 0);
    EXPECT_EQ(calls, 1);
    const auto drained = buffer.drain();
    ASSERT_EQ(drained.items.size(), 2u);
    EXPECT_EQ(drained.items[0].frame.multiTouches, oneTouch); // was parked, then joined
}

TEST(TelemetryBuffer, HandsEveryFrameOverOnceAcrossThreads) {
    constexpr int total = 20000;
    TelemetryBuffer buffer(64);
    std::atomic<int> listened{0};
    buffer.setListener([&](const TelemetryFrame&, double) { listened.fetch_add(1); });

    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < total; ++i) {
            buffer.append(frameAt(i % 16384, i), i);
            if (i % 3 == 0) {
                buffer.appendTouches({i % 16384, oneTouch});
            }
        }
        done = true;
    });

    std::int64_t received = 0;
    std::int64_t dropped = 0;
    double lastHostTime = -1;
    std::vector<TimedFrame> items;
    bool finished = false;
    while (!finished) {
        finished = done.load(); // one more drain after the producer is done
        dropped += buffer.drain(items);
        for (const TimedFrame& item : items) {
            EXPECT_GT(item.hostTime, lastHostTime); // oldest first, never twice
            lastHostTime = item.hostTime;
            EXPECT_EQ(item.frame.timeMs, static_cast<int>(item.hostTime));
        }
        received += static_cast<std::int64_t>(items.size());
    }
    producer.join();
    EXPECT_EQ(received + dropped, total);
    EXPECT_EQ(listened.load(), total);
}

} // namespace
} // namespace veltoria
