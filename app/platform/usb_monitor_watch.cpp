#include "app/platform/usb_monitor_watch.h"

#include <QSocketNotifier>

namespace veltoria {

UsbMonitorWatch::UsbMonitorWatch(Monitor monitor, QObject* parent)
    : QObject(parent), monitor_(std::move(monitor)) {
    if (monitor_.descriptor < 0 || !monitor_.drain) {
        return;
    }
    notifier_ = new QSocketNotifier(monitor_.descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // A plug-in comes as a burst (the device, its interfaces, its serial ports): each
        // wake-up reads all that waits and reports once.
        if (monitor_.drain() && changed_) {
            changed_();
        }
    });
}

UsbMonitorWatch::~UsbMonitorWatch() {
    // The notifier lets go of the descriptor before whoever owns it closes it.
    delete notifier_;
}

void UsbMonitorWatch::watch(std::function<void()> changed) {
    changed_ = std::move(changed);
}

} // namespace veltoria
