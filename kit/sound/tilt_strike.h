#pragma once

#include "kit/link/device_config.h"
#include "kit/sound/scale_kind.h"
#include "kit/sound/strike_direction.h"

#include <optional>

namespace veltoria {

/// The model of the tilt-plus-strike mode for one sound: how the roll range is divided into note
/// zones, which note each zone plays, when tilting shifts the octave and how a strike direction
/// changes the note. Angles are in degrees, roll positive toward the right and pitch positive
/// forward. A plain value; any thread.
struct TiltStrike {
    ScaleKind scale = ScaleKind::chromatic; ///< the scale whose degrees are the zones' notes
    int base = 48;                          ///< the MIDI note of zone 0
    int zoneCount = 1;                      ///< note zones across the roll range, at least 1
    double span = 45;         ///< roll at which the outermost zones end, on each side of level
    bool quadratic = true;    ///< zones are narrower near level
    double gate = 15;         ///< pitch beyond which the octave shifts
    bool registerTilt = true; ///< tilting forward or back shifts the octave

    /// The model of `config`'s tilt-plus-strike settings; a scale value that names no scale
    /// gives the chromatic one.
    explicit TiltStrike(const DeviceConfig& config);

    /// Where `roll` falls across the zones, from 0 at the left end to `zoneCount` at the right;
    /// a roll beyond the span, or not a number, counts as the end it lies toward (right for NaN).
    double position(double roll) const;

    /// The zone under `roll`, 0 to `zoneCount` - 1; a roll of +span or more selects the last.
    int zone(double roll) const;

    /// The roll at which zone `i` begins: -span for zone 0, +span for zone `zoneCount`.
    double edge(int i) const;

    /// The octave shift for `pitch`: +1 at or beyond the gate forward, -1 at or beyond it back,
    /// else 0; always 0 when the register tilt is off.
    int octave(double pitch) const;

    /// The note zone `zone` plays with `octave` shift; with voicing on, a strike `direction` adds
    /// its chord tone counted in scale steps. Held to 0 to 127.
    int note(int zone, int octave, std::optional<StrikeDirection> direction, bool voicing) const;

    bool operator==(const TiltStrike&) const = default;

private:
    double curved(double roll) const;
};

} // namespace veltoria
