#include "app/platform/qt_main_thread.h"

#include <QMetaObject>
#include <QObject>

namespace veltoria {

QtMainThread::QtMainThread(QObject* context) : context_(context) {
}

void QtMainThread::post(std::function<void()> work) {
    // QPointer is only read here; the context outlives every poster in the application.
    QObject* context = context_.data();
    if (context == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace veltoria
