#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace veltoria {

/// Remembers the last USB signature and the instrument's last boot id, so a new board or a
/// restarted instrument can be told from a rescan or a repeated hello.
///
/// A plain value for the main thread.
struct DeviceChangeDetector {
    std::optional<std::vector<std::uint64_t>> usbSignature; ///< none before the first scan
    std::optional<int> bootID;                              ///< none before the first hello

    /// Whether `signature` differs from the remembered one, element by element and in order;
    /// the first scan only records and reports no change. Remembers `signature` in every case.
    bool usbChanged(std::vector<std::uint64_t> signature);

    /// Whether a boot id was remembered and `newBootID` differs from it, meaning the instrument
    /// restarted. Remembers `newBootID` in every case.
    bool helloChanged(int newBootID);

    /// Forgets the boot id, so the next hello is not taken for a restart.
    void forgetBoot() { bootID.reset(); }

    bool operator==(const DeviceChangeDetector&) const = default;
};

} // namespace veltoria
