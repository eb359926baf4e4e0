#pragma once

#include "kit/link/device_config.h"

#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// Where the zone strip draws the tilt-plus-strike note zones of a sound: one labelled bar per
/// zone, laid out in roll-angle space, the zone and needle of a live roll, and the strip's
/// texts. The view only draws what this says. Pure; any thread.
struct ZoneStripLayout {
    static constexpr double stripHeight = 30; ///< the bars' height, in points
    static constexpr double barGap = 2;       ///< between neighbouring bars
    static constexpr double needleWidth = 2;
    static constexpr double needleHeight = 38;
    static constexpr double needleOverhang = 4; ///< beyond the strip at top and bottom

    struct Bar {
        int zone = 0;
        double x = 0;      ///< left edge, from the strip's left
        double width = 0;  ///< at least 1
        std::string label; ///< the zone's note name, such as "C4"
        bool selected = false;

        bool operator==(const Bar&) const = default;
    };

    std::vector<Bar> bars;          ///< from the left ("roll left") to the right
    std::optional<int> selected;    ///< the zone under the roll; nothing without a roll
    std::optional<double> needleX;  ///< the needle's left edge; nothing without a roll
    std::string leftCaption;        ///< such as "← roll left 45°"
    std::string rightCaption;       ///< such as "roll right 45° →"
    std::string accessibilityLabel; ///< such as "25 note zones, selected C4"

    /// The layout for `config` across `width` points, with the note labels shifted by `octave`
    /// (-1, 0 or +1) and, when `roll` is given, its zone marked and its needle placed. A roll
    /// beyond the span stands at that end; a roll that is not a number at the right end.
    static ZoneStripLayout make(const DeviceConfig& config, std::optional<double> roll, int octave,
                                double width);

    /// What a live roll marks across `width` points, as `make` places it, without laying out
    /// the bars: the zone under the roll and the needle's left edge.
    struct Mark {
        int zone = 0;
        double needleX = 0;
        bool operator==(const Mark&) const = default;
    };
    static Mark mark(const DeviceConfig& config, double roll, double width);

    /// The strip's accessibility label alone, as `make` gives it, without laying out the bars.
    static std::string describe(const DeviceConfig& config, std::optional<double> roll, int octave);
};

} // namespace veltoria
