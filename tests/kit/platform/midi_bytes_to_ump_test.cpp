/*
 * Tests MidiBytesToUmp, which turns a MIDI 1.0 byte stream into Universal MIDI Packet words: type
 * 1 for system common and real-time, type 2 for channel messages, and two-word type 3 packets for
 * SysEx. A table pairs byte strings with the exact words they must give, fed whole and then one
 * byte per call, so any state the encoder keeps between calls is exercised. A seeded random test
 * builds well-formed streams that use running status and feeds them in random pieces. It then
 * decodes the words with referenceDecode and compares them with the same stream written with every
 * status byte.
 */
#include "kit/platform/midi_bytes_to_ump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// Turns MIDI 1.0 packets of group 0 back into bytes, one message after the other.
Bytes referenceDecode(const Words& words) {
    Bytes bytes;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t w = words[i];
        const auto status = static_cast<std::uint8_t>(w >> 16);
        // Data bytes are masked to 7 bits, so a stray high bit in a packet cannot come back as a
        // status byte.
        const auto data1 = static_cast<std::uint8_t>(w >> 8 & 0x7F);
        const auto data2 = static_cast<std::uint8_t>(w & 0x7F);
        // The top nibble is the packet type; the group nibble in bits 24 to 27 is not read.
        switch (w >> 28) {
        case 1: {
            bytes.push_back(status);
            // Among system messages only F2 (song position) carries two data bytes, F1 and F3
            // carry one, and the rest carry none, so any zero padding the packet holds is not
            // emitted.
            const int length = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
            if (length >= 1) {
                bytes.push_back(data1);
            }
            if (length == 2) {
                bytes.push_back(data2);
            }
            break;
        }
        case 2: {
            bytes.insert(bytes.end(), {status, data1});
            const auto kind = status & 0xF0;
            // Program change (C0) and channel pressure (D0) have a single data byte, and the
            // unused low byte of their packet is skipped.
            if (kind != 0xC0 && kind != 0xD0) {
                bytes.push_back(data2);
            }
            break;
        }
        case 3: {
            // SysEx packets take two words; at() throws and fails the test if the second word is
            // missing.
            const std::uint32_t w1 = words.at(++i);
            // Bits 20 to 23 give the packet's place in the message (0 complete, 1 start, 2
            // continue, 3 end) and bits 16 to 19 give its byte count. For example, 0x30160102 is a
            // start packet with 6 bytes.
            const unsigned packet = w >> 20 & 0xF;
            const unsigned count = w >> 16 & 0xF;
            const std::uint8_t all[6] = {static_cast<std::uint8_t>(w >> 8 & 0x7F),
                                         static_cast<std::uint8_t>(w & 0x7F),
                                         static_cast<std::uint8_t>(w1 >> 24 & 0x7F),
                                         static_cast<std::uint8_t>(w1 >> 16 & 0x7F),
                                         static_cast<std::uint8_t>(w1 >> 8 & 0x7F),
                                         static_cast<std::uint8_t>(w1 & 0x7F)};
            EXPECT_LE(count, 6u);
            // Complete and start packets reopen with F0, and complete and end packets close with
            // F7. Continue packets add neither, so a long message decodes back to one F0 … F7.
            if (packet == 0 || packet == 1) {
                bytes.push_back(0xF0);
            }
            bytes.insert(bytes.end(), all, all + count);
            if (packet == 0 || packet == 3) {
                bytes.push_back(0xF7);
            }
            break;
        }
        default:
            // Any other packet type fails the test but decoding goes on, so every bad word is
            // reported.
            ADD_FAILURE() << "unexpected packet type in " << std::hex << w;
        }
    }
    return bytes;
}

Words feedByteByByte(const Bytes& bytes) {
    MidiBytesToUmp encoder;
    Words words;
    for (const std::uint8_t b : bytes) {
        // Each byte goes in as a one-byte span, appended to the same output through the
        // two-argument feed.
        encoder.feed(std::span(&b, 1), words);
    }
    return words;
}

struct Case {
    const char* name;
    Bytes bytes;
    Words words;
};

