/*
 * Checks MIDIMessage's one-line summary and channel accessor, and NoteName's spelling of note
 * numbers. Tables of messages are compared with exact strings, and non-ASCII characters are
 * spelled as UTF-8 bytes.
 */
#include "kit/link/midi_message.h"
#include "kit/link/note_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// F0, the data bytes 01, 02, ... , F7: `length` bytes in all.
Bytes sysexOfLength(std::size_t length) {
    // Data bytes count up from 01, so the summary shows where each byte stands; sysexOfLength(24)
    // is F0, 01 to 16, F7.
    Bytes bytes{0xF0};
    for (std::size_t i = 1; i + 1 < length; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    bytes.push_back(0xF7);
    return bytes;
}

// Channels print one-based, and pitch bend prints as its value minus 8192. Real-time codes without
// a name print hex only. A SysEx of 24 bytes is listed whole, but one of 30 bytes shows its first
// 24 and then an ellipsis.
TEST(MIDIMessage, SummaryDescribesEachKindOnOneLine) {
    struct Case {
        MIDIMessage message;
        std::string text;
    };
    // The sharp and the ellipsis are spelled as UTF-8 bytes, so a wrong character cannot pass.
    const Case cases[] = {
        {MIDIMessage::NoteOn{0, 60, 100}, "ch1 Note On C4 (60) vel 100"},
        {MIDIMessage::NoteOff{15, 61, 0}, "ch16 Note Off C\xE2\x99\xAF"
                                          "4 (61) vel 0"},
        {MIDIMessage::PolyPressure{2, 0, 5}, "ch3 Poly Pressure C-1 5"},
        {MIDIMessage::ControlChange{9, 7, 127}, "ch10 CC7 = 127"},
        {MIDIMessage::ProgramChange{0, 0}, "ch1 Program 0"},
        {MIDIMessage::ChannelPressure{3, 64}, "ch4 Channel Pressure 64"},
        {MIDIMessage::PitchBend{0, 0}, "ch1 Pitch Bend -8192"},
        {MIDIMessage::PitchBend{0, 8192}, "ch1 Pitch Bend 0"},
        {MIDIMessage::PitchBend{0, 16383}, "ch1 Pitch Bend 8191"},
        {MIDIMessage::SysEx{{0xF0, 0x7D, 0x56, 0x4C, 0x01, 0x01, 0x05, 0xF7}, false},
         "SysEx 8 bytes: F0 7D 56 4C 01 01 05 F7"},
        {MIDIMessage::SysEx{{0xF0, 0x0A, 0xF7}, true}, "SysEx 3 bytes (truncated): F0 0A F7"},
        {MIDIMessage::SysEx{sysexOfLength(24), false},
         "SysEx 24 bytes: F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 F7"},
        {MIDIMessage::SysEx{sysexOfLength(30), false},
         "SysEx 30 bytes: F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 "
         "\xE2\x80\xA6"},
        {MIDIMessage::Realtime{0xF8}, "Real-time F8 Clock"},
        {MIDIMessage::Realtime{0xFA}, "Real-time FA Start"},
        {MIDIMessage::Realtime{0xFB}, "Real-time FB Continue"},
        {MIDIMessage::Realtime{0xFC}, "Real-time FC Stop"},
        {MIDIMessage::Realtime{0xFE}, "Real-time FE Active Sensing"},
        {MIDIMessage::Realtime{0xFF}, "Real-time FF Reset"},
        {MIDIMessage::Realtime{0xF9}, "Real-time F9"},
        {MIDIMessage::Realtime{0xFD}, "Real-time FD"},
        {MIDIMessage::SystemCommon{0xF2, 0x01, 0x7F}, "System F2 01 7F"},
        {MIDIMessage::Other{0}, "UMP 00000000"},
        {MIDIMessage::Other{0x4090ABCD}, "UMP 4090ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message.summary(), c.text);
    }
}

// Only the seven channel voice kinds return their zero-based channel; SysEx, real-time, system
// common and raw UMP words return none.
TEST(MIDIMessage, OnlyChannelVoiceMessagesHaveAChannel) {
    struct Case {
        MIDIMessage message;
        std::optional<std::uint8_t> channel;
    };
    const Case cases[] = {
        {MIDIMessage::NoteOn{1, 60, 1}, 1},
        {MIDIMessage::NoteOff{2, 60, 0}, 2},
        {MIDIMessage::PolyPressure{3, 60, 0}, 3},
        {MIDIMessage::ControlChange{4, 1, 0}, 4},
        {MIDIMessage::ProgramChange{5, 0}, 5},
        {MIDIMessage::ChannelPressure{6, 0}, 6},
        {MIDIMessage::PitchBend{15, 8192}, 15},
        {MIDIMessage::SysEx{{0xF0, 0xF7}, false}, std::nullopt},
        {MIDIMessage::Realtime{0xF8}, std::nullopt},
        {MIDIMessage::SystemCommon{0xF3, 1, 0}, std::nullopt},
        {MIDIMessage::Other{0x20903C64}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.summary());
        EXPECT_EQ(c.message.channel(), c.channel);
    }
}

// The octave is note / 12 minus 1, so 60 is C4. There is no clamp above 127: 255 is 21 octaves and
// 3 semitones, giving D sharp 20.
TEST(NoteName, NamesPitchClassAndOctaveWithMiddleCAsC4) {
    struct Case {
        std::uint8_t note;
        std::string name;
    };
    const Case cases[] = {
        {0, "C-1"},
        {11, "B-1"},
        {12, "C0"},
        {39, "D\xE2\x99\xAF"
             "2"},
        {60, "C4"},
        {69, "A4"},
        {70, "A\xE2\x99\xAF"
             "4"},
        {127, "G9"},
        {255, "D\xE2\x99\xAF"
              "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.note});
        EXPECT_EQ(NoteName::name(c.note), c.name);
    }
}

} // namespace
} // namespace veltoria
