#include "app/platform/queued_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <mutex>
#include <utility>

namespace veltoria {
namespace {

const QEvent::Type callDue = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

/// Holds the posted work and runs one item for each event that says one is due.
class QueuedCalls::Receiver final : public QObject {
public:
    explicit Receiver(QObject* context) : QObject(context) {}
    ~Receiver() override {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(pending_);
        }
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    void post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(work));
        }
        QCoreApplication::postEvent(this, new QEvent(callDue));
    }

    bool event(QEvent* event) override {
        bool due = false;
        std::function<void()> work;
        {
            // Taken before the event is read: a poster made it.
            std::lock_guard lock(mutex_);
            due = event->type() == callDue;
            if (due && !pending_.empty()) {
                work = std::move(pending_.front());
                pending_.pop_front();
            }
        }
        if (!due) {
            return QObject::event(event);
        }
        if (work) {
            work();
        }
        return true;
    }

private:
    std::mutex mutex_; // guards pending_
    std::deque<std::function<void()>> pending_;
};

QueuedCalls::QueuedCalls(QObject* context) : receiver_(new Receiver(context)) {
}

void QueuedCalls::post(std::function<void()> work) {
    // QPointer is only read here; the context outlives every poster in the application.
    Receiver* receiver = receiver_.data();
    if (receiver == nullptr) {
        return;
    }
    receiver->post(std::move(work));
}

} // namespace veltoria
