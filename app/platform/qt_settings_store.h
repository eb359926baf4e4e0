#pragma once

#include "kit/platform/scheduler.h"
#include "kit/platform/settings_store.h"

#include <QSettings>
#include <QVariant>

#include <memory>

class QObject;

namespace veltoria {

/// The user's settings in QSettings (on Linux an INI file under ~/.config). Values written as
/// Booleans come back from the file as the texts "true" and "false"; both forms read as Booleans,
/// anything else does not. A write is read back at once, and reaches the file `syncDelay` seconds
/// after the first write that waits for it, when the application quits, or when the store goes,
/// so that a slider dragged across its range rewrites the file a few times rather than at every
/// step. The first sync that cannot reach the file is reported to the write failure handler.
/// QSettings keeps its first error for its whole life, so no later sync counts as stored again,
/// and the report is made once per run; later syncs still try the file, and what the run kept
/// reaches it once it can be written.
class QtSettingsStore final : public SettingsStore {
public:
    /// Least seconds between two writes of the file.
    static constexpr double syncDelay = 0.5;

    /// The application's own settings file, synced by work posted to `scheduler`, which must
    /// outlive the store and run its work on the main thread. Main thread only.
    explicit QtSettingsStore(Scheduler& scheduler);
    /// A given settings object, for tests.
    QtSettingsStore(std::unique_ptr<QSettings> settings, Scheduler& scheduler);
    /// Writes what is still waiting to the file.
    ~QtSettingsStore() override;
    QtSettingsStore(const QtSettingsStore&) = delete;
    QtSettingsStore& operator=(const QtSettingsStore&) = delete;

    std::optional<bool> boolValue(const std::string& key) const override;
    std::optional<std::string> stringValue(const std::string& key) const override;
    std::optional<std::vector<std::uint8_t>> dataValue(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setData(const std::string& key, const std::vector<std::uint8_t>& value) override;

    /// Writes the waiting changes to the file now, and reports a failure as any sync does;
    /// nothing happens when none wait. Main thread only.
    void sync();

private:
    void store(const std::string& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
    Scheduler& scheduler_;
    // Keeps QSettings from writing the file at the event loop's next turn by itself, and ends
    // the connection to the application's quit with the store.
    std::unique_ptr<QObject> heldUpdates_;
    // A write waits for the file; a sync is posted.
    bool waiting_ = false;
    bool posted_ = false;
    // Expires with the store, so that a sync posted before it went does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace veltoria
