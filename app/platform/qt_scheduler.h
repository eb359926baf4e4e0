#pragma once

#include "app/platform/queued_calls.h"
#include "kit/platform/scheduler.h"

#include <QPointer>

class QObject;

namespace veltoria {

/// Runs delayed work on the Qt main thread with single-shot timers tied to a context object;
/// work still waiting when the context is destroyed is dropped.
class QtScheduler final : public Scheduler {
public:
    /// On the context's thread.
    explicit QtScheduler(QObject* context);

    /// Any thread may call it: the timer is started on the context's thread, from its event
    /// loop, and the work runs there.
    void post(double delaySeconds, std::function<void()> work) override;
    using Scheduler::post;

private:
    QPointer<QObject> context_;
    QueuedCalls calls_;
};

} // namespace veltoria
