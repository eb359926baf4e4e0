/*
 * Checks the UMP helpers. wordCount reads a packet's length from its type nibble, sysex7Words
 * packs a SysEx message into two-word SysEx7 packets of up to six data bytes, and UMPDecoder turns
 * word runs back into MIDIMessage values. The decoder keeps one open SysEx message per group
 * across decode calls, cuts messages to a byte limit that includes F0 and F7, and counts messages
 * abandoned by a new start. Local helpers build raw packets, counting SysEx messages and
 * concatenated runs.
 */
#include "kit/link/ump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <span>
#include <vector>

namespace veltoria {

// gtest finds this PrintTo through the argument's namespace and prints MIDIMessage values through
// summary() in failure messages.
static void PrintTo(const MIDIMessage& message, std::ostream* os) {
    *os << message.summary();
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;
using Messages = std::vector<MIDIMessage>;
using SysEx = MIDIMessage::SysEx;

// A SysEx7 packet with any status, so tests can send packets that the packer never makes.
Words packet(unsigned group, unsigned status, std::initializer_list<std::uint8_t> data) {
    // Unused data slots stay zero, the same as in the packer's output.
    std::uint8_t b[6] = {};
    unsigned count = 0;
    for (std::uint8_t byte : data) {
        b[count++] = byte;
    }
    // Word 0 holds type 3, the group in bits 24 to 27, the status in bits 20 to 23, the byte count
    // in bits 16 to 19 and data bytes 0 and 1; word 1 holds bytes 2 to 5. Statuses 0 to 3 are
    // complete, start, continue and end.
    return {0x30000000u | group << 24 | status << 20 | count << 16 | unsigned{b[0]} << 8 | b[1],
            unsigned{b[2]} << 24 | unsigned{b[3]} << 16 | unsigned{b[4]} << 8 | b[5]};
}

// F0, `count` data bytes counting up from `first` (kept to 7 bits), F7.
Bytes sysexMessage(std::size_t count, std::uint8_t first = 1) {
    Bytes bytes{0xF0};
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>((first + i) & 0x7F));
    }
    bytes.push_back(0xF7);
    return bytes;
}

Words concat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The low 28 bits are all set, so only the top nibble decides the length: types 0 to 2 and 6 to 7
// take one word, 3, 4 and 8 to A take two, B and C take three, and 5 and D to F take four.
TEST(UMP, WordCountFollowsThePacketSizeOfEachMessageType) {
    const int expected[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    for (std::uint32_t type = 0; type < 16; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(UMP::wordCount(type << 28 | 0x0FFFFFFF), expected[type]);
    }
}

// F0 and F7 are dropped rather than packed. Seven data bytes become a start packet 0x3016 with six
// bytes and an end packet 0x3031 holding the seventh, and thirteen add a continue packet 0x3026
// between them. An empty input still yields one complete packet with count 0. Data bytes lose
// their top bit (0xFF gives 0x7F) and the group keeps four bits (0x1F gives 0xF).
TEST(UMP, Sysex7WordsPacksSixDataBytesPerPacket) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint8_t group;
        Words words;
    };
    const Case cases[] = {
        {"no data", {0xF0, 0xF7}, 0, {0x30000000, 0x00000000}},
        {"six data bytes", sysexMessage(6), 0, {0x30060102, 0x03040506}},
        {"seven data bytes", sysexMessage(7), 0, {0x30160102, 0x03040506, 0x30310700, 0}},
        {"thirteen data bytes",
         sysexMessage(13),
         0,
         {0x30160102, 0x03040506, 0x30260708, 0x090A0B0C, 0x30310D00, 0}},
        {"without framing bytes", {0x01, 0x02}, 0, {0x30020102, 0}},
        {"empty", {}, 0, {0x30000000, 0}},
        {"bytes above 0x7F are masked", {0xF0, 0x80, 0xFF, 0xF7}, 0, {0x3002007F, 0}},
        {"group", {0xF0, 0x01, 0xF7}, 5, {0x35010100, 0}},
        {"group is masked to four bits", {0xF0, 0x01, 0xF7}, 0x1F, {0x3F010100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UMP::sysex7Words(c.bytes, c.group), c.words);
    }
}

