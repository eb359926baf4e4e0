/*
 * Checks PcmStream from both ends: crc16 against fixed check values, decode on single frames built
 * by hand or by PcmFrameBytes, and Parser on streams that mix frames with noise, false or partial
 * magics, rejected frames and arbitrary chunk boundaries. PcmFrameBytes lets a test choose the
 * samples, sequence number, version, flags and CRC byte order. seqs() reduces parser output to
 * sequence numbers, so each case compares only which frames were found and in what order, while
 * buffered() shows what the parser holds back between pushes.
 */
#include "kit/serial/pcm_stream.h"
#include "tests/support/pcm_frames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::PcmFrameBytes;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Keeps only sequence numbers, in output order, so expectations can list which frames were found
// without restating their samples.
std::vector<std::uint32_t> seqs(const std::vector<PcmStream::Frame>& frames) {
    std::vector<std::uint32_t> out;
    for (const auto& frame : frames) {
        out.push_back(frame.seq);
    }
    return out;
}

// CRC-16/CCITT-FALSE starts from 0xFFFF, so the empty input yields the initial value unchanged;
// the other cases pin a single byte and all 256 byte values.
TEST(PcmCrc, MatchesTheCatalogueCheckValues) {
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);
    const struct {
        Bytes input;
        std::uint16_t crc;
    } cases[] = {
        {text("123456789"), 0x29B1}, // the catalogue's check value for CRC-16/CCITT-FALSE
        {{}, 0xFFFF},
        {text("A"), 0xB915},
        {all, 0x3FBD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(PcmStream::crc16(c.input), c.crc);
    }
}

TEST(PcmDecode, ReadsEveryFieldLittleEndian) {
    // Written by hand: flags 1, two samples, seq 0x01020304, 16 kHz, then the CRC 0x55FF.
    const Bytes bytes = {
        0x56, 0x4C, 0x50, 0x43, 0x01, 0x01, 0x02, 0x00, 0x04, 0x03, 0x02, 0x01,
        0x80, 0x3E, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x55, 0xAA}; // one byte beyond the
                                                                           // frame, ignored
    const auto decoded = PcmStream::decode(bytes);
    ASSERT_TRUE(decoded);
    // length counts only the frame: 18 fixed bytes plus two per sample gives 22, leaving the
    // trailing 23rd byte unread.
    EXPECT_EQ(decoded->length, 22u);
    EXPECT_EQ(decoded->frame.flags, 0x01);
    EXPECT_TRUE(decoded->frame.dropped());
    EXPECT_EQ(decoded->frame.seq, 0x01020304u);
    EXPECT_EQ(decoded->frame.sampleRate, 16000u);
    // The two int16 extremes check that both bytes of each sample are read low byte first and as
    // signed values.
    EXPECT_EQ(decoded->frame.samples, (std::vector<std::int16_t>{-32768, 32767}));
}

TEST(PcmDecode, AcceptsAFrameWithoutSamples) {
    const Bytes bytes = PcmFrameBytes{.samples = {}, .seq = 7}.bytes();
    // 18 bytes is the shortest frame, so decode must accept a sample count of zero.
    ASSERT_EQ(bytes.size(), 18u);
    const auto decoded = PcmStream::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->length, 18u);
    EXPECT_TRUE(decoded->frame.samples.empty());
    EXPECT_FALSE(decoded->frame.dropped());
}

TEST(PcmDecode, RejectsDamagedFrames) {
    const Bytes good = PcmFrameBytes{.samples = {1, -2, 3}}.bytes();
    Bytes badMagic = good;
    badMagic[3] = 'D';
    Bytes badCrc = good;
    badCrc.back() ^= 0x01;
    Bytes badSample = good;
    // Flips one bit in a byte the case treats as sample data; the length and magic stay valid, so
    // only the CRC check can reject it.
    badSample[17] ^= 0x40;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"seventeen bytes", Bytes(good.begin(), good.begin() + 17)},
        {"one byte of the CRC missing", Bytes(good.begin(), good.end() - 1)},
        {"wrong magic", badMagic},
        {"version 2", PcmFrameBytes{.samples = {1, -2, 3}, .version = 2}.bytes()},
        {"CRC high byte first",
         PcmFrameBytes{.samples = {1, -2, 3}, .crcHighByteFirst = true}.bytes()},
        {"damaged CRC", badCrc},
        {"damaged sample", badSample},
    };
    // The undamaged frame decodes, so each rejection below comes from its own change alone.
    ASSERT_TRUE(PcmStream::decode(good));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PcmStream::decode(c.bytes));
    }
}

