#pragma once

#include <QPointer>

#include <functional>

class QObject;

namespace veltoria {

/// Runs work posted from any thread on the thread of a context object, from its event loop, one
/// event per post; work still queued when the context is destroyed, or posted after, is dropped.
///
/// The work itself waits in a queue of its own under a standard mutex, and the event only says
/// that one is due: Qt passes events between threads under locks that ThreadSanitizer cannot see
/// in a Qt built without it, so nothing the poster made crosses over through Qt alone.
class QueuedCalls {
public:
    /// On the context's thread.
    explicit QueuedCalls(QObject* context);

    /// Queues `work` to run once. Any thread.
    void post(std::function<void()> work);

private:
    class Receiver;

    QPointer<Receiver> receiver_; // a child of the context, which it goes with
};

} // namespace veltoria
