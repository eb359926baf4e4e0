// The bytes-to-UMP encoder that stands in for the platform's packets.
//
// The same byte stream fed whole and in pieces the input chooses must give the same words. The
// words must be well-formed MIDI 1.0 packets on group 0 (a SysEx7 message never continues or ends
// without a start, nor starts while one is open), and turning them back into bytes and encoding
// those again must give the same messages (real-time bytes may move around a System Exclusive
// message's held-back data, so they are compared on their own).

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/platform/midi_bytes_to_ump.h"

#include <cstdint>
#include <span>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

std::uint8_t field(std::uint32_t word, int shift) {
    return static_cast<std::uint8_t>((word >> shift) & 0xFF);
}

bool isRealtime(std::uint32_t word) {
    return word >> 28 == 0x1 && field(word, 16) >= 0xF8;
}

// Data bytes after a system common status.
int systemDataLength(std::uint8_t status) {
    return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3 ? 1 : 0);
}

// Checks one packet and appends its bytes to `bytes`; `open` tracks the System Exclusive message.
void checkPacket(std::span<const std::uint32_t> packet, bool& open, Bytes& bytes) {
    const std::uint32_t w = packet[0];
    FUZZ_CHECK(field(w, 24) == 0x10 || field(w, 24) == 0x20 || field(w, 24) == 0x30); // group 0
    const std::uint8_t status = field(w, 16);
    if (w >> 28 == 0x1) {
        FUZZ_CHECK(status >= 0xF1 && status != 0xF4 && status != 0xF5 && status != 0xF7);
        const int n = systemDataLength(status);
        FUZZ_CHECK(field(w, 8) < (n >= 1 ? 0x80 : 1) && field(w, 0) < (n == 2 ? 0x80 : 1));
        bytes.push_back(status);
        for (int i = 0; i < n; ++i) {
            bytes.push_back(field(w, 8 - 8 * i));
        }
        return;
    }
    if (w >> 28 == 0x2) {
        FUZZ_CHECK(status >= 0x80 && status < 0xF0);
        const bool oneByte = status >= 0xC0 && status < 0xE0;
        FUZZ_CHECK(field(w, 8) < 0x80 && field(w, 0) < (oneByte ? 1 : 0x80));
        bytes.insert(bytes.end(), {status, field(w, 8)});
        if (!oneByte) {
            bytes.push_back(field(w, 0));
        }
        return;
    }
    const unsigned kind = status >> 4;
    const unsigned count = status & 0x0F;
    FUZZ_CHECK(kind <= 3 && count <= 6);
    FUZZ_CHECK(kind == 0 || kind == 1 ? !open : open);
    FUZZ_CHECK(kind == 1 || kind == 2 ? count == 6 : true);
    if (kind == 0 || kind == 1) {
        bytes.push_back(0xF0);
    }
    const std::uint8_t data[6] = {field(w, 8),          field(w, 0),         field(packet[1], 24),
                                  field(packet[1], 16), field(packet[1], 8), field(packet[1], 0)};
    for (unsigned i = 0; i < 6; ++i) {
        FUZZ_CHECK(data[i] < (i < count ? 0x80 : 1));
        if (i < count) {
            bytes.push_back(data[i]);
        }
    }
    open = kind == 1 || kind == 2;
    if (!open) {
        bytes.push_back(0xF7);
    }
}

/// The MIDI 1.0 bytes the words carry, checking each packet on the way.
Bytes checkedBytes(const Words& words) {
    Bytes bytes;
    bool open = false;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::uint32_t type = words[at] >> 28;
        FUZZ_CHECK(type >= 1 && type <= 3);
        const std::size_t n = type == 3 ? 2 : 1;
        FUZZ_CHECK(words.size() - at >= n);
        if (type < 1 || type > 3 || words.size() - at < n) {
            break;
        }
        checkPacket(std::span(words).subspan(at, n), open, bytes);
        at += n;
    }
    FUZZ_CHECK(!open); // the stream ends with F7, so nothing may stay open
    return bytes;
}

/// The words, split into the real-time ones and the rest, each in order.
std::pair<Words, Words> byKind(const Words& words) {
    std::pair<Words, Words> split;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t n = words[at] >> 28 == 0x3 ? 2 : 1;
        Words& to = isRealtime(words[at]) ? split.first : split.second;
        to.insert(to.end(), words.begin() + static_cast<std::ptrdiff_t>(at),
                  words.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, words.size())));
        at += n;
    }
    return split;
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria;
    using namespace veltoria::fuzz;
    FuzzInput in(data, size);
    std::vector<std::size_t> cuts(static_cast<std::size_t>(in.range(0, 16)));
    for (std::size_t& cut : cuts) {
        cut = in.byte();
    }
    const std::span<const std::uint8_t> rest = in.rest();
    Bytes stream(rest.begin(), rest.end());
    stream.push_back(0xF7); // end the stream so that no message stays open

    MidiBytesToUmp whole;
    const Words expected = whole.feed(stream);

    MidiBytesToUmp pieces;
    Words words;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        const std::size_t n = std::min(cut, stream.size() - at);
        pieces.feed(std::span(stream).subspan(at, n), words);
        at += n;
    }
    pieces.feed(std::span(stream).subspan(at), words);
    FUZZ_CHECK(words == expected);

    const Bytes again = checkedBytes(expected);
    MidiBytesToUmp second;
    const auto [realtime, others] = byKind(expected);
    const auto [realtimeAgain, othersAgain] = byKind(second.feed(again));
    FUZZ_CHECK(realtimeAgain == realtime);
    FUZZ_CHECK(othersAgain == others);
    return 0;
}
