#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace veltoria {

/// Turns a MIDI 1.0 byte stream, which may arrive in pieces of any size, into Universal MIDI
/// Packets of the MIDI 1.0 protocol on group 0: channel voice messages become one type-2 word,
/// system common and real-time messages one type-1 word, System Exclusive two-word SysEx7
/// packets. Keeps at most one partial message, so its memory is bounded.
class MidiBytesToUmp {
public:
    /// Appends to `words` the packets that `bytes` complete. Bytes that form no message (data
    /// without a status, undefined F4/F5, a stray F7) are dropped; it never fails. A System
    /// Exclusive message keeps up to 6 data bytes back until the next byte shows whether they
    /// end it. Any single thread may call it.
    void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& words);

    /// The same, returning the words.
    std::vector<std::uint32_t> feed(std::span<const std::uint8_t> bytes);

private:
    void byte(std::uint8_t value, std::vector<std::uint32_t>& words);
    void status(std::uint8_t value, std::vector<std::uint32_t>& words);
    void data(std::uint8_t value, std::vector<std::uint32_t>& words);
    void sysexData(std::uint8_t value, std::vector<std::uint32_t>& words);
    void emitSysex(unsigned packetStatus, std::vector<std::uint32_t>& words);
    void closeSysex(std::vector<std::uint32_t>& words);

    // The status of the message being collected: a channel status (kept afterwards as running
    // status) or F1/F2/F3; 0 when data bytes have nothing to belong to.
    std::uint8_t status_ = 0;
    std::uint8_t needed_ = 0;
    std::uint8_t count_ = 0;
    std::array<std::uint8_t, 2> data_{};

    bool inSysex_ = false;
    bool sysexStarted_ = false; // a start packet went out, so the next packet continues or ends
    std::array<std::uint8_t, 6> held_{};
    std::size_t heldCount_ = 0;
};

} // namespace veltoria
