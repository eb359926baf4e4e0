#pragma once

#include "kit/base/result.h"

#include <span>

namespace veltoria {

/// Plays mono audio pushed to it on the computer's default output: 32-bit float samples in
/// -1…1, one channel, at a sample rate chosen when it starts.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    /// Opens the default output at `sampleRate` Hz and starts playing; a running output is
    /// restarted at the new rate. Fails with a text, such as when there is no audio device or the
    /// rate is not accepted; the output is then stopped. Main thread.
    virtual Result<void> start(double sampleRate) = 0;

    /// Moves a running output to `sampleRate` Hz; samples pushed afterwards play at that rate.
    /// Fails with a text when the rate is not accepted, and then keeps the rate it had. Main
    /// thread.
    virtual Result<void> setSampleRate(double sampleRate) = 0;

    /// Queues `samples` behind those already queued; ignored while stopped. Main thread.
    virtual void push(std::span<const float> samples) = 0;

    /// Stops playing and releases the device; harmless while stopped. Main thread.
    virtual void stop() = 0;
};

} // namespace veltoria
