#pragma once

#include "app/model/feature.h"
#include "kit/instrument/instrument_demo.h"
#include "kit/instrument/instrument_prefs.h"
#include "kit/instrument/instrument_runner.h"
#include "kit/link/telemetry_frame.h"
#include "kit/platform/midi_backend.h"
#include "kit/platform/scheduler.h"
#include "kit/platform/settings_store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltoria {

class SerialQueue;

/// The application's own instrument at run time: its preferences, the note runner fed by the
/// sensor stream, the snapshot its screen draws, the application's virtual MIDI source, the
/// demonstration feed, and whether its screen is shown and on screen.
///
/// Created by the central model after the firmware update; main thread only, except where a
/// function says otherwise. Its own properties are announced on `changed()`. The model installs
/// `liveFrame` as the telemetry listener, asks whether the 100 Hz stream is needed and which
/// source to leave out of the endpoint lists, and runs its tick once per tick. Destroying it
/// switches application MIDI off, so that no note it started keeps sounding.
class AppInstrument final : public Feature {
    Q_OBJECT

public:
    /// What the instrument calls of the rest of the application beyond the common link.
    struct Neighbours {
        /// Holds the instrument preferences.
        SettingsStore& settings;
        /// Lists the endpoints again; run after the virtual source comes or goes.
        std::function<void()> refreshEndpoints;
        /// The platform MIDI service the virtual source is created on; null while there is
        /// none, and switching application MIDI on then fails with a text.
        std::function<MidiBackend*()> midiBackend;
        /// Runs the delayed Note Offs; null: a serial queue of the instrument's own.
        Scheduler* noteOffs = nullptr;
    };

    /// What `instrumentMIDIError()` says when there is no MIDI service to publish a source on.
    static constexpr const char* noMIDIService =
        "MIDI is unavailable, so the application cannot publish its own source.";

    /// Loads the preferences and builds the runner from them. Never fails.
    AppInstrument(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);
    ~AppInstrument() override;

    // ---- Published state ------------------------------------------------------------------

    /// The instrument page is on screen (the stream then runs at 100 Hz and the snapshot is
    /// copied every tick).
    bool instrumentVisible() const { return instrumentVisible_; }
    void setInstrumentVisible(bool visible);
    /// The Presets tab shows the instrument page.
    bool showInstrument() const { return showInstrument_; }
    void setShowInstrument(bool show);

    /// Everything the user set for the instrument. Every assignment that changes them hands
    /// them to the runner and stores them; an equal value changes nothing beyond announcing.
    const InstrumentPrefs& instrumentPrefs() const { return prefs_; }
    void setInstrumentPrefs(InstrumentPrefs prefs);
    /// Changes the preferences in place (one field, as a control does) and then assigns them.
    void modifyInstrumentPrefs(const std::function<void(InstrumentPrefs&)>& change);

    /// The copy of the runner's state the instrument page draws; refreshed by the tick only
    /// while the page is on screen.
    const InstrumentRunner::Snapshot& instrumentSnapshot() const { return snapshot_; }
    /// Why switching application MIDI on failed last; none after a successful switch-on.
    const std::optional<std::string>& instrumentMIDIError() const { return midiError_; }

    /// Whether the application's virtual MIDI source exists (application MIDI is on); the
    /// runner then plays from the stream with no view on screen.
    bool appMIDIOn() const;
    /// The endpoint id of the application's virtual source while it exists; the model leaves
    /// it out of the source lists.
    std::optional<std::int32_t> appMIDISourceID() const;

    /// The demonstration feed, once started; it runs for the rest of the run.
    const InstrumentDemo* instrumentDemo() const { return demo_.get(); }

    /// The note runner (the design's `instrument`), built at start-up and never replaced.
    InstrumentRunner& runner() { return *runner_; }
    const InstrumentRunner& runner() const { return *runner_; }

    // ---- Operations -----------------------------------------------------------------------

    /// Switches application MIDI on (creating the virtual source "Veltoria Instrument"; a
    /// failure leaves it off and sets `instrumentMIDIError()`) or off (the notes still
    /// sounding are switched off on the source, then it goes). Lists the endpoints again
    /// either way.
    void setInstrumentMIDI(bool on);
    /// Takes the present pose as up: a custom up axis along the gravity estimate, with the
    /// north offset cleared. Nothing happens without a gravity estimate.
    void setCurrentPoseAsUp();
    /// Turns north onto the direction of the last strike the page shows. Nothing happens
    /// without one, when it hit the ding, or when that strike already turned north.
    void makeLastStrikeNorth();
    /// Whether `makeLastStrikeNorth()` would turn north now.
    bool canMakeLastStrikeNorth() const;
    /// Zeroes the roll and publishes a fresh snapshot at once.
    void resetRoll();
    /// Starts the demonstration feed 1.5 s in the past on the MIDI host clock, replacing any
    /// earlier one. While it runs, frames from a connected instrument no longer reach the
    /// runner, so that one engine never follows two clocks.
    void startDemo();

    /// One step of the model's tick, between the stream-rate and the status steps: the
    /// demonstration feed and the snapshot for the instrument page.
    void tick();

    /// The telemetry buffer's listener: hands a frame from the instrument to the runner unless
    /// the demonstration feed runs. Called on the MIDI receive thread; any thread.
    void liveFrame(const TelemetryFrame& frame, double hostTime);

private:
    class SourceSlot;

    void instrumentPrefsChanged(const InstrumentPrefs& old);
    void switchOn();
    void switchOff();

    Neighbours neighbours_;
    bool instrumentVisible_ = false;
    bool showInstrument_ = false;
    InstrumentPrefs prefs_;
    InstrumentRunner::Snapshot snapshot_;
    std::optional<std::string> midiError_;
    std::unique_ptr<InstrumentDemo> demo_;
    std::atomic<bool> demoRunning_ = false;
    // The strike count of the last strike that turned north; none before any did.
    std::optional<std::int64_t> northStrike_;

    // The Note Off queue outlives the runner, and the runner the source's slot, which its send
    // function reaches.
    std::unique_ptr<SerialQueue> ownNoteOffs_;
    std::shared_ptr<SourceSlot> source_;
    std::unique_ptr<InstrumentRunner> runner_;
};

} // namespace veltoria
