/*
 * Converts between System Exclusive bytes and Universal MIDI Packets. sysex7Words splits a message
 * into two-word SysEx7 packets, and UMPDecoder turns received words back into MIDI messages. The
 * decoder dispatches each packet by its top four bits. SysEx7 packets go through the group buffers
 * kept by the header's inline helpers, type 1 and type 2 words are decoded here, and any other
 * type is passed on whole as Other.
 */
#include "kit/link/ump.h"

#include <algorithm>

namespace veltoria {
namespace {

constexpr std::uint8_t sysexStart = 0xF0;
constexpr std::uint8_t sysexEnd = 0xF7;
constexpr std::size_t sysex7DataBytes = 6;

std::uint32_t bits(std::uint32_t word, int shift, std::uint32_t mask) {
    return (word >> shift) & mask;
}

std::uint8_t byteAt(std::uint32_t word, int shift, std::uint32_t mask) {
    return static_cast<std::uint8_t>(bits(word, shift, mask));
}

// Message type 1: system real-time and system common.
MIDIMessage systemMessage(std::uint32_t word) {
    const std::uint8_t status = byteAt(word, 16, 0xFF);
    // Status bytes 0xF8 to 0xFF are real-time. Any other type-1 status is taken as system common
    // with two 7-bit data bytes.
    if ((status & 0xF8) == 0xF8) {
        return MIDIMessage::Realtime{status};
    }
    return MIDIMessage::SystemCommon{status, byteAt(word, 8, 0x7F), byteAt(word, 0, 0x7F)};
}

// Message type 2: MIDI 1.0 channel voice; nothing for an opcode outside 0x8 to 0xE.
std::optional<MIDIMessage> channelVoiceMessage(std::uint32_t word) {
    const std::uint8_t channel = byteAt(word, 16, 0x0F);
    const std::uint8_t data1 = byteAt(word, 8, 0x7F);
    const std::uint8_t data2 = byteAt(word, 0, 0x7F);
    switch (bits(word, 20, 0x0F)) {
    case 0x8:
        return MIDIMessage::NoteOff{channel, data1, data2};
    case 0x9:
        // A note-on with velocity 0 is the running-status way of saying note-off.
        if (data2 == 0) {
            return MIDIMessage::NoteOff{channel, data1, 0};
        }
        return MIDIMessage::NoteOn{channel, data1, data2};
    case 0xA:
        return MIDIMessage::PolyPressure{channel, data1, data2};
    case 0xB:
        return MIDIMessage::ControlChange{channel, data1, data2};
    case 0xC:
        return MIDIMessage::ProgramChange{channel, data1};
    case 0xD:
        return MIDIMessage::ChannelPressure{channel, data1};
    case 0xE:
        // Pitch bend is 14 bits with the low seven first: data1 0x00 and data2 0x40 give 64 * 128
        // = 8192, the centre.
        return MIDIMessage::PitchBend{channel, static_cast<std::uint16_t>(data1 + data2 * 128)};
    default:
        return std::nullopt;
    }
}

} // namespace

namespace UMP {

std::vector<std::uint32_t> sysex7Words(std::span<const std::uint8_t> bytes, std::uint8_t group) {
    std::span<const std::uint8_t> data = bytes;
    if (!data.empty() && data.front() == sysexStart) {
        data = data.subspan(1);
    }
    if (!data.empty() && data.back() == sysexEnd) {
        data = data.first(data.size() - 1);
    }
    // Rounds up to whole six-byte chunks but never below one: 0 data bytes give 1 packet, 6 give 1
    // and 7 give 2.
    const std::size_t chunks = std::max<std::size_t>(1, (data.size() + 5) / sysex7DataBytes);
    std::vector<std::uint32_t> words;
    words.reserve(chunks * 2);
    for (std::size_t j = 0; j < chunks; ++j) {
        std::uint32_t status = 0; // complete in one packet
        if (chunks > 1) {
            // A message split over several packets uses start (1), continue (2) and end (3), so a
            // two-chunk message has no continue packet.
            status = j == 0 ? 1 : (j == chunks - 1 ? 3 : 2);
        }
        const std::size_t begin = j * sysex7DataBytes;
        const std::span<const std::uint8_t> chunk =
            data.subspan(begin, std::min(sysex7DataBytes, data.size() - begin));
        std::array<std::uint32_t, sysex7DataBytes> b{};
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            b[i] = chunk[i] & 0x7Fu;
        }
        words.push_back(0x30000000u | (std::uint32_t{group} & 0x0Fu) << 24 | status << 20 |
                        static_cast<std::uint32_t>(chunk.size()) << 16 | b[0] << 8 | b[1]);
        words.push_back(b[2] << 24 | b[3] << 16 | b[4] << 8 | b[5]);
    }
    return words;
}

} // namespace UMP

UMPDecoder::UMPDecoder(int maxSysexBytes)
    : maxSysexBytes_(maxSysexBytes < 3 ? 2 : static_cast<std::size_t>(maxSysexBytes)) {
}

std::vector<MIDIMessage> UMPDecoder::decode(std::span<const std::uint32_t> words) {
    std::vector<MIDIMessage> messages;
    decode(
        words, [&](MIDIMessage&& message) { messages.push_back(std::move(message)); },
        [&](std::span<const std::uint8_t> bytes, bool truncated) {
            messages.push_back(MIDIMessage::SysEx{
                std::vector<std::uint8_t>(bytes.begin(), bytes.end()), truncated});
        });
    return messages;
}

std::optional<MIDIMessage> UMPDecoder::sysex7(std::uint8_t group, std::uint32_t w0,
                                              std::uint32_t w1) {
    const std::size_t g = group & 0x0Fu;
    // Only complete and end packets make addSysex7 return true. The message is then copied out of
    // the group buffer, which the group's next start overwrites.
    if (!addSysex7(g, w0, w1)) {
        return std::nullopt;
    }
    const bool truncated = truncated_[g];
    const std::span<const std::uint8_t> bytes = takeFinished(g);
    return MIDIMessage::SysEx{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), truncated};
}

std::optional<MIDIMessage> UMPDecoder::decodeWord(std::uint32_t word) {
    // The top four bits are the message type. The decode loop handles SysEx7 (type 3) before
    // calling here, so a type-3 word reaching this switch would come back as Other.
    switch (word >> 28) {
    case 0x1:
        return systemMessage(word);
    case 0x2:
        return channelVoiceMessage(word);
    default:
        return MIDIMessage::Other{word};
    }
}

} // namespace veltoria
