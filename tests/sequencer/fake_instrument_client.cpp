// The fake instrument as another program on the real ALSA sequencer: a client named like the
// instrument's USB MIDI device with its two ports, port 2 answering the configuration protocol
// and streaming sensor frames in real time. It runs until its standard input closes, so that it
// never outlives the test that started it.

#include "kit/platform/clock.h"
#include "kit/platform/serial_queue.h"
#include "tests/support/alsa_peer.h"
#include "tests/support/fake_velto_instrument.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

// Whether standard input reached its end (or failed), without waiting.
bool inputClosed() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) {
        return false;
    }
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

} // namespace

int main() {
    using namespace veltoria;
    test::AlsaPeer peer("Veltoria");
    constexpr unsigned duplex = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    const int notesPort = peer.createPort("Veltoria MIDI 1", duplex);
    const int configPort = peer.createPort("Veltoria MIDI 2", duplex);
    if (!peer.opened() || notesPort < 0 || configPort < 0) {
        std::fprintf(stderr, "sequencer_fake_instrument: cannot open the sequencer client\n");
        return 1;
    }

    const SteadyClock clock;
    // The instrument's replies and frames leave from this queue, which is the one thread the
    // fake instrument runs on; it stops before the instrument goes away.
    auto queue = std::make_unique<SerialQueue>("sequencer_fake_instrument");
    test::FakeVeltoInstrument device(
        clock, *queue, [&](const test::FakeVeltoInstrument::Bytes& message, double) {
            if (!peer.sendSysEx(configPort, message)) {
                std::fprintf(stderr, "sequencer_fake_instrument: a message could not be sent\n");
            }
        });

    while (!inputClosed()) {
        auto event = peer.next(std::chrono::milliseconds(100));
        if (event && event->port == configPort && event->type == SND_SEQ_EVENT_SYSEX) {
            queue->post([&device, bytes = std::move(event->bytes)] { device.receive(bytes); });
        }
    }
    queue.reset();
    return 0;
}
