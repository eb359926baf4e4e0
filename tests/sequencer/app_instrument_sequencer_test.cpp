// The app instrument playing on its virtual source on the real ALSA sequencer: another program
// subscribed to the source hears the Note On of a strike the runner detects and, a gate later,
// the Note Off that the note-off queue's thread sends.

#include "kit/instrument/app_midi_source.h"
#include "kit/instrument/handpan_instrument.h"
#include "kit/instrument/instrument_runner.h"
#include "kit/platform/clock.h"
#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/serial_queue.h"
#include "tests/kit/instrument/motion_stream.h"
#include "tests/support/alsa_peer.h"
#include "tests/support/sequencer_skip.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only a broken set-up waits this long, also under emulation.
constexpr auto patience = std::chrono::seconds(10);

TEST(AppInstrumentOnTheSequencer, ASubscriberHearsTheNotesTheRunnerPlays) {
    VELTORIA_REQUIRE_SEQUENCER();
    SteadyClock clock;
    AlsaMidiBackend backend(clock);
    Result<std::unique_ptr<AppMIDISource>> created = AppMIDISource::create(backend);
    ASSERT_TRUE(created.ok()) << created.error();
    AppMIDISource& source = **created;

    test::AlsaPeer listener("Veltoria Test Listener");
    const int port =
        listener.createPort("in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    ASSERT_GE(port, 0);
    ASSERT_TRUE(listener.subscribe(port, *alsaAddress(source.uniqueID())));

    // Kurd on D3, clockwise: a push toward north plays A3.
    constexpr std::uint8_t a3 = 57;
    constexpr double gate = 0.2;
    SerialQueue noteOffs("veltoria.instrument.noteoff");
    InstrumentRunner runner(
        ImpulseSettings(),
        HandpanInstrument(HandpanScale::all()[0], std::nullopt, HandpanLayout::clockwise),
        noteOffs);
    runner.setGate(gate);
    runner.setSend(
        [&source](std::span<const std::uint8_t> message) { EXPECT_TRUE(source.send(message)); });

    const test::TiltedBoard board;
    double deviceTime = 10.0;
    const auto sample = [&](const Vec3& accel) {
        runner.process(deviceTime, accel, {}, std::nullopt, clock.now());
        deviceTime += 0.01;
    };
    for (int i = 0; i < 50; ++i) {
        sample(board.gravity);
    }
    const auto pushed = std::chrono::steady_clock::now();
    sample(board.push(0, 1.2));
    for (int i = 0; i < 3; ++i) {
        sample(board.gravity);
    }
    ASSERT_EQ(runner.snapshot().strikes, 1);

    const std::optional<test::AlsaPeer::Event> on = listener.next(patience);
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(on->type, SND_SEQ_EVENT_NOTEON);
    ASSERT_EQ(on->bytes.size(), 3u);
    EXPECT_EQ(on->bytes[0], 0x90);
    EXPECT_EQ(on->bytes[1], a3);
    EXPECT_GT(on->bytes[2], 0);

    const std::optional<test::AlsaPeer::Event> off = listener.next(patience);
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->bytes, (Bytes{0x80, a3, 0}));
    // Sent from the note-off queue a gate after the Note On; a late timer only delays it.
    EXPECT_GE(std::chrono::steady_clock::now() - pushed, std::chrono::duration<double>(gate));
}

} // namespace
} // namespace veltoria
