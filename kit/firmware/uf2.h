#pragma once

#include "kit/base/expected.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The UF2 file format, the nRF52840 board's flash layout, and the checks that make a UF2 file a
/// safe application-only image for the board: only the application window may be written, never
/// the SoftDevice, the settings storage or the bootloader.
namespace UF2 {

inline constexpr std::uint32_t magic0 = 0x0A324655;
inline constexpr std::uint32_t magic1 = 0x9E5D5157;
inline constexpr std::uint32_t magicEnd = 0x0AB16F30;
inline constexpr std::uint32_t flagNotMainFlash = 0x00000001;
inline constexpr std::uint32_t flagFamily = 0x00002000;
inline constexpr std::uint32_t familyNRF52840 = 0xADA52840;
inline constexpr std::uint32_t familyBootloader = 0xD663823C;
/// First byte of the application window, directly after the S140 7.3.0 SoftDevice.
inline constexpr std::uint32_t appStart = 0x00027000;
/// End (exclusive) of the application window; settings storage and the bootloader lie above.
inline constexpr std::uint32_t appEnd = 0x000EC000;
/// The top 8 KiB of the window, which the board's bootloader keeps for the application's data:
/// it drops every block written there, so an image must not carry any.
inline constexpr std::uint32_t reservedStart = 0x000EA000;
inline constexpr std::uint32_t ramStart = 0x20000000;
inline constexpr std::uint32_t ramEnd = 0x20040000;
inline constexpr std::string_view expectedSoftDevice = "S140 7.3.0";
inline constexpr std::size_t maxFileSize = 0x200000;
/// The flash page the board's bootloader programs: every block must hold exactly one.
inline constexpr std::uint32_t pageSize = 256;
inline constexpr std::size_t blockSize = 512;
inline constexpr std::uint32_t maxPayload = 476;

/// What a valid image holds.
struct Summary {
    std::int64_t blocks = 0;       ///< every block of the file
    std::uint32_t start = 0;       ///< lowest address written
    std::uint32_t end = 0;         ///< highest end address written (exclusive)
    std::int64_t payloadBytes = 0; ///< sum of the payload sizes of all blocks
    std::string sha256;            ///< digest of the whole file, lower-case hexadecimal

    bool operator==(const Summary&) const = default;
};

/// Why a file is not a safe application image, with the text the user sees.
class Failure {
public:
    enum class Case {
        magic,
        payload,
        untyped,
        family,
        outsideApp,
        badVector,
        size,
        numbering,
        bootloaderImage,
        noMainFlash,
        noVectorTable,
        tooLarge,
        notMainFlash,
        partialPage,
        reserved,
    };

    static Failure magic(std::int64_t offset) { return {Case::magic, offset}; }
    static Failure payload(std::int64_t block) { return {Case::payload, block}; }
    static Failure untyped(std::int64_t block) { return {Case::untyped, block}; }
    static Failure family(std::int64_t block, std::uint32_t id) {
        return {Case::family, block, id};
    }
    static Failure outsideApp(std::uint32_t start, std::uint32_t end) {
        return {Case::outsideApp, 0, start, end};
    }
    static Failure badVector(std::string text) {
        return {Case::badVector, 0, 0, 0, std::move(text)};
    }
    static Failure size() { return {Case::size}; }
    static Failure numbering() { return {Case::numbering}; }
    static Failure bootloaderImage() { return {Case::bootloaderImage}; }
    static Failure noMainFlash() { return {Case::noMainFlash}; }
    static Failure noVectorTable() { return {Case::noVectorTable}; }
    static Failure tooLarge() { return {Case::tooLarge}; }
    /// A block the board's bootloader would skip without counting it, so the update never ends.
    static Failure notMainFlash(std::int64_t block) { return {Case::notMainFlash, block}; }
    /// A block that is not one whole page at a page boundary; skipped like `notMainFlash`.
    static Failure partialPage(std::int64_t block) { return {Case::partialPage, block}; }
    /// Data in the area the board's bootloader keeps for the application and never writes.
    static Failure reserved(std::uint32_t start, std::uint32_t end) {
        return {Case::reserved, 0, start, end};
    }

    Case kind() const { return case_; }
    /// The user-facing text.
    std::string errorDescription() const;

    bool operator==(const Failure&) const = default;

private:
    Failure(Case kind, std::int64_t number = 0, std::uint32_t first = 0, std::uint32_t second = 0,
            std::string text = {})
        : case_(kind), number_(number), first_(first), second_(second), text_(std::move(text)) {}

    Case case_;
    std::int64_t number_;
    std::uint32_t first_;
    std::uint32_t second_;
    std::string text_;
};

/// The little-endian word at `offset`; the caller keeps `offset + 4` inside `bytes`.
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t offset);

/// Whether the block at `offset` carries the three magic numbers; the caller keeps the whole
/// block inside `bytes`.
bool hasMagics(std::span<const std::uint8_t> bytes, std::size_t offset);

/// Checks a whole UF2 file as an application-only image for the board and summarises it; the
/// first rule it breaks is the failure. Never reads past the file, and looks at its length
/// before anything else. Pure; any thread.
Expected<Summary, Failure> validate(std::span<const std::uint8_t> file);

/// Flash pages by start address, each `pageSize` bytes; unwritten bytes read 0xFF.
using PageMap = std::map<std::uint32_t, std::array<std::uint8_t, pageSize>>;

/// The application-only image rebuilt from a dump of the whole flash ("CURRENT.UF2"): the pages
/// of the application window below the reserved area that hold anything but erased flash, so
/// that the result passes `validate` when the dump held a valid application. Fails when the dump
/// is not a UF2 file or nothing is left. Pure; any thread.
Expected<std::vector<std::uint8_t>, Failure> applicationOnly(std::span<const std::uint8_t> dump);

/// The UF2 image of `pages`, one block per page in address order; empty for no pages. Pure.
std::vector<std::uint8_t> build(const PageMap& pages);

} // namespace UF2
} // namespace veltoria
