#pragma once

#include "kit/platform/usb_watch.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace veltoria {

/// Hears USB changes from a system monitor (the udev daemon's) on the main thread's event loop,
/// so that the bus is listed again only after something on it changed.
class UsbMonitorWatch final : public QObject, public UsbWatch {
    Q_OBJECT

public:
    /// What the watch listens to: a descriptor that is readable while announcements wait, and
    /// a function that reads all that wait without blocking and says whether there were any.
    struct Monitor {
        int descriptor = -1;
        std::function<bool()> drain;
    };

    /// Watches `monitor`, which must outlive the watch. Without one (a negative descriptor) the
    /// watch is not active and never calls back. Main thread only.
    explicit UsbMonitorWatch(Monitor monitor, QObject* parent = nullptr);
    ~UsbMonitorWatch() override;

    bool active() const override { return notifier_ != nullptr; }
    void watch(std::function<void()> changed) override;

private:
    Monitor monitor_;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> changed_;
};

} // namespace veltoria
