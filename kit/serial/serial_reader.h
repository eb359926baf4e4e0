#pragma once

#include "kit/base/result.h"
#include "kit/base/unique_fd.h"
#include "kit/platform/worker_thread.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace veltoria {

/// Reads one open port on a thread of its own whenever it becomes readable, handing every chunk
/// to a handler there, until it is destroyed or the port hangs up, fails or ends.
class SerialReader {
public:
    struct Handlers {
        /// Reader thread: the bytes of one readable event (never empty).
        std::function<void(std::span<const std::uint8_t>)> bytes;
        /// Reader thread, at most once: the port ended, hung up or failed, or an exception escaped
        /// a handler (it is logged), so reading stopped by itself. Not called when the reader is
        /// destroyed first. May be empty.
        std::function<void()> ended;
    };

    /// Takes `port` (an open, non-blocking descriptor) and starts reading it on a thread named
    /// after `name`, at most about `maxPerRead` bytes per readable event. Fails, with the port
    /// closed, when the thread cannot be made. Any thread.
    static Result<std::unique_ptr<SerialReader>> start(UniqueFd port, const std::string& name,
                                                       std::size_t maxPerRead, Handlers handlers);

    /// Stops reading, waits for a handler call under way to finish, and closes the port. Must not
    /// be called from a handler.
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

private:
    SerialReader(UniqueFd port, WakeFd wake, std::size_t maxPerRead, Handlers handlers);
    void run();
    void finish(bool ended);

    UniqueFd port_;     // closed by the reader thread when it stops
    const WakeFd wake_; // signalled when the reader is destroyed
    const std::size_t maxPerRead_;
    const Handlers handlers_;
    bool endedReported_ = false; // reader thread only
    WorkerThread thread_;
};

} // namespace veltoria
