#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltoria {

/// The user's small settings: a key/value store that survives restarts. Kit code sees only
/// this; the application backs it with QSettings. A write is read back at once; one that cannot be
/// stored keeps its value for the run and is reported once, to the handler set for it.
class SettingsStore {
public:
    /// Takes a sentence saying why the settings could not be stored.
    using WriteFailureHandler = std::function<void(const std::string&)>;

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

    /// Who hears of writes that fail: once when a write fails after the ones before it were
    /// stored (or as the first), not again for the failing writes that follow, and once more
    /// only after a write was stored again. Called on the main thread, when the store finds that
    /// the write failed: in the write, or where it stores writes a moment later, then.
    void setWriteFailureHandler(WriteFailureHandler handler) { onFailure_ = std::move(handler); }

protected:
    /// What an implementation calls after each write, or after each batch of writes it stores
    /// together: nothing when it was stored, else why not.
    void wrote(const std::optional<std::string>& failure) {
        if (!failure) {
            failing_ = false;
        } else if (!failing_ && onFailure_) {
            failing_ = true; // said once; the handler may write again
            onFailure_(*failure);
        }
    }

private:
    WriteFailureHandler onFailure_;
    // A failure was reported and no write was stored since.
    bool failing_ = false;
};

} // namespace veltoria
