#pragma once

#include "kit/link/firmware_version.h"

#include <optional>

namespace veltoria {

/// How the firmware an instrument runs stands against the firmware the application carries.
class FirmwareStatus {
public:
    enum class Case { updateAvailable, newerThanApp, current, noBundledFirmware };

    static FirmwareStatus updateAvailable(FirmwareVersion installed, FirmwareVersion bundled) {
        return {Case::updateAvailable, installed, bundled};
    }
    static FirmwareStatus newerThanApp(FirmwareVersion installed, FirmwareVersion bundled) {
        return {Case::newerThanApp, installed, bundled};
    }
    static FirmwareStatus current() { return {Case::current, {}, {}}; }
    static FirmwareStatus noBundledFirmware() { return {Case::noBundledFirmware, {}, {}}; }

    /// Compares major, then minor, then patch; no carried version gives `noBundledFirmware`.
    /// Pure.
    static FirmwareStatus compare(const FirmwareVersion& installed,
                                  const std::optional<FirmwareVersion>& bundled);

    Case kind() const { return case_; }
    /// The versions compared, for `updateAvailable` and `newerThanApp`.
    const FirmwareVersion& installed() const { return installed_; }
    const FirmwareVersion& bundled() const { return bundled_; }

    bool operator==(const FirmwareStatus&) const = default;

private:
    FirmwareStatus(Case kind, FirmwareVersion installed, FirmwareVersion bundled)
        : case_(kind), installed_(installed), bundled_(bundled) {}

    Case case_;
    FirmwareVersion installed_;
    FirmwareVersion bundled_;
};

} // namespace veltoria
