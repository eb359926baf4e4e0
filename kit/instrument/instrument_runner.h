#pragma once

#include "kit/instrument/handpan_instrument.h"
#include "kit/instrument/impulse_engine.h"
#include "kit/instrument/spelled_note.h"
#include "kit/link/telemetry_frame.h"
#include "kit/platform/scheduler.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace veltoria {

/// The application's playing instrument at run time: it takes the sensor stream, unwraps the
/// device clock, runs strike detection, turns each strike into a note of the handpan, sends
/// Note On and, a note length later, Note Off through its send function, and keeps the snapshot
/// the instrument views draw.
///
/// Used from three threads (the MIDI receive thread, the main thread and the note-off
/// scheduler): all state is guarded by one lock, which is never held while the send function
/// runs and never nested with another lock.
class InstrumentRunner {
public:
    /// Hands one MIDI 1.0 channel message (2 or 3 bytes) on; called outside the runner's lock.
    using SendFunction = std::function<void(std::span<const std::uint8_t> message)>;

    /// The copy of the runner's state that the instrument views draw.
    struct Snapshot {
        /// The engine's readout after the latest sample.
        ImpulseReadout readout;
        std::optional<InstrumentStrike> lastStrike;
        std::optional<SpelledNote> lastNote;
        /// Host seconds of the sample that produced the latest strike; −∞ before the first.
        double lastStrikeHostTime = -std::numeric_limits<double>::infinity();
        /// The readout's strength after each sample of the last `historySeconds` of host time,
        /// oldest first, with the host time of each in `historyTimes`.
        std::vector<double> history;
        std::vector<double> historyTimes;
        /// Host seconds of the strikes of the last `historySeconds`.
        std::vector<double> strikeTimes;
        /// The last `recentStrikeCount` strikes, oldest first.
        std::vector<InstrumentStrike> recentStrikes;
        /// Strikes and samples since the runner was created.
        std::int64_t strikes = 0;
        std::int64_t framesSeen = 0;

        bool operator==(const Snapshot&) const = default;
    };

    static constexpr double historySeconds = 3.0;
    static constexpr std::size_t recentStrikeCount = 12;
    /// The note length's bounds in seconds.
    static constexpr double minGate = 0.02;
    static constexpr double maxGate = 4.0;

    /// A runner on channel 0 with a gate of 0.4 s, no send function and an empty snapshot.
    /// Delayed Note Offs run on `noteOffs`, which must outlive the runner.
    InstrumentRunner(const ImpulseSettings& settings, const HandpanInstrument& instrument,
                     Scheduler& noteOffs);
    /// Sends nothing; Note Offs still waiting on the scheduler find the runner gone and do
    /// nothing.
    ~InstrumentRunner();
    InstrumentRunner(const InstrumentRunner&) = delete;
    InstrumentRunner& operator=(const InstrumentRunner&) = delete;

    /// Replaces the send function. Clearing it (an empty function) while one was set first
    /// switches off every note still sounding through the old one, each on the channel it was
    /// played on. Any thread.
    void setSend(SendFunction send);
    bool hasSend() const;

    /// The engine's settings; writing keeps the detection state and zeroes the roll when the up
    /// axis changes. Any thread.
    ImpulseSettings settings() const;
    void setSettings(const ImpulseSettings& settings);
    /// The handpan played; replacing it leaves sounding notes and their Note Offs alone.
    HandpanInstrument instrument() const;
    void setInstrument(const HandpanInstrument& instrument);
    /// The 0-based MIDI channel of new notes; a written value is held to 0…15.
    int channel() const;
    void setChannel(int channel);
    /// Seconds from Note On to Note Off; a written value is held to 0.02…4.
    double gate() const;
    void setGate(double gate);

    /// A copy of the snapshot. Any thread.
    Snapshot snapshot() const;
    /// Zeroes the engine's roll and refreshes the snapshot's readout. Any thread.
    void resetRoll();
    /// A custom up axis along the present gravity estimate; nothing without one. Any thread.
    std::optional<UpAxis> currentPoseAsUp() const;

    /// The sensor stream's entry: ignores a frame without both valid motion data (0x01) and a
    /// new motion sample (0x08); otherwise unwraps its device clock and processes its motion with
    /// its tap counter. Called on the MIDI receive thread; any thread may call it.
    void handle(const TelemetryFrame& frame, double hostTime);

    /// One motion sample in device seconds with its host time: strike detection, snapshot
    /// bookkeeping and, for a strike with a send function set, the note. Any thread.
    void process(double time, const Vec3& accel, const Vec3& gyro, std::optional<int> taps,
                 double hostTime);

private:
    struct State;

    std::shared_ptr<State> state_; // delayed Note Offs hold it weakly
    Scheduler& noteOffs_;
};

} // namespace veltoria
