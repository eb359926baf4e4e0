#pragma once

#include "kit/platform/settings_store.h"

#include <QSettings>
#include <QVariant>

#include <memory>

namespace veltoria {

/// The user's settings in QSettings (on Linux an INI file under ~/.config). Values written as
/// Booleans come back from the file as the texts "true" and "false"; both forms read as Booleans,
/// anything else does not. Every write goes to the file at once; the first that cannot reach it
/// is reported to the write failure handler. QSettings keeps its first error for its whole life,
/// so no later write counts as stored again, and the report is made once per run; later writes
/// still try the file, and what the run kept reaches it once it can be written.
class QtSettingsStore final : public SettingsStore {
public:
    /// The application's own settings file.
    QtSettingsStore();
    /// A given settings object, for tests.
    explicit QtSettingsStore(std::unique_ptr<QSettings> settings);

    std::optional<bool> boolValue(const std::string& key) const override;
    std::optional<std::string> stringValue(const std::string& key) const override;
    std::optional<std::vector<std::uint8_t>> dataValue(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setData(const std::string& key, const std::vector<std::uint8_t>& value) override;

private:
    void store(const std::string& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
};

} // namespace veltoria
