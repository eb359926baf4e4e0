#include "app/platform/mount_watch.h"

#include <QSocketNotifier>

#include <fcntl.h>

namespace veltoria {

MountWatch::MountWatch(const QString& table, QObject* parent)
    : QObject(parent),
      table_(::open(table.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (!table_) {
        return;
    }
    // The table always reads as ready; only the exceptional condition says it changed. Polling
    // the table takes the flag down again, so each change is heard once.
    notifier_ = new QSocketNotifier(table_.get(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (changed_) {
            changed_();
        }
    });
}

MountWatch::~MountWatch() {
    // The notifier must let go of the descriptor before it is closed.
    delete notifier_;
}

void MountWatch::watch(std::function<void()> changed) {
    changed_ = std::move(changed);
}

} // namespace veltoria
