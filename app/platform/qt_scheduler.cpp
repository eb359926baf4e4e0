#include "app/platform/qt_scheduler.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace veltoria {

QtScheduler::QtScheduler(QObject* context) : context_(context), calls_(context) {
}

void QtScheduler::post(double delaySeconds, std::function<void()> work) {
    QObject* context = context_.data();
    if (context == nullptr) {
        return;
    }
    const auto delay = std::chrono::milliseconds(
        delaySeconds > 0 ? static_cast<long long>(std::llround(delaySeconds * 1000.0)) : 0);
    // Timers belong to the thread that starts them, so the timer is started on the context's
    // thread; a timer started on a poster's thread without an event loop would never fire.
    calls_.post([context, delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, context, std::move(work));
    });
}

} // namespace veltoria