// 62 data bytes fill ten packets of six plus one of two: a start, nine continues and an end that
// carries 2 bytes.
TEST(UMP, LongestProtocolMessageTakesElevenPackets) {
    const Words words = UMP::sysex7Words(sysexMessage(62), 0);
    ASSERT_EQ(words.size(), 22u);
    for (std::size_t p = 0; p < 11; ++p) {
        SCOPED_TRACE(p);
        const unsigned status = p == 0 ? 1 : (p == 10 ? 3 : 2);
        // Shifting word 0 right by 20 leaves type 3, group 0 and the status.
        EXPECT_EQ(words[2 * p] >> 20, 0x300u | status);
        EXPECT_EQ(words[2 * p] >> 16 & 0xF, p == 10 ? 2u : 6u);
    }
}

// Counts around each multiple of six cross packet boundaries. 254 data bytes plus F0 and F7 reach
// the 256-byte limit exactly, and starting at 0x70 makes the 7-bit values wrap back through 0.
// Each message must come back with its framing and no truncation.
TEST(UMPDecoder, PackedMessagesOfEveryLengthComeBackWhole) {
    for (std::size_t count : {0, 1, 5, 6, 7, 11, 12, 13, 18, 19, 40, 62, 254}) {
        for (std::uint8_t group : {0, 9, 15}) {
            SCOPED_TRACE(testing::Message() << count << " data bytes on group " << int{group});
            UMPDecoder decoder(256);
            const Bytes message = sysexMessage(count, 0x70);
            EXPECT_EQ(decoder.decode(UMP::sysex7Words(message, group)),
                      (Messages{SysEx{message, false}}));
        }
    }
}

