#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_frame.h"
#include "kit/live/symbol_text.h"
#include "kit/sound/sensor_mode.h"

#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// What the note ruler shows: the played range from `low` to `high` with tick marks, and a dot
/// where the board or the finger stands in it.
struct NoteRulerValues {
    std::optional<double> position; ///< 0 to 1 along the range; none: no dot
    bool sounding = false;          ///< the dot in the signal colour
    int low = 0;                    ///< MIDI note at the left end
    int high = 0;                   ///< MIDI note at the right end
    int steps = 0;                  ///< tick marks per octave; 0 for none

    bool operator==(const NoteRulerValues&) const = default;
};

/// Where the note ruler draws over `width` points. Pure; any thread.
namespace NoteRulerLayout {

inline constexpr double trackHeight = 16;
inline constexpr double capsuleHeight = 8;
inline constexpr double tickWidth = 1;
inline constexpr double tickHeight = 8;
inline constexpr double dotDiameter = 16;

/// How many intervals the ticks divide the ruler into: `steps` per octave over the range,
/// at least one octave's worth, truncated; 1 when that gives fewer than 2; 0 without ticks.
int intervals(const NoteRulerValues& values);
/// The ticks' leading edges, one more than the intervals, from 0 to `width`.
std::vector<double> ticks(const NoteRulerValues& values, double width);
/// The dot's leading edge, so that its centre stands at the position.
double dotLeft(double position, double width);

} // namespace NoteRulerLayout

/// What the "What it plays" card shows for the newest frame and a sound: the play mode, then
/// the note a strike would play now, the note ruler, or that there is no data. Pure; any thread.
struct PlayingNowContent {
    enum class Body {
        noData,     ///< "No sensor data yet."
        tiltStrike, ///< the zone strip at the roll, the octave and the note a strike plays
        ruler,      ///< the note ruler with its status line
    };

    static constexpr const char* noDataText = "No sensor data yet.";
    static constexpr const char* strikeNote =
        "Roll chooses, a strike plays: the note doesn't sound until you hit. Approximate: "
        "ignores a level set with \u201CSet current position as level\u201D.";
    static constexpr const char* approximateNote =
        "Approximate: assumes the level position hasn't been reset with \u201CSet current "
        "position as level\u201D.";

    SensorMode mode = SensorMode::touch; ///< a mode value that names no mode plays as touch
    SymbolText header;
    Body body = Body::noData;

    // Tilt plus strike.
    double roll = 0;
    int octave = 0;         ///< -1, 0 or +1
    SymbolText octaveText;  ///< "Octave up (tilted forward)" …
    std::string strikeText; ///< "Strike to play C4"

    // The ruler of touch, tilt notes and theremin.
    NoteRulerValues ruler;
    std::string status;       ///< the line below the ruler
    bool approximate = false; ///< the tilt modes add `approximateNote`

    static PlayingNowContent make(const std::optional<TelemetryFrame>& frame,
                                  const DeviceConfig& config);

    bool operator==(const PlayingNowContent&) const = default;
};

} // namespace veltoria
