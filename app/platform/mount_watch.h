#pragma once

#include "kit/base/unique_fd.h"
#include "kit/platform/volume_watch.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace veltoria {

/// Watches the kernel's table of this process's mounts and reports every mount and unmount on
/// the main thread. The kernel flags the open table as having an exceptional condition after each
/// change (and only then), which a socket notifier of the exception type hears.
class MountWatch final : public QObject, public VolumeWatch {
    Q_OBJECT

public:
    static constexpr const char* mountTable = "/proc/self/mountinfo";

    /// Opens `table`; when it can't be opened the watch stays silent. Main thread only.
    explicit MountWatch(const QString& table = QString::fromLatin1(mountTable),
                        QObject* parent = nullptr);
    ~MountWatch() override;

    /// Whether the table is open and watched.
    bool isActive() const { return notifier_ != nullptr; }

    void watch(std::function<void()> changed) override;

private:
    UniqueFd table_;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> changed_;
};

} // namespace veltoria
