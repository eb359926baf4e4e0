#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The user's small settings: a key/value store that survives restarts. Kit code sees only
/// this; the application backs it with QSettings.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The Boolean stored under `key`; nothing when the key is absent or holds anything but a
    /// Boolean. Main thread.
    virtual std::optional<bool> boolValue(const std::string& key) const = 0;
    /// The text stored under `key`; nothing when absent or not text.
    virtual std::optional<std::string> stringValue(const std::string& key) const = 0;
    /// The bytes stored under `key`; nothing when absent or not bytes.
    virtual std::optional<std::vector<std::uint8_t>> dataValue(const std::string& key) const = 0;

    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setData(const std::string& key, const std::vector<std::uint8_t>& value) = 0;

    /// A Boolean setting that reads as `fallback` when absent or not a Boolean.
    bool boolOr(const std::string& key, bool fallback) const {
        return boolValue(key).value_or(fallback);
    }
};

} // namespace veltoria
