/*
 * Checks that AppMIDISource turns raw MIDI 1.0 channel voice bytes into Universal MIDI Packet
 * words and publishes a named virtual source on a LoopbackMidiBackend. The backend records created
 * sources and sent words and can be told to fail sends or creation, so each test reads outcomes
 * back from it.
 */
#include "kit/instrument/app_midi_source.h"
#include "tests/support/loopback_midi_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Played = test::LoopbackMidiBackend::Played;

TEST(AppMIDISource, ChannelVoiceBytesBecomeOnePacketWord) {
    // Each word is 0x2 in the top nibble, then group 0, the status and the two data bytes. Data
    // bytes are masked to seven bits, so 0xBC and 0xFF become 0x3C and 0x7F. Bytes past the
    // message are dropped, and two-byte messages leave the low byte zero.
    const struct {
        Bytes bytes;
        std::uint32_t word;
    } cases[] = {
        {{0x90, 60, 100}, 0x20903C64},    {{0x80, 60, 0}, 0x20803C00},
        {{0xC0, 5}, 0x20C00500},          {{0x90, 0xBC, 0xFF}, 0x20903C7F},
        {{0x90, 60, 100, 7}, 0x20903C64}, {{0xEF, 0x7F, 0x7F}, 0x20EF7F7F},
        {{0xD3, 0x40}, 0x20D34000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(AppMIDISource::packetWord(c.bytes), c.word);
    }
    // Refused: no bytes, a status without its data, a real-time byte, SysEx, and data bytes with
    // no status before them.
    for (const Bytes& refused : {Bytes{}, Bytes{0x90}, Bytes{0xF8}, Bytes{0xF0, 1, 2},
                                 Bytes{0x3C, 1, 2}, Bytes{0x7F, 1}}) {
        EXPECT_EQ(AppMIDISource::packetWord(refused), std::nullopt);
    }
}

TEST(AppMIDISource, PublishesUnderItsNameSendsAndDisappearsWhenReleased) {
    test::LoopbackMidiBackend backend;
    Result<std::unique_ptr<AppMIDISource>> created = AppMIDISource::create(backend);
    ASSERT_TRUE(created.ok()) << created.error();
    AppMIDISource& source = **created;
    EXPECT_EQ(source.name(), "Veltoria Instrument");
    ASSERT_EQ(backend.virtualSources().size(), 1u);
    EXPECT_EQ(backend.virtualSources()[0].uniqueID, source.uniqueID());
    EXPECT_EQ(backend.virtualSources()[0].name, "Veltoria Instrument");
    EXPECT_EQ(backend.virtualSources()[0].clientName, "Veltoria Instrument Client");
    EXPECT_TRUE(backend.sources().empty()); // the application's own source is not listed

    EXPECT_TRUE(source.send(Bytes{0x90, 60, 100}));
    EXPECT_FALSE(source.send(Bytes{0xF0, 1, 2}));
    EXPECT_FALSE(source.send(Bytes{0x90}));
    EXPECT_TRUE(source.send(Bytes{0x80, 60, 0}));
    EXPECT_EQ(backend.played(), (std::vector<Played>{{source.uniqueID(), 0x20903C64},
                                                     {source.uniqueID(), 0x20803C00}}));

    // With sends failing, send returns false and the backend records nothing new.
    backend.failSends(true);
    EXPECT_FALSE(source.send(Bytes{0x90, 60, 100}));
    EXPECT_EQ(backend.played().size(), 2u);

    created.value().reset();
    EXPECT_TRUE(backend.virtualSources().empty());
}

TEST(AppMIDISource, AFailedCreationNamesTheCallAndLeavesNothing) {
    test::LoopbackMidiBackend backend;
    backend.failVirtualSources(MidiFailure{"snd_seq_create_simple_port", -12});
    const Result<std::unique_ptr<AppMIDISource>> created = AppMIDISource::create(backend);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), MidiFailure({"snd_seq_create_simple_port", -12}).description());
    EXPECT_TRUE(backend.virtualSources().empty());

    // Clearing the failure lets a later creation succeed under another name.
    backend.failVirtualSources(std::nullopt);
    EXPECT_TRUE(AppMIDISource::create(backend, "Other").ok());
}

} // namespace
} // namespace veltoria
