/*
 * Checks how virtual MIDI sources meet ALSA in three tests. The first checks the pure mapping from
 * a 32-bit Universal MIDI Packet word to an ALSA sequencer event. The second checks the error text
 * when creating a source fails. The third checks, against a live sequencer, what another client
 * sees of a created source and what it receives from it. For that last test, Listener opens its
 * own client directly on ALSA, subscribes a port to the source and reads back what the source
 * sends.
 */
#include "kit/platform/linux/alsa_midi_backend.h"
#include "kit/platform/linux/alsa_virtual_source.h"
#include "tests/support/sequencer_skip.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <vector>

namespace veltoria {
namespace {

// Each word is a MIDI 1.0 channel voice packet (message type 2), with the status in its second
// byte and the two data bytes after it: in 0x20903C64, status 0x90 is note on for channel 0, 0x3C
// is note 60 and 0x64 is velocity 100. Pitch bend joins the bytes as LSB + 128 × MSB minus 8192,
// so 00 40 gives 0, 7F 7F gives 8191 and 00 00 gives -8192.
TEST(AlsaChannelEvent, EveryChannelVoiceMessageBecomesItsSequencerEvent) {
    const struct {
        std::uint32_t word;
        snd_seq_event_type_t type;
        int channel;
        int first;  // note, parameter or value
        int second; // velocity or value
    } cases[] = {
        {0x20903C64, SND_SEQ_EVENT_NOTEON, 0, 60, 100},
        {0x20813C00, SND_SEQ_EVENT_NOTEOFF, 1, 60, 0},
        {0x20A2407F, SND_SEQ_EVENT_KEYPRESS, 2, 64, 127},
        {0x20B30740, SND_SEQ_EVENT_CONTROLLER, 3, 7, 64},
        {0x20C40500, SND_SEQ_EVENT_PGMCHANGE, 4, 0, 5},
        {0x20D53000, SND_SEQ_EVENT_CHANPRESS, 5, 0, 48},
        {0x20EF0040, SND_SEQ_EVENT_PITCHBEND, 15, 0, 0},
        {0x20EF7F7F, SND_SEQ_EVENT_PITCHBEND, 15, 0, 8191},
        {0x20E00000, SND_SEQ_EVENT_PITCHBEND, 0, 0, -8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        const std::optional<snd_seq_event_t> event = alsaChannelEvent(c.word);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->type, c.type);
        // Note-type events fill data.note and the others fill data.control, so each case is
        // checked against the union member its type uses.
        if (c.type == SND_SEQ_EVENT_NOTEON || c.type == SND_SEQ_EVENT_NOTEOFF ||
            c.type == SND_SEQ_EVENT_KEYPRESS) {
            EXPECT_EQ(event->data.note.channel, c.channel);
            EXPECT_EQ(event->data.note.note, c.first);
            EXPECT_EQ(event->data.note.velocity, c.second);
        } else {
            EXPECT_EQ(event->data.control.channel, c.channel);
            EXPECT_EQ(static_cast<int>(event->data.control.param), c.first);
            EXPECT_EQ(event->data.control.value, c.second);
        }
    }
    // Not channel voice: other message types, system messages, data bytes as status.
    for (const std::uint32_t word : {0x10F80000u, 0x30047D56u, 0x20F00000u, 0x203C0000u, 0u}) {
        EXPECT_EQ(alsaChannelEvent(word), std::nullopt) << std::hex << word;
    }
}

TEST(AlsaVirtualSource, AFailedCreationNamesTheCall) {
    SteadyClock clock;
    // The backend is never opened here; the source's creation is what reaches the sequencer, and
    // the error must name snd_seq_open, the call that fails on the unknown name.
    AlsaMidiBackend backend(clock, {"veltoria-no-such-sequencer", readProcessName});
    const auto source = backend.createVirtualSource("Veltoria Instrument");
    ASSERT_FALSE(source.ok());
    EXPECT_NE(source.error().find("snd_seq_open"), std::string::npos) << source.error();
}

// A client opened straight on ALSA that reads what the virtual source plays.
struct Listener {
    snd_seq_t* seq = nullptr;
    ~Listener() {
        if (seq != nullptr) {
            snd_seq_close(seq);
        }
    }

    // The next event, waiting at most five seconds so that a broken setup fails, not hangs.
    snd_seq_event_t* next() {
        std::vector<pollfd> fds(
            static_cast<std::size_t>(snd_seq_poll_descriptors_count(seq, POLLIN)));
        snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        snd_seq_event_t* event = nullptr;
        // A time-out, a poll error or a failed read all give nullptr, which the caller's ASSERT_NE
        // turns into a failure.
        if (::poll(fds.data(), fds.size(), 5000) <= 0 || snd_seq_event_input(seq, &event) < 0) {
            return nullptr;
        }
        return event;
    }
};

TEST(AlsaVirtualSource, OthersSeeAReadOnlyPortAndReceiveWhatItPlays) {
    VELTORIA_REQUIRE_SEQUENCER();
    SteadyClock clock;
    AlsaMidiBackend backend(clock);
    ASSERT_FALSE(backend.open("Veltoria Test", {}));
    auto created = backend.createVirtualSource("Veltoria Test Instrument");
    ASSERT_TRUE(created.ok()) << created.error();
    MidiVirtualSource& source = **created;
    const std::optional<AlsaAddress> address = alsaAddress(source.uniqueID());
    ASSERT_TRUE(address.has_value());

    Listener listener;
    // The source is looked up through this separate client, so it must be visible to others and
    // not only to the backend.
    ASSERT_GE(snd_seq_open(&listener.seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK), 0);
    snd_seq_port_info_t* info = nullptr;
    snd_seq_port_info_alloca(&info);
    ASSERT_GE(snd_seq_get_any_port_info(listener.seq, address->client, address->port, info), 0);
    EXPECT_STREQ(snd_seq_port_info_get_name(info), "Veltoria Test Instrument");
    const unsigned caps = snd_seq_port_info_get_capability(info);
    // Read and subscribe-read are set while write and subscribe-write are clear, so other clients
    // can only take events from the port.
    EXPECT_EQ(caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ),
              unsigned{SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ});
    EXPECT_EQ(caps & (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE), 0u);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_client_info_alloca(&client);
    // The source lives in a client of its own, named after the port with " Client" added.
    ASSERT_GE(snd_seq_get_any_client_info(listener.seq, address->client, client), 0);
    EXPECT_STREQ(snd_seq_client_info_get_name(client), "Veltoria Test Instrument Client");
    // The backend's own source list leaves its virtual source out.
    for (const MidiEndpointRecord& record : backend.sources()) {
        EXPECT_NE(record.uniqueID, source.uniqueID());
    }

    const int port = snd_seq_create_simple_port(
        listener.seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    ASSERT_GE(snd_seq_connect_from(listener.seq, port, address->client, address->port), 0);
    ASSERT_TRUE(source.send(0x20903C64));
    // A system message word has no channel event, so send refuses it; the next event read must
    // therefore be the note.
    EXPECT_FALSE(source.send(0x10F80000));
    const snd_seq_event_t* event = listener.next();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(event->data.note.note, 60);
    EXPECT_EQ(event->data.note.velocity, 100);

    // Destroying the source closes its client, so the same lookup now fails.
    created.value().reset();
    EXPECT_LT(snd_seq_get_any_client_info(listener.seq, address->client, client), 0);
}

} // namespace
} // namespace veltoria
