// Checks that the paths taken for every received packet allocate nothing once warmed up. The
// allocation counter replaces the global operator new, which is why this file builds into an
// executable of its own.

#include "kit/link/event_buffer.h"
#include "kit/link/midi_client.h"
#include "kit/link/telemetry_buffer.h"
#include "kit/link/ump.h"
#include "kit/link/velto_codec.h"
#include "tests/kit/link/telemetry_bytes.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/loopback_midi_backend.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace veltoria {
namespace {

using test::allocationsDuring;

TEST(Allocation, DecodingSensorFramesAllocatesNothing) {
    // A 54-byte device message, as the sensor stream sends a hundred times a second.
    std::vector<std::uint8_t> frame{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x50, 0x00};
    while (frame.size() < 53) {
        frame.push_back(static_cast<std::uint8_t>(frame.size()));
    }
    frame.push_back(0xF7);
    const std::vector<std::uint32_t> words = UMP::sysex7Words(frame, 0);
    UMPDecoder decoder(64);
    // The group's buffer grows with the first message and is kept from then on.
    decoder.decode(
        words, [](MIDIMessage&&) {}, [](std::span<const std::uint8_t>, bool) {});
    std::size_t finished = 0;
    std::size_t bytesSeen = 0;

    const long count = allocationsDuring([&] {
        for (int i = 0; i < 100; ++i) {
            decoder.decode(
                words, [](MIDIMessage&&) {},
                [&](std::span<const std::uint8_t> bytes, bool truncated) {
                    finished += truncated ? 0 : 1;
                    bytesSeen += bytes.size();
                });
        }
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(finished, 100u);
    EXPECT_EQ(bytesSeen, 5400u);
}

TEST(Allocation, ChannelMessagesPassThroughTheEventBufferWithoutAllocating) {
    const std::uint32_t noteOn = 0x20903C64;
    UMPDecoder decoder(256);
    EventBuffer buffer(16);
    std::vector<MIDIMessage> messages;
    messages.reserve(4);
    std::vector<MIDIEvent> drained;
    // Each round overflows the buffer. Skipped events are removed in bulk, so the buffer's
    // storage and the caller's vector it swaps with grow once, in the first rounds, and then
    // stay at that size.
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round) {
            for (int i = 0; i < 40; ++i) {
                messages.clear();
                decoder.decode(
                    std::span(&noteOn, 1), [&](MIDIMessage&& m) { messages.push_back(m); },
                    [](std::span<const std::uint8_t>, bool) {});
                buffer.append(std::span<const MIDIMessage>(messages), 1.0);
            }
            EXPECT_EQ(buffer.drain(drained), 24);
        }
    };
    rounds(2);

    EXPECT_EQ(allocationsDuring([&] { rounds(10); }), 0);
    EXPECT_EQ(drained.size(), 16u);
}

TEST(Allocation, SensorFramesGoFromPacketWordsToTheTelemetryBufferWithoutAllocating) {
    test::VirtualClock clock;
    MainQueue main;
    EventBuffer events(16);
    TelemetryBuffer telemetry(512);
    int listened = 0;
    telemetry.setListener([&listened](const TelemetryFrame&, double) { ++listened; });
    test::LoopbackMidiBackend backend;
    backend.addDevice(test::LoopbackDevice::twoPort("Veltoria", 100));
    auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
    ASSERT_TRUE(created.ok());
    ASSERT_TRUE((*created)->setConfigSource(101));
    const std::vector<std::uint32_t> words =
        UMP::sysex7Words(test::encodeSensorFrame(test::frameAt(7)), 0);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            backend.injectWords(101, words, 1.0 + i * 0.01);
        }
    };
    frames(4);

    EXPECT_EQ(allocationsDuring([&] { frames(100); }), 0);
    EXPECT_EQ(listened, 104);
    EXPECT_EQ(telemetry.drain().items.size(), 104u);
    EXPECT_EQ(main.pending(), 0u);
}

TEST(Allocation, TouchFramesWhoseSensorFramesNeverComeAreParkedWithoutAllocating) {
    // Twenty seconds of a multi-touch instrument's stream at 100 Hz that loses every sensor
    // frame, recorded first so that only the client's receive path is counted.
    test::VirtualClock clock;
    test::VirtualScheduler scheduler(clock);
    std::vector<std::vector<std::uint32_t>> stream;
    test::FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMultiTouch;
    setup.leaseSeconds = 30;
    test::FakeVeltoInstrument instrument(
        clock, scheduler,
        [&](const std::vector<std::uint8_t>& message, double) {
            if (TelemetryTouches::isTouches(message)) {
                stream.push_back(UMP::sysex7Words(message, 0));
            }
        },
        setup);
    instrument.setSensors({.touches = {{100, 200}, {9000, 300}}});
    instrument.loseSensorFrames(true);
    instrument.receive(*VeltoCodec::telemetryStart(1, 100));
    scheduler.advance(20.0);
    ASSERT_GE(stream.size(), 1900u);

    MainQueue main;
    EventBuffer events(16);
    TelemetryBuffer telemetry(512);
    test::LoopbackMidiBackend backend;
    backend.addDevice(test::LoopbackDevice::twoPort("Veltoria", 100));
    auto created = MIDIClient::create("Veltoria", events, telemetry, backend, clock, main);
    ASSERT_TRUE(created.ok());
    ASSERT_TRUE((*created)->setConfigSource(101));
    const std::size_t warmUp = 8;
    for (std::size_t i = 0; i < warmUp; ++i) {
        backend.injectWords(101, stream[i], 1.0);
    }
    std::size_t most = 0;
    EXPECT_EQ(allocationsDuring([&] {
                  for (std::size_t i = warmUp; i < stream.size(); ++i) {
                      backend.injectWords(101, stream[i], 1.0);
                      most = std::max(most, telemetry.parkedTouchLists());
                  }
              }),
              0);
    EXPECT_EQ(most, 512u);
    EXPECT_TRUE(telemetry.drain().items.empty());
}

} // namespace
} // namespace veltoria
