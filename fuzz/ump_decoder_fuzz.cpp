// The UMP decoder with a fuzzed System Exclusive limit.
//
// Messages packed with UMP::sysex7Words on several groups, their packets interleaved and fed in
// pieces, must come out whole, in order per group, cut to the limit and marked truncated exactly
// when they were longer. Arbitrary words must decode the same whole or split at any packet
// boundary, through either entry point, and every message must keep within the limit.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/link/midi_message.h"
#include "kit/link/ump.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <variant>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Words = std::vector<std::uint32_t>;

int readLimit(FuzzInput& in) {
    // Mostly limits around the ones in use; sometimes anything at all.
    return in.flag() ? in.i32() : in.range(-4, 300);
}

void checkMessage(const MIDIMessage& message, int limit) {
    FUZZ_CHECK(!message.summary().empty());
    FUZZ_CHECK(!message.channel() || *message.channel() < 16);
    if (const auto* bend = std::get_if<MIDIMessage::PitchBend>(&message.value)) {
        FUZZ_CHECK(bend->value < 16384);
    }
    const auto* sysex = std::get_if<MIDIMessage::SysEx>(&message.value);
    if (!sysex) {
        return;
    }
    const std::vector<std::uint8_t>& b = sysex->bytes;
    FUZZ_CHECK(b.size() >= 2 && b.size() <= static_cast<std::size_t>(limit));
    FUZZ_CHECK(b.front() == 0xF0 && b.back() == 0xF7);
    FUZZ_CHECK(std::all_of(b.begin() + 1, b.end() - 1, [](std::uint8_t v) { return v < 0x80; }));
    FUZZ_CHECK(!sysex->truncated || b.size() == static_cast<std::size_t>(limit));
}

/// Splits `words` at packet boundaries chosen by `in`; a packet cut off at the end stays last.
std::vector<std::span<const std::uint32_t>> pieces(const Words& words, FuzzInput& in) {
    std::vector<std::span<const std::uint32_t>> out;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < words.size()) {
        at += static_cast<std::size_t>(UMP::wordCount(words[at]));
        if (at < words.size() && in.flag()) {
            out.emplace_back(words.data() + start, at - start);
            start = at;
        }
    }
    out.emplace_back(words.data() + start, words.size() - start);
    return out;
}

std::vector<MIDIMessage> decodeInPieces(int limit, const Words& words, FuzzInput& in) {
    UMPDecoder decoder(limit);
    std::vector<MIDIMessage> out;
    for (std::span<const std::uint32_t> piece : pieces(words, in)) {
        const std::vector<MIDIMessage> messages = decoder.decode(piece);
        out.insert(out.end(), messages.begin(), messages.end());
    }
    return out;
}

// The same words, one packet at a time, SysEx7 packets through sysex7().
std::vector<MIDIMessage> decodeByPacket(int limit, const Words& words) {
    UMPDecoder decoder(limit);
    std::vector<MIDIMessage> out;
    std::size_t at = 0;
    while (at < words.size()) {
        const auto n = static_cast<std::size_t>(UMP::wordCount(words[at]));
        if (words.size() - at < n) {
            break;
        }
        if (words[at] >> 28 == 0x3) {
            const auto group = static_cast<std::uint8_t>((words[at] >> 24) & 0x0F);
            if (auto message = decoder.sysex7(group, words[at], words[at + 1])) {
                out.push_back(std::move(*message));
            }
        } else {
            const auto messages = decoder.decode(std::span(words).subspan(at, n));
            out.insert(out.end(), messages.begin(), messages.end());
        }
        at += n;
    }
    return out;
}

void arbitraryWords(int limit, FuzzInput& in) {
    Words words(in.range(0, 64));
    for (std::uint32_t& w : words) {
        w = in.u32();
    }
    UMPDecoder whole(limit);
    const std::vector<MIDIMessage> expected = whole.decode(words);
    for (const MIDIMessage& m : expected) {
        checkMessage(m, whole.maxSysexBytes());
    }
    FUZZ_CHECK(decodeInPieces(limit, words, in) == expected);
    FUZZ_CHECK(decodeByPacket(limit, words) == expected);
}

/// One message sent on a group, and what the decoder must make of it.
struct Sent {
    std::uint8_t group = 0;
    Words packets;
    std::vector<std::uint8_t> bytes; // F0, the data masked to 7 bits and cut to the limit, F7
    bool truncated = false;
};

Sent send(std::uint8_t group, const std::vector<std::uint8_t>& message, std::size_t limit) {
    Sent s;
    s.group = group;
    s.packets = UMP::sysex7Words(message, group);
    std::span<const std::uint8_t> data(message);
    if (!data.empty() && data.front() == 0xF0) {
        data = data.subspan(1);
    }
    if (!data.empty() && data.back() == 0xF7) {
        data = data.first(data.size() - 1);
    }
    s.truncated = data.size() > limit - 2;
    s.bytes.push_back(0xF0);
    for (std::size_t i = 0; i < data.size() && i < limit - 2; ++i) {
        s.bytes.push_back(data[i] & 0x7F);
    }
    s.bytes.push_back(0xF7);
    return s;
}

void packedMessages(int limit, FuzzInput& in) {
    UMPDecoder decoder(limit);
    const auto max = static_cast<std::size_t>(decoder.maxSysexBytes());
    std::array<std::deque<Sent>, UMPDecoder::groupCount> outgoing;
    for (int n = in.range(0, 8); n > 0; --n) {
        const auto group = static_cast<std::uint8_t>(in.range(0, 3) * 5); // groups 0, 5, 10, 15
        outgoing[group].push_back(send(group, in.sized(80), max));
    }
    // Interleave the groups' packets in an order the input picks; a message finishes with its
    // last packet, which fixes the order the decoder must give them in.
    Words words;
    std::vector<Sent> finished;
    std::array<std::size_t, UMPDecoder::groupCount> taken{};
    for (;;) {
        std::vector<std::size_t> open;
        for (std::size_t g = 0; g < outgoing.size(); ++g) {
            if (!outgoing[g].empty()) {
                open.push_back(g);
            }
        }
        if (open.empty()) {
            break;
        }
        const std::size_t g = open[static_cast<std::size_t>(in.range(0, 15)) % open.size()];
        const Sent& message = outgoing[g].front();
        words.push_back(message.packets[taken[g]]);
        words.push_back(message.packets[taken[g] + 1]);
        taken[g] += 2;
        if (taken[g] == message.packets.size()) {
            finished.push_back(message);
            outgoing[g].pop_front();
            taken[g] = 0;
        }
    }
    std::vector<Sent> decoded;
    for (std::span<const std::uint32_t> piece : pieces(words, in)) {
        decoder.decode(
            piece, [](MIDIMessage&&) { FUZZ_CHECK(false); },
            [&](std::span<const std::uint8_t> bytes, bool truncated) {
                decoded.push_back({0, {}, {bytes.begin(), bytes.end()}, truncated});
            });
    }
    FUZZ_CHECK(decoded.size() == finished.size());
    for (std::size_t i = 0; i < decoded.size() && i < finished.size(); ++i) {
        FUZZ_CHECK(decoded[i].bytes == finished[i].bytes);
        FUZZ_CHECK(decoded[i].truncated == finished[i].truncated);
    }
    FUZZ_CHECK(decoder.abandonedSysex() == 0);
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    FuzzInput in(data, size);
    const int limit = readLimit(in);
    if (in.flag()) {
        packedMessages(limit, in);
    } else {
        arbitraryWords(limit, in);
    }
    return 0;
}
