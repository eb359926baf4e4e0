#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The board's microphone stream: binary frames of a 16-byte little-endian header, signed 16-bit
/// mono samples and a CRC-16/CCITT-FALSE, as they arrive on its USB serial port.
namespace veltoria::PcmStream {

inline constexpr std::array<std::uint8_t, 4> magic = {0x56, 0x4C, 0x50, 0x43}; // "VLPC"
inline constexpr std::uint8_t version = 1;
inline constexpr int headerLength = 16;
/// The header flag with which the board reports that it dropped samples.
inline constexpr std::uint8_t flagDropped = 0x01;
/// The longest frame: 65,535 samples.
inline constexpr int maxFrameLength = 18 + 2 * 0xFFFF;

/// One decoded frame.
struct Frame {
    std::uint8_t flags = 0; ///< bits other than `flagDropped` are carried, not interpreted
    std::uint32_t seq = 0;
    std::uint32_t sampleRate = 0; ///< Hz as the board states it; 0 is possible
    std::vector<std::int16_t> samples;

    bool dropped() const { return (flags & flagDropped) != 0; }
    bool operator==(const Frame&) const = default;
};

/// A frame with the number of bytes it took in the stream.
struct Decoded {
    Frame frame;
    std::size_t length = 0;
};

/// The length in bytes of a frame holding `samples` samples: 18 + 2 × samples.
constexpr int frameLength(int samples) {
    return headerLength + 2 * samples + 2;
}

/// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR) of
/// `bytes`; 0xFFFF for no bytes.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

/// The frame that starts at the first byte of `bytes`, or nothing when the bytes are too short,
/// the magic or version is wrong or the CRC does not match. Bytes after the frame are ignored.
std::optional<Decoded> decode(std::span<const std::uint8_t> bytes);

/// Cuts a raw byte stream into valid frames, skipping misaligned or damaged bytes one at a time
/// until a magic lines up and completing frames that were cut off by the end of a read.
/// Owned by one reader and used from one thread.
class Parser {
public:
    /// Appends `bytes` to what is held and returns the complete, valid frames now found, in
    /// stream order. Afterwards fewer than 18 bytes are held, or the beginning of one frame whose
    /// magic matched and whose announced length has not fully arrived: never more than
    /// `maxFrameLength - 1`. Never fails: rejected bytes are dropped without a report.
    std::vector<Frame> push(std::span<const std::uint8_t> bytes);

    /// The bytes received and not yet consumed.
    const std::vector<std::uint8_t>& buffered() const { return buf_; }

private:
    std::vector<std::uint8_t> buf_;
};

} // namespace veltoria::PcmStream
