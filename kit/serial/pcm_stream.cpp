/*
 * Decodes the board's PCM frames. decode checks length, magic, version and a CRC over every byte
 * before the final two, then reads the little-endian header fields and samples. Parser::push
 * appends each read to its buffer, jumps to candidate starts with memchr, hands each one to
 * decode, and erases the consumed bytes once at the end. crc16 handles one byte per step using a
 * table built at compile time.
 */
#include "kit/serial/pcm_stream.h"

#include <algorithm>
#include <cstring>

namespace veltoria::PcmStream {
namespace {

// frameLength(0) is 18 bytes, a header and CRC with no samples, so no start with fewer bytes after
// it can hold a frame.
constexpr std::size_t shortestFrame = frameLength(0);

// Each entry is its byte placed in the high half and then put through eight MSB-first
// shift-and-XOR steps, so crc16 can handle a whole byte with one lookup.
constexpr std::array<std::uint16_t, 256> makeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crcTable = makeCrcTable();

// Little-endian: p[0] is the low byte, so the bytes 0x34, 0x12 give 0x1234.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool startsWithMagic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace

std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        // The top byte of the running CRC, XORed with the input byte, selects the table entry,
        // which matches the unreflected bit order used by the table.
        crc = static_cast<std::uint16_t>((crc << 8) ^ crcTable[((crc >> 8) ^ byte) & 0xFF]);
    }
    return crc;
}

std::optional<Decoded> decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < shortestFrame || !startsWithMagic(bytes) || bytes[4] != version) {
        return std::nullopt;
    }
    // For example, a count of 160 gives a length of 16 + 320 + 2 = 338, with the CRC at bytes 336
    // and 337; the largest count, 0xFFFF, still fits within maxFrameLength.
    const int count = u16(&bytes[6]);
    const auto length = static_cast<std::size_t>(frameLength(count));
    if (bytes.size() < length) {
        return std::nullopt;
    }
    const std::size_t crcAt = length - 2;
    // The CRC covers the header and the samples, not its own two bytes.
    if (crc16(bytes.first(crcAt)) != u16(&bytes[crcAt])) {
        return std::nullopt;
    }
    Decoded decoded;
    decoded.length = length;
    Frame& frame = decoded.frame;
    frame.flags = bytes[5];
    frame.seq = u32(&bytes[8]);
    frame.sampleRate = u32(&bytes[12]);
    frame.samples.resize(static_cast<std::size_t>(count));
    const std::uint8_t* sample = &bytes[headerLength];
    for (std::int16_t& value : frame.samples) {
        // The cast reads the unsigned word as two's complement, so 0xFFFF becomes -1.
        value = static_cast<std::int16_t>(u16(sample));
        sample += 2;
    }
    return decoded;
}

std::vector<Frame> Parser::push(std::span<const std::uint8_t> bytes) {
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    std::vector<Frame> frames;
    const std::size_t size = buf_.size();
    std::size_t i = 0;
    while (i + shortestFrame <= size) {
        // Skip straight to the next byte that can begin a magic; when there is none, every start
        // with room for a frame has been passed and the last 17 bytes stay.
        const void* hit = std::memchr(&buf_[i], magic[0], size - shortestFrame + 1 - i);
        if (hit == nullptr) {
            i = size - shortestFrame + 1;
            break;
        }
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf_.data());
        const std::span<const std::uint8_t> rest(&buf_[i], size - i);
        if (!startsWithMagic(rest)) {
            ++i;
            continue;
        }
        if (auto decoded = decode(rest)) {
            frames.push_back(std::move(decoded->frame));
            i += decoded->length;
            continue;
        }
        // Reaching this point means the magic matched and at least 18 bytes remain, so the count
        // at bytes 6 and 7 can be read; a frame that is not fully there stops the scan and keeps
        // its bytes for the next push.
        if (rest.size() < static_cast<std::size_t>(frameLength(u16(&rest[6])))) {
            break; // the rest of this frame may still be arriving
        }
        ++i; // complete but bad: a wrong version, a damaged CRC, or a magic inside samples
    }
    // One erase per push, however many frames it held.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(i));
    return frames;
}

} // namespace veltoria::PcmStream
