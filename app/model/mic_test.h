#pragma once

#include "app/model/feature.h"
#include "kit/platform/audio_output.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/scheduler.h"
#include "kit/platform/usb_registry.h"
#include "kit/serial/mic_capture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The microphone test as the window sees it: owns the one capture of the board's PCM stream
/// and publishes its switch, level, waveform, counters and status, asks the instrument to start
/// and stop the stream through the session, and switches the playthrough to the computer's
/// audio output.
///
/// Created by the central model, first of its feature objects; main thread only. Its own
/// properties are announced on `changed()`. The model stops it, without telling the
/// instrument, whenever the link to the instrument starts afresh.
class MicTest final : public Feature {
    Q_OBJECT

public:
    /// What the test calls of the rest of the application beyond the common link.
    struct Neighbours {
        /// Where the frames read from the port are applied.
        MainThread& mainThread;
        /// Delays the check that frames arrive; null: the check never runs.
        Scheduler* scheduler = nullptr;
        /// Plays the audio while playthrough is on; null: playthrough stays silent.
        AudioOutput* audioOutput = nullptr;
        /// Where the board's PCM serial port is looked up at every start.
        const UsbRegistry& usbRegistry;
    };

    /// An idle test: not wanted, nothing read, no playthrough. Never fails.
    MicTest(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);
    ~MicTest() override;

    // ---- Published state ------------------------------------------------------------------

    /// The test is switched on; the hardware summary reports it as the microphone being on.
    bool wanted() const { return capture_->wanted(); }
    bool playthrough() const { return capture_->playthrough(); }
    /// Peak of the last frame applied, 0 to 1.
    float level() const { return capture_->level(); }
    /// RMS values of the last frames, at most `MicCapture::historyLength`, oldest first.
    const std::vector<float>& waveform() const { return capture_->waveform(); }
    /// What the test is doing or why it cannot; empty while off.
    const std::string& status() const { return capture_->status(); }
    std::int64_t sampleRate() const { return capture_->sampleRate(); }
    std::int64_t frames() const { return capture_->frames(); }
    std::int64_t dropped() const { return capture_->dropped(); }

    // ---- Operations -----------------------------------------------------------------------

    /// The capture switch: on asks the instrument for its stream and, when the session queued
    /// the request, reads the PCM port; a refusal switches back off with a text. Off asks the
    /// instrument to stop and ends the reading. Raises the session revision either way.
    void setTest(bool on);
    /// Switches the playthrough; off stops the audio output at once, on starts it with the next
    /// frame. A failing output leaves the sound off without a text.
    void setPlaythrough(bool on);
    /// Switches a running test off without sending anything to the instrument, as when the link
    /// to it starts afresh: ends the port reading and clears the level and status. Does nothing
    /// while the test is off.
    void stopCapture();

    /// The device path of the instrument's PCM serial port (USB interface 5) in `registry`.
    static std::optional<std::string> findPcmPort(const UsbRegistry& registry);

private:
    std::unique_ptr<MicCapture> capture_;
};

} // namespace veltoria
