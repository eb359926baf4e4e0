#pragma once

#include "app/model/feature.h"

namespace veltoria {

/// The microphone test as the window sees it: whether it is switched on and (with the live
/// diagnostics) the board's PCM stream read from its serial port, the level, waveform, counters and
/// status it shows, and the playthrough to the computer's audio output.
///
/// Created by the central model, first of its feature objects; main thread only. Its own
/// properties are announced on `changed()`. The model stops it, without telling the
/// instrument, whenever the link to the instrument starts afresh.
class MicTest final : public Feature {
    Q_OBJECT

public:
    /// An idle test: not wanted, nothing read, no playthrough. Never fails.
    explicit MicTest(FeatureLink link, QObject* parent = nullptr);

    /// The test is switched on; the hardware summary reports it as the microphone being on.
    bool wanted() const { return wanted_; }

    /// Switches a running test off without sending anything to the instrument, as when the link
    /// to it starts afresh: ends the port reading and clears the level and status. Does nothing
    /// while the test is off.
    void stopCapture();

    // The published `playthrough`, `level`, `waveform`, `status`, `sampleRate`, `frames` and
    // `dropped`, the switches `setTest` (asking the instrument through the session, which
    // raises the revision) and `setPlaythrough`, the serial reading and the playthrough player
    // join here with the live diagnostics; the serial port and the audio output arrive as
    // platform services.

private:
    bool wanted_ = false;
};

} // namespace veltoria
