/*
 * Checks the raw-value conversions of sensor modes, scales and controller sources, which of them
 * need strikes, and the scale arithmetic of offset and steps. fromRaw gives no value outside the
 * range, while ofValue falls back to touch or chromatic.
 */
#include "kit/sound/cc_source.h"
#include "kit/sound/scale_kind.h"
#include "kit/sound/sensor_mode.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

TEST(PlayModel, RawValuesOutsideTheirRangeNameNothingAndReadAsTheFallback) {
    for (int raw : {-1, 4, 7, 255}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(SensorModes::fromRaw(raw), std::nullopt);
        EXPECT_EQ(SensorModes::ofValue(raw), SensorMode::touch);
        EXPECT_EQ(ScaleKinds::fromRaw(raw), std::nullopt);
        EXPECT_EQ(ScaleKinds::ofValue(raw), ScaleKind::chromatic);
    }
    EXPECT_EQ(CCSources::fromRaw(8), std::nullopt);
    EXPECT_EQ(CCSources::fromRaw(-1), std::nullopt);
    // Raw values 0 to 3 round-trip through ofValue for both types, and 0 to 7 through
    // CCSources::fromRaw.
    for (int raw = 0; raw < 4; ++raw) {
        EXPECT_EQ(rawValue(SensorModes::ofValue(raw)), raw);
        EXPECT_EQ(rawValue(ScaleKinds::ofValue(raw)), raw);
    }
    for (int raw = 0; raw < 8; ++raw) {
        EXPECT_EQ(rawValue(*CCSources::fromRaw(raw)), raw);
    }
}

// Matches the built-in test, where setting the major scale on the default sound makes it need
// strikes.
TEST(PlayModel, OnlyTiltStrikeAndTheMajorAndMinorScalesNeedStrikes) {
    EXPECT_FALSE(needsStrikes(SensorMode::touch));
    EXPECT_FALSE(needsStrikes(SensorMode::tiltNotes));
    EXPECT_FALSE(needsStrikes(SensorMode::theremin));
    EXPECT_TRUE(needsStrikes(SensorMode::tiltStrike));
    EXPECT_FALSE(needsStrikes(ScaleKind::chromatic));
    EXPECT_FALSE(needsStrikes(ScaleKind::pentatonic));
    EXPECT_TRUE(needsStrikes(ScaleKind::major));
    EXPECT_TRUE(needsStrikes(ScaleKind::minor));
}

// Offsets wrap by octaves. Pentatonic degrees 0 to 4 sit at 0, 2, 4, 7 and 9 semitones, so degree
// 6 is 12 + 2 = 14 and degree −1 is 9 − 12 = −3. Minor degree 14 is two octaves, 24.
TEST(PlayModel, ScaleOffsetsContinueAcrossOctavesBothWays) {
    using S = ScaleKind;
    const struct {
        ScaleKind scale;
        int degree;
        long long semitones;
    } cases[] = {
        {S::chromatic, 0, 0},    {S::chromatic, 11, 11},   {S::chromatic, 12, 12},
        {S::chromatic, -1, -1},  {S::chromatic, -13, -13}, {S::pentatonic, 0, 0},
        {S::pentatonic, 3, 7},   {S::pentatonic, 5, 12},   {S::pentatonic, 6, 14},
        {S::pentatonic, -1, -3}, {S::pentatonic, -5, -12}, {S::pentatonic, -6, -15},
        {S::major, 2, 4},        {S::major, 7, 12},        {S::major, -1, -1},
        {S::minor, 2, 3},        {S::minor, 6, 10},        {S::minor, -2, -4},
        {S::minor, 14, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.scale) << " degree " << c.degree);
        EXPECT_EQ(offset(c.scale, c.degree), c.semitones);
    }
}

// steps goes the other way: in the pentatonic scale, 4 semitones is step 2, 7 is step 3, and 12 is
// step 5, one octave of five steps.
TEST(PlayModel, StepsRoundAnIntervalToTheNearestScaleStepAwayFromZero) {
    using S = ScaleKind;
    const struct {
        ScaleKind scale;
        int semitones;
        int steps;
    } cases[] = {
        {S::chromatic, 4, 4},    {S::chromatic, 7, 7},   {S::chromatic, 0, 0},
        {S::pentatonic, 4, 2},   {S::pentatonic, 7, 3},  {S::pentatonic, 2, 1},
        {S::pentatonic, -7, -3}, {S::pentatonic, 12, 5}, {S::major, 4, 2},
        {S::major, 7, 4},        {S::major, 2, 1},       {S::minor, 4, 2},
        {S::minor, 7, 4},        {S::minor, -2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.scale) << " " << c.semitones << " semitones");
        EXPECT_EQ(steps(c.scale, c.semitones), c.steps);
    }
}

} // namespace
} // namespace veltoria
