#pragma once

#include "kit/firmware/bundled_firmware.h"
#include "kit/firmware/uf2.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veltoria::test {

using Bytes = std::vector<std::uint8_t>;

/// The header and payload of one UF2 block, written out by `uf2Block`.
struct UF2Block {
    std::uint32_t flags = UF2::flagFamily;
    std::uint32_t target = UF2::appStart;
    std::uint32_t payloadSize = UF2::pageSize;
    std::uint32_t number = 0;
    std::uint32_t count = 1;
    std::uint32_t family = UF2::familyNRF52840;
    Bytes data; ///< the first bytes of the data area; the rest stays zero
};

/// One 512-byte block with the three magics.
Bytes uf2Block(const UF2Block& block);

/// The blocks one after the other.
Bytes uf2File(const std::vector<UF2Block>& blocks);

/// The little-endian word at `offset` of `bytes` set to `value`.
void setWord(Bytes& bytes, std::size_t offset, std::uint32_t value);

/// Application code of `pages` whole pages: a vector table (stack pointer at the top of RAM,
/// reset handler at 0x000270F1) followed by a byte pattern that is never erased flash.
Bytes applicationCode(std::size_t pages);

/// A valid application-only image of `code`, one page per block from 0x00027000.
Bytes applicationImage(const Bytes& code);

/// The family id the board's bootloader gives the blocks of its flash dump.
inline constexpr std::uint32_t boardFamily = 0x28860045;
/// The range the board's flash dump covers: the SoftDevice and application, no settings, no
/// bootloader.
inline constexpr std::uint32_t dumpStart = 0x00001000;
inline constexpr std::uint32_t dumpEnd = 0x000EA000;

/// A "CURRENT.UF2" as the board's bootloader offers it: one 256-byte block per page from
/// `dumpStart` to `dumpEnd`, family `boardFamily`; the SoftDevice filled with a pattern,
/// `application` at 0x00027000 and erased flash (0xFF) after it.
Bytes flashDump(const Bytes& application);

/// An "INFO_UF2.TXT" as a Sense board's bootloader writes it.
std::string xiaoInfoText();

/// The files of a carried firmware: "firmware.json" naming "veltoria.uf2" at `version`, with
/// the image's digest, and the image itself. Other names read as absent.
BundledFirmware::FileReader carriedFirmware(const Bytes& image, const std::string& version);

/// The same files written into `folder` on disk, which is made when missing.
void writeFirmwareFolder(const std::filesystem::path& folder, const Bytes& image,
                         const std::string& version);

/// A folder laid out like the board's bootloader drive.
void makeBootloaderDrive(const std::filesystem::path& root, const std::string& info,
                         const Bytes& current);

} // namespace veltoria::test
