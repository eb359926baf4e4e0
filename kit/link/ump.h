#pragma once

#include "kit/link/midi_message.h"

#include <algorithm>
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
constexpr int wordCount(std::uint32_t word) {
    // Inline: the receive path asks it for every packet.
    constexpr std::array<int, 16> sizes = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    return sizes[word >> 28];
}

/// The words of the SysEx7 packets that carry one whole message on `group` (masked to 4 bits):
/// a leading 0xF0 and a trailing 0xF7 are left out, the data go six bytes per two-word packet,
/// each byte masked to 7 bits. Every message, even one without data, makes at least one packet.
/// Pure; any thread.
std::vector<std::uint32_t> sysex7Words(std::span<const std::uint8_t> bytes, std::uint8_t group);

} // namespace UMP

/// Turns received Universal MIDI Packets (MIDI 1.0 protocol) into MIDI messages, reassembling
/// System Exclusive messages separately on each of the 16 groups, up to a byte limit.
///
/// Each group's buffer grows as its data arrive, up to the limit, and keeps its storage from one
/// message to the next: a longer message is cut short and marked truncated, and a decoder that
/// has seen its longest message no longer allocates. Not thread-safe; the owner serialises its
/// use.
class UMPDecoder {
public:
    static constexpr int groupCount = 16;

    /// A decoder keeping System Exclusive messages of at most `maxSysexBytes` bytes, 0xF0 and
    /// 0xF7 included; a value below 3 becomes 2 (every message then reads F0 F7). Allocates
    /// nothing, whatever the limit.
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
    // SysEx7 packet status, bits 20-23 of the first word.
    enum class Sysex7Status : std::uint32_t { complete = 0, start = 1, proceed = 2, end = 3 };

    // Adds one SysEx7 packet to its group; true when it completed the group's message, which
    // then waits, closed with 0xF7, in the group's buffer until `takeFinished` hands it over.
    bool addSysex7(std::size_t group, std::uint32_t w0, std::uint32_t w1);
    // The finished message of a group as a view of its buffer, which stays untouched until the
    // group's next message opens.
    std::span<const std::uint8_t> takeFinished(std::size_t group) const;
    void append(std::size_t group, std::uint32_t w0, std::uint32_t w1);
    void open(std::size_t group);
    void finish(std::size_t group);
    // Makes the group's buffer hold at least `length` bytes; false when no memory could be had.
    bool reserve(std::size_t group, std::size_t length) noexcept;
    // Adds one byte to the group's message, unless no memory could be had for it.
    void push(std::size_t group, std::uint8_t byte) noexcept;
    // The message of a packet of any type but SysEx7, or nothing for an unknown channel opcode.
    static std::optional<MIDIMessage> decodeWord(std::uint32_t word);

    std::size_t maxSysexBytes_;
    // Each group's storage, grown as its data arrive; the message is its first `length_` bytes.
    std::array<std::vector<std::uint8_t>, groupCount> buffers_;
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

// The per-packet work is inline so that the receive path decodes without a call per packet.

inline bool UMPDecoder::addSysex7(std::size_t group, std::uint32_t w0, std::uint32_t w1) {
    switch (static_cast<Sysex7Status>((w0 >> 20) & 0x0F)) {
    case Sysex7Status::complete:
        open(group);
        active_[group] = false;
        append(group, w0, w1);
        finish(group);
        return true;
    case Sysex7Status::start:
        open(group);
        append(group, w0, w1);
        return false;
    case Sysex7Status::proceed:
        // Data with no start before it belong to no message.
        if (active_[group]) {
            append(group, w0, w1);
        }
        return false;
    case Sysex7Status::end:
        if (!active_[group]) {
            return false;
        }
        active_[group] = false;
        append(group, w0, w1);
        finish(group);
        return true;
    }
    return false; // statuses 4 to 15 are not SysEx7 packets this decoder knows
}

// Starts a new message on the group; a message still open there is given up and counted.
inline void UMPDecoder::open(std::size_t group) {
    if (active_[group]) {
        ++abandonedSysex_;
    }
    active_[group] = true;
    truncated_[group] = false;
    length_[group] = 0;
    push(group, 0xF0);
}

inline bool UMPDecoder::reserve(std::size_t group, std::size_t length) noexcept {
    std::vector<std::uint8_t>& buffer = buffers_[group];
    if (buffer.size() >= length) {
        return true;
    }
    // Growing is bounded by the limit; a failure to grow cuts the message short instead of
    // letting an exception out of the receive path.
    try {
        buffer.resize(std::min(maxSysexBytes_, std::max<std::size_t>(64, 2 * length)));
    } catch (...) {
        return false;
    }
    return buffer.size() >= length;
}

inline void UMPDecoder::push(std::size_t group, std::uint8_t byte) noexcept {
    if (reserve(group, length_[group] + 1)) {
        buffers_[group][length_[group]++] = byte;
    }
}

// Appends the packet's data bytes while they fit below the limit, leaving room for the 0xF7.
inline void UMPDecoder::append(std::size_t group, std::uint32_t w0, std::uint32_t w1) {
    const std::size_t count = std::min<std::size_t>((w0 >> 16) & 0x0F, 6);
    const std::size_t length = length_[group];
    const std::size_t room = length + 1 < maxSysexBytes_ ? maxSysexBytes_ - 1 - length : 0;
    std::size_t kept = std::min(count, room);
    if (!reserve(group, length + kept)) {
        kept = 0;
    }
    if (kept < count) {
        truncated_[group] = true;
    }
    const std::uint8_t data[6] = {
        static_cast<std::uint8_t>((w0 >> 8) & 0x7F),  static_cast<std::uint8_t>(w0 & 0x7F),
        static_cast<std::uint8_t>((w1 >> 24) & 0x7F), static_cast<std::uint8_t>((w1 >> 16) & 0x7F),
        static_cast<std::uint8_t>((w1 >> 8) & 0x7F),  static_cast<std::uint8_t>(w1 & 0x7F)};
    std::copy_n(data, kept, buffers_[group].data() + length);
    length_[group] = length + kept;
}

// Closes the group's message with 0xF7, which always fits below the limit: data stop one byte
// short of it.
inline void UMPDecoder::finish(std::size_t group) {
    const std::size_t length = length_[group];
    push(group, 0xF7);
    if (length_[group] == length && length > 0) {
        buffers_[group][length - 1] = 0xF7; // memory ran out: the last byte makes way for the end
        truncated_[group] = true;
    }
}

inline std::span<const std::uint8_t> UMPDecoder::takeFinished(std::size_t group) const {
    return {buffers_[group].data(), length_[group]};
}

} // namespace veltoria