// Channel voice packets (type 2) ignore the group nibble and mask data to 7 bits, and a note on
// with velocity 0 becomes a note off. Pitch bend takes its low 7 bits from the first data byte, so
// 0x00, 0x40 gives 0x40 << 7 = 8192. Opcodes 0x7 and 0xF give nothing. Types other than 1 and 2
// become Other with their first word, and the rest of their wordCount words are skipped. A packet
// cut short by the end of the run is dropped.
TEST(UMPDecoder, DecodesEachPacketByItsMessageType) {
    struct Case {
        const char* name;
        Words words;
        Messages expected;
    };
    const Case cases[] = {
        {"note on", {0x20903C64}, {MIDIMessage::NoteOn{0, 60, 100}}},
        {"note on with velocity 0 is a note off", {0x2F913C00}, {MIDIMessage::NoteOff{1, 60, 0}}},
        {"note off", {0x20803C40}, {MIDIMessage::NoteOff{0, 60, 64}}},
        {"data bytes keep 7 bits", {0x2090BCE4}, {MIDIMessage::NoteOn{0, 60, 100}}},
        {"poly pressure", {0x20A53C10}, {MIDIMessage::PolyPressure{5, 60, 16}}},
        {"control change", {0x29B9077F}, {MIDIMessage::ControlChange{9, 7, 127}}},
        {"program change", {0x20C20500}, {MIDIMessage::ProgramChange{2, 5}}},
        {"channel pressure", {0x20DF4000}, {MIDIMessage::ChannelPressure{15, 0x40}}},
        {"pitch bend centre", {0x20E00040}, {MIDIMessage::PitchBend{0, 8192}}},
        {"pitch bend top", {0x20E07F7F}, {MIDIMessage::PitchBend{0, 16383}}},
        {"pitch bend low byte first", {0x20E00100}, {MIDIMessage::PitchBend{0, 1}}},
        {"channel opcode 0xF", {0x20F00000}, {}},
        {"channel opcode 0x7", {0x20703C64}, {}},
        {"clock", {0x10F80000}, {MIDIMessage::Realtime{0xF8}}},
        {"reset", {0x10FF0000}, {MIDIMessage::Realtime{0xFF}}},
        {"system common", {0x10F2FFFF}, {MIDIMessage::SystemCommon{0xF2, 0x7F, 0x7F}}},
        {"utility", {0x00000000}, {MIDIMessage::Other{0}}},
        {"second word of a MIDI 2.0 packet is not a packet of its own",
         {0x40903C00, 0x20903C64},
         {MIDIMessage::Other{0x40903C00}}},
        {"four-word data packet",
         {0x50000000, 1, 2, 3, 0x10F80000},
         {MIDIMessage::Other{0x50000000}, MIDIMessage::Realtime{0xF8}}},
        {"type 0xD", {0xD0000000, 0, 0, 0}, {MIDIMessage::Other{0xD0000000}}},
        {"packets in order",
         {0x10F80000, 0x20903C64, 0x20803C00},
         {MIDIMessage::Realtime{0xF8}, MIDIMessage::NoteOn{0, 60, 100},
          MIDIMessage::NoteOff{0, 60, 0}}},
        {"incomplete trailing packet", {0x20903C64, 0x30160102}, {MIDIMessage::NoteOn{0, 60, 100}}},
        {"incomplete four-word packet", {0x50000000, 1, 2}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UMPDecoder decoder(256);
        EXPECT_EQ(decoder.decode(c.words), c.expected);
    }
}

// A SysEx start packet cut after its first word is discarded at the end of the run, so the next
// run's first word starts a packet of its own, here a utility word.
TEST(UMPDecoder, IncompleteTrailingPacketIsNotCarriedIntoTheNextRun) {
    UMPDecoder decoder(256);
    EXPECT_EQ(decoder.decode(Words{0x30010100}), Messages{});
    // Completed by the next run, the packet would have given a one-byte message.
    EXPECT_EQ(decoder.decode(Words{0x00000000}), (Messages{MIDIMessage::Other{0}}));
}

// Each group gets 18 data bytes, which F0 and F7 bring to 20, the limit, starting at g * 7 so that
// the groups' bytes differ. Packets are interleaved one per group per step, so all sixteen
// messages end in group order.
TEST(UMPDecoder, GroupsReassembleIndependentlyWhenInterleaved) {
    // Every group carries a message at the limit, so a buffer that overlapped its neighbour's
    // would show up as wrong bytes.
    constexpr int limit = 20;
    std::vector<Words> perGroup;
    Messages expected;
    for (std::uint8_t g = 0; g < 16; ++g) {
        const Bytes message = sysexMessage(limit - 2, static_cast<std::uint8_t>(g * 7));
        perGroup.push_back(UMP::sysex7Words(message, g));
        expected.push_back(SysEx{message, false});
    }
    Words interleaved;
    for (std::size_t at = 0; at < perGroup[0].size(); at += 2) {
        for (const Words& words : perGroup) {
            interleaved.insert(interleaved.end(), words.begin() + at, words.begin() + at + 2);
        }
    }

    UMPDecoder together(limit);
    EXPECT_EQ(together.decode(interleaved), expected);

    // The same packets one per run: a message stays open across runs.
    UMPDecoder onePerRun(limit);
    Messages gathered;
    for (std::size_t at = 0; at < interleaved.size(); at += 2) {
        // subspan(at, 2) hands the decoder one whole packet per call.
        for (MIDIMessage& m : onePerRun.decode(std::span(interleaved).subspan(at, 2))) {
            gathered.push_back(std::move(m));
        }
    }
    EXPECT_EQ(gathered, expected);
}

// sysex7 takes one packet's two words and returns a message only when one completes. A start or
// complete packet that arrives while its group has an open message replaces it and counts one
// abandoned. Continue and end packets with nothing open are dropped without a count, and statuses
// outside 0 to 3 are skipped while the message stays open.
TEST(UMPDecoder, Sysex7KeepsOnlyMessagesWithAStart) {
    struct Case {
        const char* name;
        std::vector<Words> packets;
        std::vector<Bytes> messages;
        long long abandoned;
    };
    const Case cases[] = {
        {"start, continue, continue, end",
         {packet(0, 1, {1, 2}), packet(0, 2, {3}), packet(0, 2, {4, 5}), packet(0, 3, {6})},
         {{0xF0, 1, 2, 3, 4, 5, 6, 0xF7}},
         0},
        {"a new start replaces the open message",
         {packet(0, 1, {1, 2}), packet(0, 1, {3}), packet(0, 3, {4})},
         {{0xF0, 3, 4, 0xF7}},
         1},
        {"a complete packet replaces the open message and closes the group",
         {packet(0, 1, {1}), packet(0, 0, {2}), packet(0, 3, {3})},
         {{0xF0, 2, 0xF7}},
         1},
        {"end without a start", {packet(0, 3, {1})}, {}, 0},
        {"continue without a start",
         {packet(0, 2, {1}), packet(0, 1, {2}), packet(0, 3, {3})},
         {{0xF0, 2, 3, 0xF7}},
         0},
        {"starts on different groups do not replace each other",
         {packet(0, 1, {1}), packet(1, 1, {2}), packet(1, 3, {}), packet(0, 3, {})},
         {{0xF0, 2, 0xF7}, {0xF0, 1, 0xF7}},
         0},
        {"unknown statuses are ignored",
         {packet(0, 1, {1}), packet(0, 4, {2}), packet(0, 15, {3}), packet(0, 3, {4})},
         {{0xF0, 1, 4, 0xF7}},
         0},
        {"a byte count above 6 reads six bytes",
         {Words{0x300F0102, 0x03040506}},
         {{0xF0, 1, 2, 3, 4, 5, 6, 0xF7}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UMPDecoder decoder(256);
        Messages got;
        for (const Words& p : c.packets) {
            // The group is read back from bits 24 to 27 of word 0.
            const auto group = static_cast<std::uint8_t>(p[0] >> 24 & 0xF);
            if (std::optional<MIDIMessage> m = decoder.sysex7(group, p[0], p[1])) {
                got.push_back(std::move(*m));
            }
        }
        Messages expected;
        for (const Bytes& bytes : c.messages) {
            expected.push_back(SysEx{bytes, false});
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(decoder.abandonedSysex(), c.abandoned);
    }
}

// The limit counts F0 and F7, so at most limit - 2 data bytes are kept, F7 is appended even after
// a cut, and the cut sets the truncated flag. Limits below 2 are raised to 2, which leaves room
// only for the framing. At limit 64, 63 data bytes keep 62 and are marked truncated.
TEST(UMPDecoder, LimitCutsDataBytesAndAlwaysKeepsTheEnd) {
    struct Case {
        int limit;
        int effectiveLimit;
        std::size_t dataBytes;
        std::size_t keptDataBytes;
        bool truncated;
    };
    const Case cases[] = {
        {64, 64, 70, 62, true},     {64, 64, 62, 62, false}, {64, 64, 63, 62, true},
        {256, 256, 300, 254, true}, {3, 3, 1, 1, false},     {3, 3, 2, 1, true},
        {2, 2, 0, 0, false},        {2, 2, 5, 0, true},      {0, 2, 5, 0, true},
        {-1, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.dataBytes << " bytes");
        UMPDecoder decoder(c.limit);
        EXPECT_EQ(decoder.maxSysexBytes(), c.effectiveLimit);
        const Bytes sent = sysexMessage(c.dataBytes);
        Bytes kept = sysexMessage(c.keptDataBytes);
        EXPECT_EQ(decoder.decode(UMP::sysex7Words(sent, 0)), (Messages{SysEx{kept, c.truncated}}));
    }
}

TEST(UMPDecoder, HugeLimitCostsNothingUntilDataArrive) {
    // The sixteen group buffers used to be allocated up front: with this limit the constructor
    // threw std::bad_alloc.
    UMPDecoder decoder(std::numeric_limits<int>::max());
    // 1000 data bytes sit far below the limit, so the message comes back whole.
    std::vector<std::uint8_t> message{0xF0};
    message.resize(1000, 0x11);
    message.push_back(0xF7);
    const std::vector<MIDIMessage> decoded = decoder.decode(UMP::sysex7Words(message, 5));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], (MIDIMessage::SysEx{message, false}));
}

// Limit 8 keeps 6 of 20 data bytes. The truncated flag belongs to that message only, so a
// following two-byte message on group 3 comes back unmarked.
TEST(UMPDecoder, NextMessageOnTheGroupIsNotMarkedTruncated) {
    UMPDecoder decoder(8);
    ASSERT_EQ(decoder.decode(UMP::sysex7Words(sysexMessage(20), 3)),
              (Messages{SysEx{sysexMessage(6), true}}));
    EXPECT_EQ(decoder.decode(UMP::sysex7Words(sysexMessage(2), 3)),
              (Messages{SysEx{sysexMessage(2), false}}));
}

// The visitor form takes one callback for ordinary messages, which are moved in, and one for
// SysEx, given as a byte span and a truncated flag. The run holds a note on, a 32-byte SysEx on
// group 2, a clock, a 72-byte SysEx on group 4 that is cut to 64, and a two-word type 4 packet:
// five messages.
TEST(UMPDecoder, VisitorFormGivesTheSameMessagesAsTheListForm) {
    const Words run = concat({{0x20903C64},
                              UMP::sysex7Words(sysexMessage(30), 2),
                              {0x10F80000},
                              UMP::sysex7Words(sysexMessage(70), 4),
                              {0x40000000, 0}});
    UMPDecoder listDecoder(64);
    const Messages expected = listDecoder.decode(run);
    ASSERT_EQ(expected.size(), 5u);

    UMPDecoder visitorDecoder(64);
    Messages visited;
    visitorDecoder.decode(
        run, [&](MIDIMessage&& m) { visited.push_back(std::move(m)); },
        [&](std::span<const std::uint8_t> bytes, bool truncated) {
            visited.push_back(SysEx{Bytes(bytes.begin(), bytes.end()), truncated});
        });
    EXPECT_EQ(visited, expected);
}

} // namespace
} // namespace veltoria