// Expected words read as type, group 0, status and then data, e.g. 90 3C 64 gives 0x20903C64. In
// "program change running", the lone 08 reuses C5 and yields a second full packet.
const Case cases[] = {
    {"note on", {0x90, 0x3C, 0x64}, {0x20903C64}},
    {"running status", {0x91, 0x3C, 0x64, 0x3E, 0x00}, {0x20913C64, 0x20913E00}},
    {"program change running", {0xC5, 0x07, 0x08}, {0x20C50700, 0x20C50800}},
    {"channel pressure", {0xD0, 0x40}, {0x20D04000}},
    {"pitch bend", {0xE0, 0x00, 0x40}, {0x20E00040}},
    {"time code, song position, song select, tune request",
     {0xF1, 0x25, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6},
     {0x10F12500, 0x10F20102, 0x10F30500, 0x10F60000}},
    {"system common ends running status",
     {0x90, 0x3C, 0x64, 0xF6, 0x3C, 0x64},
     {0x20903C64, 0x10F60000}},
    {"real-time", {0xF8, 0xFA, 0xFF}, {0x10F80000, 0x10FA0000, 0x10FF0000}},
    {"undefined real-time passes", {0xF9, 0xFD}, {0x10F90000, 0x10FD0000}},
    {"real-time inside a channel message", {0x90, 0x3C, 0xF8, 0x64}, {0x10F80000, 0x20903C64}},
    {"real-time keeps running status",
     {0x90, 0x3C, 0x64, 0xFE, 0x3E, 0x00},
     {0x20903C64, 0x10FE0000, 0x20903E00}},
    {"data without status is dropped", {0x3C, 0x64, 0x90, 0x3C, 0x64}, {0x20903C64}},
    {"undefined F4 F5 are dropped and end running status",
     {0x90, 0x3C, 0x64, 0xF4, 0x3E, 0x00, 0x90, 0x3C, 0x64, 0xF5, 0x3E, 0x00},
     {0x20903C64, 0x20903C64}},
    {"stray end of exclusive is dropped", {0xF7, 0x3C}, {}},
    {"new status drops an unfinished message", {0x90, 0x3C, 0x80, 0x3C, 0x00}, {0x20803C00}},
    {"empty sysex", {0xF0, 0xF7}, {0x30000000, 0x00000000}},
    {"sysex of 6 is one complete packet", {0xF0, 1, 2, 3, 4, 5, 6, 0xF7}, {0x30060102, 0x03040506}},
    {"sysex of 7 is start and end",
     {0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7},
     {0x30160102, 0x03040506, 0x30310700, 0x00000000}},
    {"sysex of 12 ends with a full packet",
     {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7},
     {0x30160102, 0x03040506, 0x30360708, 0x090A0B0C}},
    {"sysex of 13 continues",
     {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7},
     {0x30160102, 0x03040506, 0x30260708, 0x090A0B0C, 0x30310D00, 0x00000000}},
    {"real-time inside sysex goes out at once",
     {0xF0, 1, 2, 0xF8, 3, 0xF7},
     {0x10F80000, 0x30030102, 0x03000000}},
    {"status byte closes an open sysex",
     {0xF0, 1, 2, 0x90, 0x3C, 0x64},
     {0x30020102, 0x00000000, 0x20903C64}},
    {"start byte closes an open sysex",
     {0xF0, 1, 0xF0, 2, 0xF7},
     {0x30010100, 0x00000000, 0x30010200, 0x00000000}},
    {"sysex ends running status",
     {0x90, 0x3C, 0x64, 0xF0, 0xF7, 0x3C, 0x64},
     {0x20903C64, 0x30000000, 0x00000000}},
};

TEST(MidiBytesToUmp, EncodesEachKindOfMessageTheSameInOnePieceAndByteByByte) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBytesToUmp encoder;
        // The one-argument feed returns the words made from this piece.
        EXPECT_EQ(encoder.feed(c.bytes), c.words);
        EXPECT_EQ(feedByteByByte(c.bytes), c.words);
    }
}

