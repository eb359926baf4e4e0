#pragma once

#include "app/platform/queued_calls.h"
#include "kit/platform/main_thread.h"

class QObject;

namespace veltoria {

/// Posts work to the Qt main thread as queued invocations on a context object; work posted after
/// the context is destroyed is dropped.
class QtMainThread final : public MainThread {
public:
    /// On the context's thread.
    explicit QtMainThread(QObject* context);
    /// Any thread may call it; the work runs on the context's thread from its event loop.
    void post(std::function<void()> work) override;

private:
    QueuedCalls calls_;
};

} // namespace veltoria
