#pragma once

#include "kit/platform/audio_output.h"
#include "kit/platform/main_thread.h"
#include "kit/platform/scheduler.h"
#include "kit/serial/pcm_stream.h"
#include "kit/serial/serial_reader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The microphone test: asks the board to start and stop its PCM stream, reads and parses the
/// board's PCM serial port on a reader thread of its own, publishes the level, the RMS history,
/// the counters and a status line on the main thread, and plays the audio through the computer
/// while playthrough is on.
///
/// Everything but the reading runs on the main thread; each change of the published state is
/// announced once, after it is complete. The ring behind the history is never reset, so a new
/// capture continues the previous history.
class MicCapture {
public:
    /// Finds the device path of the board's PCM serial port, or nothing when it has none.
    using PortFinder = std::function<std::optional<std::string>()>;

    /// RMS values the history holds.
    static constexpr int historyLength = 240;
    /// Seconds after opening the port at which a capture still without frames says so.
    static constexpr double noDataDelay = 2.0;
    /// Bytes gathered per readable event, roughly.
    static constexpr std::size_t readLimit = 65536;
    /// The highest sample rate played; frames outside 1…this are shown but not played.
    static constexpr std::uint32_t maxPlaybackRate = 384000;

    /// What the capture is built on. Each must outlive the capture.
    struct Services {
        MainThread& mainThread; ///< where parsed batches and the no-data check run
        Scheduler& timers;      ///< delays the no-data check; its work may run on any thread
        AudioOutput& audio;     ///< the playthrough output
        PortFinder findPcmPort;
    };

    /// A capture with everything off or empty. Cannot fail. Main thread.
    explicit MicCapture(Services services);
    /// Ends any reading (waiting for the reader thread) and stops playing. Main thread.
    ~MicCapture();
    MicCapture(const MicCapture&) = delete;
    MicCapture& operator=(const MicCapture&) = delete;

    // ---- Published state, main thread -------------------------------------------------------

    bool wanted() const { return wanted_; }           ///< the capture is switched on
    bool playthrough() const { return playthrough_; } ///< play the audio through the computer
    float level() const { return level_; }            ///< peak of the last frame applied, 0…1
    /// The RMS history, at most `historyLength` values, oldest first.
    const std::vector<float>& waveform() const { return waveform_; }
    /// The status or error line; empty while off.
    const std::string& status() const { return status_; }
    std::int64_t sampleRate() const { return sampleRate_; } ///< Hz of the last frame applied
    std::int64_t frames() const { return frames_; }         ///< frames applied since reading began
    std::int64_t dropped() const { return dropped_; }       ///< of those, frames flagged as dropped

    /// Sets the function called on the main thread after each change of the published state.
    void setChangeHandler(std::function<void()> handler);

    // ---- Operations, main thread ------------------------------------------------------------

    /// The capture switch. On: calls `start` (whether the board accepted the request); when it
    /// accepts, opens the PCM port and reads it, else switches back off with the text that the
    /// firmware offers no capture. A missing or unopenable port, or one that hangs up later,
    /// leaves the switch on with a text saying why. Off: calls `stop`, ends the reading and clears
    /// the status and level; the counters and the history keep their values.
    void setWanted(bool on, const std::function<bool()>& start, const std::function<void()>& stop);

    /// Ends a running capture after the device link went away, without asking the board: the
    /// switch goes off, the reading ends, the status and level clear. Does nothing while off.
    void disconnect();

    /// Stops reading the port (closing it), so that batches still on their way to the main
    /// thread are dropped and a pending no-data check does nothing, and stops the playthrough.
    void endReading();

    /// Sets the playthrough switch; off also stops playing. Switched on, playing starts with the
    /// next frame.
    void setPlaythrough(bool on);

private:
    struct Anchor; // lets work posted to the main thread find the capture while it exists

    void beginReading();
    SerialReader::Handlers readHandlers(std::uint64_t generation, const std::string& path);
    void readingEnded(std::uint64_t generation, const std::string& path);
    void scheduleNoDataCheck(std::uint64_t generation, const std::string& path);
    void checkForData(std::uint64_t generation, const std::string& path);
    void apply(std::uint64_t generation, const std::vector<PcmStream::Frame>& batch);
    void play(std::uint32_t rate, const std::vector<float>& samples);
    void stopPlayer();
    void publishWaveform();
    void announce();

    Services services_;
    std::shared_ptr<Anchor> anchor_;
    std::function<void()> changed_;

    bool wanted_ = false;
    bool playthrough_ = false;
    float level_ = 0;
    std::vector<float> waveform_;
    std::string status_;
    std::int64_t sampleRate_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t dropped_ = 0;

    std::array<float, historyLength> waveformRing_{};
    std::uint64_t waveformCount_ = 0;
    /// Raised whenever a reading starts or ends; batches and checks of another reading are
    /// stale.
    std::uint64_t openGeneration_ = 0;
    /// The reading under way, each with its own parser; none while not reading.
    std::unique_ptr<SerialReader> reader_;
    /// The rate the output plays at, while a player runs.
    std::optional<double> playerRate_;
};

} // namespace veltoria
