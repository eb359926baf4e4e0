/*
 * Checks the bars the zone strip is laid out with, for a sound, an optional roll, an octave and a
 * width: each bar's x, width, label and selection, plus the needle, captions and spoken label.
 * mark() must agree with make() on the zone and needle.
 */
#include "kit/sound/zone_strip_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace veltoria {
namespace {

using P = VeltoParam;

DeviceConfig linearDefaults() {
    DeviceConfig config;
    config.set(P::zoneCurve, 0);
    return config;
}

// A width of 250 over 25 zones gives each zone 10 points, with one point left empty on each side
// of a bar. So zone n spans 10n + 1 to 10n + 9, and the last bar ends at 249.
TEST(ZoneStripLayout, LinearZonesAreEvenBarsWithTwoPointGaps) {
    const ZoneStripLayout layout = ZoneStripLayout::make(linearDefaults(), std::nullopt, 0, 250);
    ASSERT_EQ(layout.bars.size(), 25u);
    for (const auto& bar : layout.bars) {
        SCOPED_TRACE(bar.zone);
        EXPECT_NEAR(bar.x, 10 * bar.zone + 1, 1e-9);
        EXPECT_NEAR(bar.width, 8, 1e-9);
        EXPECT_FALSE(bar.selected);
    }
    // Labels name each zone's note from the default base 48, one semitone a zone.
    EXPECT_EQ(layout.bars.front().label, "C3");
    EXPECT_EQ(layout.bars[12].label, "C4");
    EXPECT_EQ(layout.bars.back().label, "C5");
    EXPECT_NEAR(layout.bars.back().x + layout.bars.back().width, 249, 1e-9);
    EXPECT_EQ(layout.selected, std::nullopt);
    EXPECT_EQ(layout.needleX, std::nullopt);
    EXPECT_EQ(layout.accessibilityLabel, "25 note zones");
}

TEST(ZoneStripLayout, CurvedZonesAreNarrowestNearLevelAndNeverBelowOnePoint) {
    const ZoneStripLayout layout = ZoneStripLayout::make(DeviceConfig(), std::nullopt, 0, 250);
    ASSERT_EQ(layout.bars.size(), 25u);
    // The middle zones span a fraction of a degree: their bars keep the one-point minimum.
    EXPECT_EQ(layout.bars[12].width, 1);
    EXPECT_LE(layout.bars[12].width, layout.bars[11].width);
    EXPECT_LT(layout.bars[11].width, layout.bars[5].width);
    EXPECT_LT(layout.bars[5].width, layout.bars[0].width);
    EXPECT_NEAR(layout.bars[0].x, 1, 1e-9);
    EXPECT_NEAR(layout.bars.back().x + layout.bars.back().width, 249, 1e-9);

    DeviceConfig many; // 97 zones across a narrow strip
    many.set(P::rangeSemitones, 96);
    for (const auto& bar : ZoneStripLayout::make(many, 0.0, 0, 60).bars) {
        EXPECT_GE(bar.width, 1) << "zone " << bar.zone;
    }
}

TEST(ZoneStripLayout, RollMarksItsZoneAndPlacesTheNeedle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The needle follows roll in degrees, not in zones: x = (roll + 45) / 90 × 250 - 1, so 0 gives
    // 124, 22.5 gives 186.5, and ±80 is held to 249 or -1. The zone uses the curved position
    // instead, giving 21, which is A4, at 22.5.
    const struct {
        double roll;
        int zone;
        double needleX;
        const char* label;
    } cases[] = {
        {0, 12, 124, "25 note zones, selected C4"},
        {80, 24, 249, "25 note zones, selected C5"}, // beyond the span: the right end
        {-80, 0, -1, "25 note zones, selected C3"},
        {22.5, 21, 186.5, "25 note zones, selected A4"}, // curved: x 0.5 becomes 0.71
        {nan, 24, 249, "25 note zones, selected C5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roll);
        const ZoneStripLayout layout = ZoneStripLayout::make(DeviceConfig(), c.roll, 0, 250);
        EXPECT_EQ(layout.selected, c.zone);
        ASSERT_TRUE(layout.needleX);
        EXPECT_NEAR(*layout.needleX, c.needleX, 1e-9);
        EXPECT_EQ(layout.accessibilityLabel, c.label);
        EXPECT_EQ(ZoneStripLayout::mark(DeviceConfig(), c.roll, 250),
                  (ZoneStripLayout::Mark{*layout.selected, *layout.needleX}));
        for (const auto& bar : layout.bars) {
            EXPECT_EQ(bar.selected, bar.zone == c.zone) << "zone " << bar.zone;
        }
    }
}

// The octave moves every label by twelve semitones, so zone 12 reads C5 at +1 and zone 0 reads C2
// at -1. The captions show tiltSpanDeg.
TEST(ZoneStripLayout, OctaveShiftsTheLabelsAndSpanNamesTheEnds) {
    DeviceConfig config;
    config.set(P::tiltSpanDeg, 40);
    const ZoneStripLayout up = ZoneStripLayout::make(config, 0.0, 1, 250);
    EXPECT_EQ(up.bars[12].label, "C5");
    EXPECT_EQ(up.accessibilityLabel, "25 note zones, selected C5");
    EXPECT_EQ(up.leftCaption, "← roll left 40°");
    EXPECT_EQ(up.rightCaption, "roll right 40° →");
    EXPECT_EQ(ZoneStripLayout::make(config, 0.0, -1, 250).bars[0].label, "C2");
}

} // namespace
} // namespace veltoria
