#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The fields of a bootloader drive's "INFO_UF2.TXT" and the judgement whether the board is one
/// the application's firmware may be written to.
class BootloaderInfo {
public:
    BootloaderInfo() = default;

    /// Parses the file's text: "key: value" lines, and a "UF2 Bootloader …" line kept under
    /// "Bootloader". Lines of any other form are ignored; never fails.
    explicit BootloaderInfo(std::string_view text);

    std::map<std::string, std::string> fields;

    std::optional<std::string> bootloader() const { return field("Bootloader"); }
    std::optional<std::string> model() const { return field("Model"); }
    std::optional<std::string> softDevice() const { return field("SoftDevice"); }
    std::optional<std::string> boardID() const { return field("Board-ID"); }

    /// Whether Board-ID or Model names an nRF52840, in any letter case.
    bool isNRF52840() const;
    /// Whether the SoftDevice is S140 7.3.0, for which the application window is right.
    bool softDeviceOK() const;
    /// What makes the drive unacceptable, in a fixed order; empty when it is acceptable.
    std::vector<std::string> problems() const;

    bool operator==(const BootloaderInfo&) const = default;

private:
    std::optional<std::string> field(const std::string& key) const;
};

} // namespace veltoria
