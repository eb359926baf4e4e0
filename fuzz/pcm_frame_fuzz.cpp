// The microphone's PCM frames and the parser that cuts them out of the serial byte stream.
//
// A frame built from fields decodes to those fields and its length, also with bytes after it; cut
// short or with any bit flipped (outside its length field) it does not decode. The parser finds
// the same frames and keeps the same bytes however the stream is split into reads, finds a built
// frame behind noise, and after every read holds fewer than a frame's 18 bytes or the start of one
// frame still arriving, never more than the longest frame.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/serial/pcm_stream.h"
#include "tests/support/pcm_frames.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

test::PcmFrameBytes fields(FuzzInput& in) {
    test::PcmFrameBytes f;
    f.flags = in.byte();
    f.seq = in.u32();
    f.sampleRate = in.u32();
    // Now and then a long frame, up to the most samples a frame holds; its samples past the
    // input's end are zero.
    const int count = in.range(0, 7) == 0 ? in.range(0, 0xFFFF) : in.range(0, 40);
    f.samples.resize(static_cast<std::size_t>(count));
    for (std::int16_t& sample : f.samples) {
        sample = static_cast<std::int16_t>(in.u16());
    }
    return f;
}

void checkFrame(FuzzInput& in, const test::PcmFrameBytes& f, const Bytes& bytes) {
    FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(
                                   PcmStream::frameLength(static_cast<int>(f.samples.size()))));
    Bytes longer = bytes;
    const Bytes tail = in.sized(20);
    longer.insert(longer.end(), tail.begin(), tail.end());
    const std::optional<PcmStream::Decoded> decoded = PcmStream::decode(longer);
    FUZZ_CHECK(decoded && decoded->frame == f.frame() && decoded->length == bytes.size());

    const Bytes cut(bytes.begin(), bytes.end() - 1 - in.range(0, 17));
    FUZZ_CHECK(!PcmStream::decode(cut));

    // The CRC catches every single flipped bit; a flipped length reads another frame's worth.
    Bytes damaged = bytes;
    std::size_t at = static_cast<std::size_t>(in.range(0, static_cast<int>(bytes.size()) - 3));
    at += at >= 6 ? 2 : 0;
    damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1 << in.range(0, 7)));
    FUZZ_CHECK(!PcmStream::decode(damaged));
}

/// Checks what the parser may hold between reads.
void checkHeld(const PcmStream::Parser& parser) {
    const Bytes& held = parser.buffered();
    FUZZ_CHECK(held.size() < static_cast<std::size_t>(PcmStream::maxFrameLength));
    if (held.size() >= static_cast<std::size_t>(PcmStream::frameLength(0))) {
        FUZZ_CHECK(std::equal(PcmStream::magic.begin(), PcmStream::magic.end(), held.begin()));
        const int count = held[6] | (held[7] << 8);
        FUZZ_CHECK(held.size() < static_cast<std::size_t>(PcmStream::frameLength(count)));
    }
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria;
    using namespace veltoria::fuzz;
    FuzzInput in(data, size);
    std::vector<std::size_t> cuts(static_cast<std::size_t>(in.range(0, 16)));
    for (std::size_t& cut : cuts) {
        cut = in.flag() ? in.byte() : in.u16();
    }

    // Noise without the magic's first byte, a built frame, then the rest of the input as it is.
    Bytes stream;
    std::optional<PcmStream::Frame> built;
    if (in.flag()) {
        stream = in.sized(40);
        std::replace(stream.begin(), stream.end(), PcmStream::magic[0], std::uint8_t{0});
        const test::PcmFrameBytes f = fields(in);
        const Bytes bytes = f.bytes();
        checkFrame(in, f, bytes);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        built = f.frame();
    }
    const std::span<const std::uint8_t> rest = in.rest();
    stream.insert(stream.end(), rest.begin(), rest.end());

    PcmStream::Parser whole;
    const std::vector<PcmStream::Frame> expected = whole.push(stream);
    checkHeld(whole);
    FUZZ_CHECK(!built || (!expected.empty() && expected.front() == *built));

    PcmStream::Parser pieces;
    std::vector<PcmStream::Frame> found;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        const std::size_t n = std::min(cut, stream.size() - at);
        const std::vector<PcmStream::Frame> frames = pieces.push(std::span(stream).subspan(at, n));
        found.insert(found.end(), frames.begin(), frames.end());
        checkHeld(pieces);
        at += n;
    }
    const std::vector<PcmStream::Frame> last = pieces.push(std::span(stream).subspan(at));
    found.insert(found.end(), last.begin(), last.end());
    FUZZ_CHECK(found == expected);
    FUZZ_CHECK(pieces.buffered() == whole.buffered());
    return 0;
}
