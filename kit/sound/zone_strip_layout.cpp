/*
 * Turns a device configuration into the zone strip's geometry and texts. Each entry point builds a
 * TiltStrike model from the config and maps roll angles linearly onto the strip width. Because
 * mark and describe reuse make's helpers, their needle and label always match make's.
 */
#include "kit/sound/zone_strip_layout.h"

#include "kit/base/format.h"
#include "kit/link/note_name.h"
#include "kit/sound/tilt_strike.h"

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

std::string zoneLabel(const TiltStrike& model, int zone, int octave) {
    return NoteName::name(static_cast<std::uint8_t>(model.note(zone, octave, std::nullopt, false)));
}

std::string zonesLabel(const TiltStrike& model, std::optional<int> selected, int octave) {
    std::string label = formatInteger(model.zoneCount) + " note zones";
    if (selected) {
        label += ", selected " + zoneLabel(model, *selected, octave);
    }
    return label;
}

// Across the strip by roll angle, not evenly: curved zones are narrow near level.
double xOf(const TiltStrike& model, double angle, double width) {
    // Linear from -span at 0 to +span at width: with span 45 and width 300, angle 0 lands at 150
    // and 45 at 300. Angles beyond the span fall off the strip, so markOf clamps them first.
    return (angle + model.span) / (2 * model.span) * width;
}

ZoneStripLayout::Mark markOf(const TiltStrike& model, double roll, double width) {
    // Only the needle's position is clamped, or pinned right for NaN; the zone still comes from
    // the raw roll. Half the needle width is subtracted to centre it: roll 90, span 45 and width
    // 300 give 300 - 1 = 299.
    const double r = std::isnan(roll) ? model.span : std::clamp(roll, -model.span, model.span);
    return {model.zone(roll), xOf(model, r, width) - ZoneStripLayout::needleWidth / 2};
}

} // namespace

ZoneStripLayout::Mark ZoneStripLayout::mark(const DeviceConfig& config, double roll, double width) {
    return markOf(TiltStrike(config), roll, width);
}

ZoneStripLayout ZoneStripLayout::make(const DeviceConfig& config, std::optional<double> roll,
                                      int octave, double width) {
    const TiltStrike model(config);
    const double span = model.span;
    const auto at = [&](double angle) { return xOf(model, angle, width); };

    ZoneStripLayout layout;
    if (roll) {
        const Mark marked = markOf(model, *roll, width);
        layout.selected = marked.zone;
        layout.needleX = marked.needleX;
    }
    layout.bars.reserve(static_cast<std::size_t>(model.zoneCount));
    for (int i = 0; i < model.zoneCount; ++i) {
        const double x0 = at(model.edge(i));
        const double x1 = at(model.edge(i + 1));
        // Each bar is inset by half the gap on each side, so x0 0 and x1 12 give x 1 and width 10,
        // and any zone under 3 points still gets 1 point. Without a roll, selected == i is false
        // for every bar.
        layout.bars.push_back({i, x0 + barGap / 2, std::max(x1 - x0 - barGap, 1.0),
                               zoneLabel(model, i, octave), layout.selected == i});
    }
    layout.leftCaption = cformat("← roll left %.0f°", span);
    layout.rightCaption = cformat("roll right %.0f° →", span);
    layout.accessibilityLabel = zonesLabel(model, layout.selected, octave);
    return layout;
}

std::string ZoneStripLayout::describe(const DeviceConfig& config, std::optional<double> roll,
                                      int octave) {
    const TiltStrike model(config);
    return zonesLabel(model, roll ? std::optional(model.zone(*roll)) : std::nullopt, octave);
}

} // namespace veltoria
