/*
 * Builds the byte form of microphone PCM frames for stream tests. PcmFrameBytes writes the magic,
 * version, flags, sample count, sequence number, rate and samples little-endian, then a CRC over
 * all of that, and pcmStream joins several frames. `frame()` gives the decoded frame those same
 * fields should parse to.
 */
#pragma once

#include "kit/serial/pcm_stream.h"

#include <cstdint>
#include <vector>

namespace veltoria::test {

/// The bytes of one microphone PCM frame; `version` and a damaged CRC let tests build bad ones.
struct PcmFrameBytes {
    std::vector<std::int16_t> samples;
    std::uint32_t sampleRate = 16000;
    std::uint32_t seq = 0;
    std::uint8_t flags = 0;
    std::uint8_t version = 1;
    bool crcHighByteFirst = false;

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        // The reserve is only a capacity hint; assign below sets the content from the magic
        // onward.
        out.reserve(
            static_cast<std::size_t>(PcmStream::frameLength(static_cast<int>(samples.size()))));
        out.assign(PcmStream::magic.begin(), PcmStream::magic.end());
        out.push_back(version);
        out.push_back(flags);
        appendLittleEndian(out, static_cast<std::uint16_t>(samples.size()), 2);
        appendLittleEndian(out, seq, 4);
        appendLittleEndian(out, sampleRate, 4);
        for (std::int16_t sample : samples) {
            // Each sample's two's-complement bits go out low byte first, so -2 (0xFFFE) becomes FE
            // FF.
            appendLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
        }
        // The CRC covers every byte written so far, the magic included.
        const std::uint16_t crc = PcmStream::crc16(out);
        // With crcHighByteFirst the two CRC bytes swap places, so 0x1234 is written 12 34 instead
        // of 34 12 and the frame no longer checks.
        appendLittleEndian(
            out, crcHighByteFirst ? static_cast<std::uint16_t>((crc << 8) | (crc >> 8)) : crc, 2);
        return out;
    }

    PcmStream::Frame frame() const { return {flags, seq, sampleRate, samples}; }

private:
    static void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value,
                                   int length) {
        for (int i = 0; i < length; ++i) {
            out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
        }
    }
};

/// The bytes of several frames one after another.
inline std::vector<std::uint8_t> pcmStream(const std::vector<PcmFrameBytes>& frames) {
    std::vector<std::uint8_t> out;
    for (const PcmFrameBytes& frame : frames) {
        const std::vector<std::uint8_t> bytes = frame.bytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace veltoria::test
