#pragma once

#include "kit/link/device_config.h"
#include "kit/sound/strike_direction.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// A strike the instrument played, as the compass shows it.
struct CompassHit {
    std::optional<StrikeDirection> direction; ///< none when it was not clearly one way
    int note = 0;
    double time = 0; ///< host seconds

    bool operator==(const CompassHit&) const = default;
};

/// The point at `angle` degrees clockwise from north and `distance` from the centre (cx, cy) in
/// screen coordinates, where y grows downwards: (cx + distance·sin θ, cy − distance·cos θ).
struct CompassPoint {
    double x = 0;
    double y = 0;

    static CompassPoint at(double cx, double cy, double angle, double distance);

    bool operator==(const CompassPoint&) const = default;
};

/// Where the strike compass draws its centre disc and its six direction markers for a sound,
/// the last strike and the views' clock, in a `width` by `height` area. Pure; any thread.
struct StrikeCompassLayout {
    /// A strike lights the compass this long, fading the centre out over the same time.
    static constexpr double recentFor = 1.5; ///< seconds
    static constexpr double discDiameter = 44;
    /// Between the markers' ring and the area's edge.
    static constexpr double inset = 22;
    /// A lit marker's size against the others'.
    static constexpr double litScale = 1.25;

    enum class MarkerState { lit, active, inactive };

    struct Marker {
        StrikeDirection direction = StrikeDirection::down;
        CompassPoint centre;
        std::string_view symbol; ///< such as "arrow.up.forward"
        std::string label;       ///< "Up C♯3", "Up octave", or the name alone when inactive
        MarkerState state = MarkerState::inactive;

        double scale() const { return state == MarkerState::lit ? litScale : 1.0; }
        bool operator==(const Marker&) const = default;
    };

    CompassPoint centre;
    double radius = 0; ///< r, the markers' ring
    /// The centre disc lit by a recent strike without direction, at this opacity; none: the
    /// disc at rest.
    std::optional<double> discLight;
    std::string centreLabel; ///< the last strike's note name, "–" before the first
    std::array<Marker, 6> markers{};

    bool operator==(const StrikeCompassLayout&) const = default;

    static StrikeCompassLayout make(const DeviceConfig& config,
                                    const std::optional<CompassHit>& hit, double now, double width,
                                    double height);

    /// Seconds since the strike, never less than 0 (a clock read just before the strike came
    /// in); infinite without one.
    static double age(const std::optional<CompassHit>& hit, double now);
    /// The direction's marker label for `config`, active or not.
    static std::string label(StrikeDirection direction, const DeviceConfig& config, bool active);
};

/// The "Taps and strikes" card's sentence: how taps and strikes are set up in a sound.
struct StrikeSentence {
    std::string text;
    bool needsFirmware = false; ///< a firmware note, drawn in amber

    /// `directionsUnsupported`: the connected firmware cannot take strike directions.
    static StrikeSentence make(const DeviceConfig& config, bool directionsUnsupported);

    bool operator==(const StrikeSentence&) const = default;
};

} // namespace veltoria