// Frames whose samples hold the magic, so that a parser which looks for it inside frames or
// skips by more than one byte would go wrong.
Bytes frameHoldingMagic(std::uint32_t seq) {
    return PcmFrameBytes{.samples = {0x4C56, 0x4350, 0x0001, 0x0040}, .seq = seq}.bytes();
}

TEST(PcmParser, FindsFramesAmongNoiseAndDamage) {
    const Bytes one = PcmFrameBytes{.samples = {10, 20}, .seq = 1}.bytes();
    const Bytes two = PcmFrameBytes{.samples = {}, .seq = 2}.bytes();
    // The helper builds version 2 frames and high-byte-first CRCs as well-formed byte runs, but
    // decode rejects them, so the parser must step past each one to the next frame.
    const Bytes v2 = PcmFrameBytes{.samples = {5, 6}, .seq = 90, .version = 2}.bytes();
    const Bytes swapped =
        PcmFrameBytes{.samples = {5, 6}, .seq = 91, .crcHighByteFirst = true}.bytes();
    // A false magic whose announced length (two samples) has fully arrived but whose CRC fails.
    const Bytes falseMagic = concat({text("VLPC"), {1, 0, 2, 0}, Bytes(14, 0x33)});
    // kept is the buffered() size after the push: whole frames leave nothing behind, while noise
    // leaves its last 17 bytes, one short of the 18-byte shortest frame, whatever those bytes are.
    const struct {
        const char* name;
        Bytes stream;
        std::vector<std::uint32_t> seqs;
        std::size_t kept;
    } cases[] = {
        {"a frame alone", one, {1}, 0},
        {"a frame without samples", two, {2}, 0},
        {"two frames in order", concat({one, two}), {1, 2}, 0},
        {"noise before a frame", concat({text("garbage VL\x01"), one}), {1}, 0},
        {"seventeen bytes of noise stay", Bytes(17, 0xEE), {}, 17},
        {"noise keeps only its last seventeen bytes", Bytes(100, 0xEE), {}, 17},
        {"magic inside samples", concat({frameHoldingMagic(3), one}), {3, 1}, 0},
        {"false magic skipped by one byte", concat({falseMagic, one}), {1}, 0},
        {"version 2 skipped", concat({v2, one}), {1}, 0},
        {"CRC high byte first skipped", concat({swapped, one}), {1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcmStream::Parser parser;
        EXPECT_EQ(seqs(parser.push(c.stream)), c.seqs);
        EXPECT_EQ(parser.buffered().size(), c.kept);
    }
}

TEST(PcmParser, ReturnsFrameValuesIntact) {
    // Sample extremes, a 48 kHz rate and flags 0x81 check that every field, not just seq, comes
    // back as built.
    const PcmFrameBytes frame{
        .samples = {-32768, 0, 32767}, .sampleRate = 48000, .seq = 9, .flags = 0x81};
    PcmStream::Parser parser;
    EXPECT_EQ(parser.push(frame.bytes()), (std::vector<PcmStream::Frame>{frame.frame()}));
}

TEST(PcmParser, KeepsAnUnfinishedFrameFromItsMagicOn) {
    const Bytes frame =
        PcmFrameBytes{.samples = std::vector<std::int16_t>(100, 7), .seq = 4}.bytes();
    // Forty bytes is far short of the 218-byte frame (18 plus 100 samples of two bytes), so the
    // first push cannot complete it.
    const Bytes head(frame.begin(), frame.begin() + 40);
    PcmStream::Parser parser;
    EXPECT_TRUE(parser.push(concat({text("noise"), head})).empty());
    // The noise before the magic is dropped, and the buffer holds the partial frame from its magic
    // on.
    EXPECT_EQ(parser.buffered(), head);
    EXPECT_EQ(seqs(parser.push(Bytes(frame.begin() + 40, frame.end()))),
              (std::vector<std::uint32_t>{4}));
    EXPECT_TRUE(parser.buffered().empty());
}

TEST(PcmParser, FindsTheSameFramesWhereverTheStreamIsCut) {
    const Bytes stream =
        concat({text("xx"), frameHoldingMagic(1), PcmFrameBytes{.samples = {}, .seq = 2}.bytes(),
                text("VLP"), PcmFrameBytes{.samples = {1, 2, 3}, .seq = 3}.bytes()});
    const std::vector<std::uint32_t> all = {1, 2, 3};
    // cut runs from 0 to the full size inclusive, so an empty first push and an empty second push
    // are both covered.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        PcmStream::Parser parser;
        std::vector<std::uint32_t> found = seqs(parser.push({stream.data(), cut}));
        const auto rest = seqs(parser.push({stream.data() + cut, stream.size() - cut}));
        found.insert(found.end(), rest.begin(), rest.end());
        EXPECT_EQ(found, all);
    }
    PcmStream::Parser byteByByte;
    std::vector<std::uint32_t> found;
    for (std::uint8_t byte : stream) {
        const auto more = seqs(byteByByte.push({&byte, 1}));
        found.insert(found.end(), more.begin(), more.end());
    }
    EXPECT_EQ(found, all);
}

TEST(PcmParser, WaitsForTheLongestAnnouncedLengthThenResumes) {
    // A damaged length field announces 65,535 samples: the parser holds the bytes until that
    // many could have arrived, and only then rejects the magic and finds the frame inside.
    const Bytes good = PcmFrameBytes{.samples = {1}, .seq = 5}.bytes();
    // The damaged header announces 65,535 samples; the 8 zero bytes and the 20-byte good frame all
    // lie inside that announced length, 36 bytes in all.
    const Bytes stream = concat({text("VLPC"), {1, 0, 0xFF, 0xFF}, Bytes(8, 0), good});
    PcmStream::Parser parser;
    EXPECT_TRUE(parser.push(stream).empty());
    const std::size_t missing = PcmStream::maxFrameLength - stream.size();
    EXPECT_TRUE(parser.push(Bytes(missing - 1, 0)).empty());
    EXPECT_EQ(parser.buffered().size(), PcmStream::maxFrameLength - 1u);
    // The last byte completes the announced length; the CRC then fails, and the parser moves on
    // one byte at a time and finds the good frame within the held bytes.
    EXPECT_EQ(seqs(parser.push(Bytes(1, 0))), (std::vector<std::uint32_t>{5}));
    // What remains is trailing zeros, at most the 17 bytes that noise may keep.
    EXPECT_LT(parser.buffered().size(), 18u);
}

TEST(PcmParser, RecoversEveryFrameFromNoisyChunksWithinItsBound) {
    std::mt19937 rng(20240611);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    Bytes stream;
    std::vector<std::uint32_t> sent;
    for (std::uint32_t seq = 0; seq < 200; ++seq) {
        for (int n = pick(0, 40); n > 0; --n) {
            // Noise rich in magic bytes, so that partial and false magics are common.
            const char alphabet[] = "VLPC\x01\x00\xFF";
            stream.push_back(static_cast<std::uint8_t>(alphabet[pick(0, 6)]));
        }
        std::vector<std::int16_t> samples(static_cast<std::size_t>(pick(0, 300)));
        for (auto& s : samples) {
            s = static_cast<std::int16_t>(pick(-32768, 32767));
        }
        const Bytes frame = PcmFrameBytes{.samples = samples, .seq = seq}.bytes();
        stream.insert(stream.end(), frame.begin(), frame.end());
        sent.push_back(seq);
    }
    // A false magic near the end may announce the longest frame; enough quiet bytes after the
    // last frame let the parser reject every such magic and reach what follows it.
    stream.insert(stream.end(), PcmStream::maxFrameLength, 0);
    PcmStream::Parser parser;
    std::vector<std::uint32_t> found;
    for (std::size_t at = 0; at < stream.size();) {
        // Chunks of 1 to 700 bytes, clipped to what remains, place boundaries inside headers,
        // samples and CRCs.
        const std::size_t length = std::min<std::size_t>(pick(1, 700), stream.size() - at);
        const auto more = seqs(parser.push({stream.data() + at, length}));
        found.insert(found.end(), more.begin(), more.end());
        // The buffer stays below maxFrameLength after every push, whatever length the noise
        // announces.
        EXPECT_LT(parser.buffered().size(), static_cast<std::size_t>(PcmStream::maxFrameLength));
        at += length;
    }
    EXPECT_EQ(found, sent);
}

} // namespace
} // namespace veltoria
