/*
 * Hands each posted piece of work to a queue that runs it on the context's thread.
 */
#include "app/platform/qt_main_thread.h"

namespace veltoria {

QtMainThread::QtMainThread(QObject* context) : calls_(context) {
}

void QtMainThread::post(std::function<void()> work) {
    calls_.post(std::move(work));
}

} // namespace veltoria