// Up to six trailing data bytes are held back, since they form a complete packet if F7 follows and
// a start packet otherwise. Here the six bytes wait, then 7 and 8 release them as a start packet.
// F7 then turns the held 7 and 8 into an end packet of count 2 (0x30320708).
TEST(MidiBytesToUmp, SysExHoldsItsLastDataBytesUntilTheNextPieceShowsWhetherTheyEndIt) {
    MidiBytesToUmp encoder;
    EXPECT_EQ(encoder.feed(Bytes{0xF0, 1, 2, 3, 4, 5, 6}), Words{});
    EXPECT_EQ(encoder.feed(Bytes{7, 8}), (Words{0x30160102, 0x03040506}));
    EXPECT_EQ(encoder.feed(Bytes{0xF7}), (Words{0x30320708, 0x00000000}));
    EXPECT_EQ(encoder.feed(Bytes{0x90, 0x3C, 0x64}), Words{0x20903C64});
}

// Builds a random stream of well-formed messages, using running status where it may, and the
// bytes the same stream has with every status written out.
struct Stream {
    // The bytes fed to the encoder, with the status left out wherever running status allows it.
    Bytes sent;
    // The expected decoding, with every status byte written out.
    Bytes plain;
};

Stream randomStream(std::mt19937& random, int messages) {
    Stream stream;
    std::uint8_t running = 0;
    auto pick = [&](int low, int high) {
        return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(low, high)(random));
    };
    for (int m = 0; m < messages; ++m) {
        Bytes message;
        // Kinds 0 to 4 are channel messages, where kind 0 reuses the running status when there is
        // one. Kind 5 is system common, kind 6 is real-time, and kinds 7 to 9 are SysEx, with kind
        // 9 allowing up to 200 data bytes.
        const int kind = pick(0, 9);
        if (kind < 5) {
            const std::uint8_t status = running != 0 && kind == 0 ? running : pick(0x80, 0xEF);
            const int length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            message.push_back(status);
            for (int i = 0; i < length; ++i) {
                message.push_back(pick(0, 0x7F));
            }
            stream.plain.insert(stream.plain.end(), message.begin(), message.end());
            // A freshly picked status that happens to equal the running one is also sent without
            // its status byte.
            const bool reuse = status == running;
            stream.sent.insert(stream.sent.end(), message.begin() + (reuse ? 1 : 0), message.end());
            running = status;
            continue;
        }
        if (kind == 5) {
            const std::uint8_t common[] = {0xF1, 0xF2, 0xF3, 0xF6};
            const std::uint8_t status = common[pick(0, 3)];
            message.push_back(status);
            // F6 has no data bytes, F2 has two, and F1 and F3 have one.
            const int length = status == 0xF2 ? 2 : status == 0xF6 ? 0 : 1;
            for (int i = 0; i < length; ++i) {
                message.push_back(pick(0, 0x7F));
            }
            // System common and SysEx end running status, so the next channel message must write
            // its status. Real-time bytes leave it in place.
            running = 0;
        } else if (kind == 6) {
            const std::uint8_t realtime[] = {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF};
            message.push_back(realtime[pick(0, 5)]);
        } else {
            message.push_back(0xF0);
            const int length = kind == 9 ? pick(0, 200) : pick(0, 20);
            for (int i = 0; i < length; ++i) {
                message.push_back(pick(0, 0x7F));
            }
            message.push_back(0xF7);
            running = 0;
        }
        stream.plain.insert(stream.plain.end(), message.begin(), message.end());
        stream.sent.insert(stream.sent.end(), message.begin(), message.end());
    }
    return stream;
}

TEST(MidiBytesToUmp, RandomStreamsInRandomPiecesDecodeBackToTheirMessages) {
    // The fixed seed makes every run use the same streams.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const Stream stream = randomStream(random, 20);
        MidiBytesToUmp encoder;
        Words words;
        for (std::size_t at = 0; at < stream.sent.size();) {
            const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 16)(random);
            const auto piece = std::span(stream.sent).subspan(at);
            // The last piece is clipped to the bytes left; `at` may then pass the end, which ends
            // the loop.
            encoder.feed(piece.first(std::min(size, piece.size())), words);
            at += size;
        }
        // ASSERT stops at the first round that differs, and SCOPED_TRACE names that round.
        ASSERT_EQ(referenceDecode(words), stream.plain);
    }
}

} // namespace
} // namespace veltoria
