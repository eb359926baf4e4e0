#pragma once

#include "kit/base/result.h"
#include "kit/instrument/handpan_instrument.h"
#include "kit/instrument/handpan_layout.h"
#include "kit/instrument/impulse_settings.h"
#include "kit/instrument/instrument_json.h"
#include "kit/platform/settings_store.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// Everything the user sets for the app instrument: strike detection, the scale on its ding and
/// layout, the MIDI channel and the note length; stored as compact JSON under one settings key.
struct InstrumentPrefs {
    /// The settings key of the stored preferences.
    static constexpr std::string_view key = "instrumentPrefs.v1";

    ImpulseSettings settings;
    /// The id of the chosen scale; one that names no scale plays the first.
    std::string scaleID = HandpanScale::all()[0].id();
    int dingMIDI = HandpanScale::all()[0].ding().midi();
    HandpanLayout layout = HandpanLayout::clockwise;
    /// 0-based MIDI channel of the notes sent.
    int channel = 0;
    /// Seconds from Note On to Note Off.
    double gate = 0.4;

    bool operator==(const InstrumentPrefs&) const = default;

    /// The handpan these preferences describe: the scale named `scaleID` (the first built-in
    /// one when no scale has that id), the ding held to MIDI 0…127, and the layout. Any thread.
    HandpanInstrument instrument() const;

    /// One object with the six keys "settings", "scaleID", "dingMIDI", "layout", "channel" and
    /// "gate".
    Json toJson() const;
    /// Fails unless all six keys are present with exactly the right kinds ("settings" a valid
    /// settings object, "layout" one of the raw values); there is no partial result. Extra keys
    /// are ignored. Pure; any thread.
    static Result<InstrumentPrefs> fromJson(const Json& json);
    /// The same from stored bytes, which must be one JSON object.
    static Result<InstrumentPrefs> decode(std::span<const std::uint8_t> bytes);

    /// Stores the compact JSON under `key`; when it cannot be encoded nothing is stored. Main
    /// thread.
    void save(SettingsStore& store) const;
    /// The preferences stored under `key`, or the defaults when there are none or they do not
    /// decode; never fails. The stored entry is left as it is. Main thread.
    static InstrumentPrefs load(const SettingsStore& store);
};

} // namespace veltoria
