#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace veltoria {

/// SHA-256 (FIPS 180-4) of whole messages held in memory: the digest that identifies firmware
/// images. An integrity check only; nothing here signs or verifies.
namespace SHA256 {

using Digest = std::array<std::uint8_t, 32>;

/// The 32-byte digest of `bytes`. Pure; any thread.
Digest digest(std::span<const std::uint8_t> bytes);

/// The digest of `bytes` as 64 lower-case hexadecimal digits. Pure; any thread.
std::string hex(std::span<const std::uint8_t> bytes);

} // namespace SHA256
} // namespace veltoria
