#pragma once

#include "app/model/feature.h"
#include "kit/platform/settings_store.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace veltoria {

/// The application's own instrument: whether its screen is shown and on screen, and (with the
/// instrument subsystem) its preferences, the note runner fed by the sensor stream, the
/// snapshot its screen draws, the application's virtual MIDI source and the demonstration feed.
///
/// Created by the central model after the firmware update; main thread only. Its own
/// properties are announced on `changed()`. The model asks it whether the 100 Hz stream is
/// needed and which source to leave out of the endpoint lists, and runs its tick once per tick.
class AppInstrument final : public Feature {
    Q_OBJECT

public:
    /// What the instrument calls of the rest of the application beyond the common link.
    struct Neighbours {
        /// Holds the instrument preferences.
        SettingsStore& settings;
        /// Lists the endpoints again; run after the virtual source comes or goes.
        std::function<void()> refreshEndpoints;
    };

    /// Loads the preferences and builds the runner from them. Never fails.
    AppInstrument(FeatureLink link, Neighbours neighbours, QObject* parent = nullptr);

    /// The instrument page is on screen (the stream then runs at 100 Hz).
    bool instrumentVisible() const { return instrumentVisible_; }
    void setInstrumentVisible(bool visible);
    /// The Presets tab shows the instrument page.
    bool showInstrument() const { return showInstrument_; }
    void setShowInstrument(bool show);

    /// Whether the application's virtual MIDI source exists (application MIDI is on); the
    /// runner then plays from the stream with no view on screen.
    bool appMIDIOn() const { return appMIDISourceID().has_value(); }
    /// The endpoint id of the application's virtual source while it exists; the model leaves
    /// it out of the source lists.
    std::optional<std::int32_t> appMIDISourceID() const;

    /// One step of the model's tick, between the stream-rate and the status steps: the
    /// demonstration feed and the snapshot for the instrument page.
    void tick();

    // The runner (`instrument`) with the telemetry listener the model installs, the published
    // `instrumentPrefs`, `instrumentSnapshot` and `instrumentMIDIError`, the virtual source
    // (`appMIDISource`), the demonstration feed (`instrumentDemo`) and the operations
    // `setInstrumentMIDI`, `instrumentPrefsChanged`, `setCurrentPoseAsUp` and
    // `makeLastStrikeNorth` join here with the instrument subsystem.

private:
    Neighbours neighbours_;
    bool instrumentVisible_ = false;
    bool showInstrument_ = false;
};

} // namespace veltoria
