#pragma once

#include "kit/link/midi_message.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltoria {

/// Universal MIDI Packet sizes and the packing of System Exclusive into 7-bit SysEx packets.
namespace UMP {

/// The number of 32-bit words, 1 to 4, of the packet whose first word is `word`, by its message
/// type (the top four bits). Pure; any thread.
int wordCount(std::uint32_t word);

/// The words of the SysEx7 packets that carry one whole message on `group` (masked to 4 bits):
/// a leading 0xF0 and a trailing 0xF7 are left out, the data go six bytes per two-word packet,
/// each byte masked to 7 bits. Every message, even one without data, makes at least one packet.
/// Pure; any thread.
std::vector<std::uint32_t> sysex7Words(std::span<const std::uint8_t> bytes, std::uint8_t group);

} // namespace UMP

/// Turns received Universal MIDI Packets (MIDI 1.0 protocol) into MIDI messages, reassembling
/// System Exclusive messages separately on each of the 16 groups, up to a byte limit.
///
/// The 16 group buffers are allocated once, at construction, and never grow: a longer message is
/// cut short and marked truncated. Not thread-safe; the owner serialises its use.
class UMPDecoder {
public:
    static constexpr int groupCount = 16;

    /// A decoder keeping System Exclusive messages of at most `maxSysexBytes` bytes, 0xF0 and
    /// 0xF7 included; a value below 3 becomes 2 (every message then reads F0 F7).
    explicit UMPDecoder(int maxSysexBytes);

    int maxSysexBytes() const { return static_cast<int>(maxSysexBytes_); }

    /// How many open messages were replaced by a new start or complete packet on their group.
    long long abandonedSysex() const { return abandonedSysex_; }

    /// Decodes a run of words in packet order without allocating. Each finished System
    /// Exclusive message goes to `onSysEx(std::span<const std::uint8_t> bytes, bool truncated)`;
    /// the view is of the decoder's own buffer and valid only during that call (the callback must
    /// not decode with this decoder). Every other message goes to `onMessage(MIDIMessage&&)`.
    /// A packet cut off at the end of the run is dropped, not kept for the next call; words that
    /// decode to nothing are skipped.
    template <class OnMessage, class OnSysEx>
    void decode(std::span<const std::uint32_t> words, OnMessage&& onMessage, OnSysEx&& onSysEx);

    /// Decodes a run of words into owned messages, in packet order, as the form above does.
    std::vector<MIDIMessage> decode(std::span<const std::uint32_t> words);

    /// Takes one SysEx7 packet of `group` (masked to 4 bits); gives the message it completes,
    /// or nothing while the message is still open or when the packet is ignored.
    std::optional<MIDIMessage> sysex7(std::uint8_t group, std::uint32_t w0, std::uint32_t w1);

private:
    // Adds one SysEx7 packet to its group; true when it completed the group's message, which
    // then waits, closed with 0xF7, in the group's buffer until `takeFinished` hands it over.
    bool addSysex7(std::size_t group, std::uint32_t w0, std::uint32_t w1);
    // The finished message of a group as a view of its buffer; empties the buffer's length (the
    // bytes stay in place, so the view remains readable until the group is written again).
    std::span<const std::uint8_t> takeFinished(std::size_t group);
    void append(std::size_t group, std::uint32_t w0, std::uint32_t w1);
    void open(std::size_t group);
    void finish(std::size_t group);
    // The message of a packet of any type but SysEx7, or nothing for an unknown channel opcode.
    static std::optional<MIDIMessage> decodeWord(std::uint32_t word);

    std::size_t maxSysexBytes_;
    std::vector<std::uint8_t> storage_; // 16 buffers of maxSysexBytes_ bytes, group after group
    std::array<std::size_t, groupCount> length_{};
    std::array<bool, groupCount> active_{};
    std::array<bool, groupCount> truncated_{};
    long long abandonedSysex_ = 0;
};

template <class OnMessage, class OnSysEx>
void UMPDecoder::decode(std::span<const std::uint32_t> words, OnMessage&& onMessage,
                        OnSysEx&& onSysEx) {
    std::size_t at = 0;
    while (at < words.size()) {
        const std::uint32_t word = words[at];
        const auto size = static_cast<std::size_t>(UMP::wordCount(word));
        if (words.size() - at < size) {
            return; // a packet cut off at the end of the run
        }
        if ((word >> 28) == 0x3) {
            const std::size_t group = (word >> 24) & 0x0F;
            if (addSysex7(group, word, words[at + 1])) {
                const bool truncated = truncated_[group];
                onSysEx(takeFinished(group), truncated);
            }
        } else if (std::optional<MIDIMessage> message = decodeWord(word)) {
            onMessage(std::move(*message));
        }
        at += size;
    }
}

} // namespace veltoria
