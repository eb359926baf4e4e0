#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltoria::fuzz {

/// Reads a fuzzer's input as a run of small decisions, front to back. Once the input is used up
/// every read gives zero or nothing, so a target never has to check for enough bytes, and a
/// shorter input always reads as a prefix of the same decisions.
class FuzzInput {
public:
    explicit FuzzInput(std::span<const std::uint8_t> data) : data_(data) {}
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data, size) {}

    bool empty() const { return at_ >= data_.size(); }
    std::size_t remaining() const { return empty() ? 0 : data_.size() - at_; }

    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    bool flag() { return (byte() & 1) != 0; }

    /// `count` bytes as an unsigned number, least significant first (count at most 8).
    std::uint64_t bits(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= std::uint64_t{byte()} << (8 * i);
        }
        return value;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(bits(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(bits(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    /// A number from `low` to `high`, both included, from as few bytes as the span needs.
    int range(int low, int high) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
        const int bytes = span <= 0x100 ? 1 : (span <= 0x10000 ? 2 : 4);
        return static_cast<int>(low + static_cast<std::int64_t>(bits(bytes) % span));
    }

    /// At most `count` bytes, fewer when the input runs out.
    std::vector<std::uint8_t> bytes(std::size_t count) {
        const std::size_t n = count < remaining() ? count : remaining();
        std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      data_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return out;
    }

    /// A length from 0 to `maxCount` read first, then that many bytes.
    std::vector<std::uint8_t> sized(std::size_t maxCount) {
        return bytes(static_cast<std::size_t>(range(0, static_cast<int>(maxCount))));
    }

    std::string text(std::size_t maxCount) {
        const std::vector<std::uint8_t> raw = sized(maxCount);
        return std::string(raw.begin(), raw.end());
    }

    /// Everything not read yet.
    std::span<const std::uint8_t> rest() {
        const std::span<const std::uint8_t> out =
            empty() ? std::span<const std::uint8_t>() : data_.subspan(at_);
        at_ = data_.size();
        return out;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

} // namespace veltoria::fuzz
