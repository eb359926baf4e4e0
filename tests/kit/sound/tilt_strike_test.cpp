/*
 * Exercises TiltStrike, which turns a sound's settings into a strip of note zones picked by roll,
 * an octave shift picked by pitch, and a note that may add a chord tone for the strike's
 * direction. The tests read its fields after construction, map rolls to a fractional position and
 * a zone, check zone edges in degrees and compute notes, with clamping at the ends of each range.
 */
#include "kit/sound/tilt_strike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veltoria {
namespace {

using P = VeltoParam;

// A DeviceConfig that differs from the default only in the listed parameters.
DeviceConfig with(std::initializer_list<ParamValue> values) {
    DeviceConfig config;
    for (const auto& [p, v] : values) {
        config.set(p, v);
    }
    return config;
}

TEST(TiltStrike, TakesItsShapeFromTheSound) {
    const TiltStrike defaults{DeviceConfig()};
    EXPECT_EQ(defaults.scale, ScaleKind::chromatic);
    EXPECT_EQ(defaults.base, 48);
    EXPECT_EQ(defaults.zoneCount, 25);
    EXPECT_EQ(defaults.span, 45);
    EXPECT_TRUE(defaults.quadratic);
    EXPECT_EQ(defaults.gate, 15);
    EXPECT_TRUE(defaults.registerTilt);

    const TiltStrike other{with({{P::scale, 3},
                                 {P::baseNote, 45},
                                 {P::tiltSpanDeg, 40},
                                 {P::zoneCurve, 0},
                                 {P::gateDeg, 25},
                                 {P::registerTilt, 0}})};
    EXPECT_EQ(other.scale, ScaleKind::minor);
    EXPECT_EQ(other.base, 45);
    EXPECT_EQ(other.span, 40);
    EXPECT_FALSE(other.quadratic);
    EXPECT_EQ(other.gate, 25);
    EXPECT_FALSE(other.registerTilt);
}

// Zones are the scale degrees from the base up to and including base plus range: 24 chromatic
// semitones give 25 zones, 96 give 97, and 96 pentatonic semitones give 8 × 5 + 1 = 41.
TEST(TiltStrike, CountsTheScaleDegreesWithinTheRange) {
    const struct {
        int scale;
        int range;
        int zones;
    } cases[] = {
        {0, 24, 25}, {1, 12, 6}, {2, 12, 8},  {3, 12, 8},
        {1, 1, 1},   {1, 2, 2},  {0, 96, 97}, {1, 96, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", range " << c.range);
        EXPECT_EQ(TiltStrike(with({{P::scale, c.scale}, {P::rangeSemitones, c.range}})).zoneCount,
                  c.zones);
    }
}

TEST(TiltStrike, RollSelectsTheZoneUnderIt) {
    const TiltStrike curved{DeviceConfig()};
    const TiltStrike linear{with({{P::zoneCurve, 0}})};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Position runs from 0 at -span to zoneCount at +span. For roll 11.25 the ratio is 11.25 / 45
    // = 0.25: linear gives 12.5 + 0.25 × 12.5 = 15.625, curved takes the square root, 0.5, for
    // 18.75, and negative rolls mirror this. Rolls past the span are clamped, NaN to the top, and
    // the zone is the floor capped at zoneCount - 1, so position 25 is zone 24.
    const struct {
        const TiltStrike& model;
        double roll;
        double position;
        int zone;
    } cases[] = {
        {curved, 0, 12.5, 12},        {curved, 11.25, 18.75, 18}, {linear, 11.25, 15.625, 15},
        {curved, -11.25, 6.25, 6},    {curved, 45, 25, 24},       {curved, 80, 25, 24},
        {curved, -45, 0, 0},          {curved, -90, 0, 0},        {curved, nan, 25, 24},
        {linear, 44.99, 24.9972, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "roll " << c.roll << (c.model.quadratic ? "" : " linear"));
        EXPECT_NEAR(c.model.position(c.roll), c.position, 1e-3);
        EXPECT_EQ(c.model.zone(c.roll), c.zone);
    }
}

TEST(TiltStrike, EdgesRunFromMinusToPlusSpanNarrowerNearLevelWhenCurved) {
    // Curved edges invert the square root, so they bunch near level, while linear edges step 90 /
    // 25 = 3.6 degrees apart.
    const TiltStrike curved{DeviceConfig()};
    EXPECT_DOUBLE_EQ(curved.edge(0), -45);
    EXPECT_DOUBLE_EQ(curved.edge(25), 45);
    EXPECT_NEAR(curved.edge(12) + curved.edge(13), 0, 1e-9); // symmetric about level
    EXPECT_LT(curved.edge(13) - curved.edge(12), curved.edge(1) - curved.edge(0));

    const TiltStrike linear{with({{P::zoneCurve, 0}})};
    EXPECT_NEAR(linear.edge(1) - linear.edge(0), 3.6, 1e-9);
    EXPECT_NEAR(linear.edge(13) - linear.edge(12), 3.6, 1e-9);
    // An edge sits inside the zone it begins.
    for (int i = 0; i < curved.zoneCount; ++i) {
        // Each edge must fall in the zone it begins, not the one below it.
        EXPECT_EQ(curved.zone(curved.edge(i) + 1e-9), i) << "zone " << i;
    }
}

// At or beyond the 15 degree gate either way the octave shifts by exactly one, even at 60; inside
// it, as at 14.9, it stays 0, and with registerTilt off pitch never shifts it.
TEST(TiltStrike, PitchBeyondTheGateShiftsTheOctave) {
    const TiltStrike on{DeviceConfig()};
    const TiltStrike off{with({{P::registerTilt, 0}})};
    const struct {
        double pitch;
        int octave;
    } cases[] = {{15, 1}, {14.9, 0}, {0, 0}, {-14.9, 0}, {-15, -1}, {60, 1}, {-60, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(on.octave(c.pitch), c.octave);
        EXPECT_EQ(off.octave(c.pitch), 0);
    }
}

TEST(TiltStrike, NoteAddsTheChordToneOfTheStrikeInScaleSteps) {
    using D = StrikeDirection;
    const TiltStrike defaults{DeviceConfig()};
    // The tilt-melody sound: pentatonic from C4 over one octave, six zones.
    const TiltStrike melody{with({{P::scale, 1}, {P::baseNote, 60}, {P::rangeSemitones, 12}})};
    const TiltStrike major{with({{P::scale, 2}, {P::baseNote, 60}})};
    // The melody's zones start at 60 and its top zone, 5, is 72. Chord tones count scale steps: in
    // the pentatonic melody, up moves from 62 to 74, right from 60 to 67 and left from 60 to 64,
    // while in major right moves from 64 to 71. Results are held to 0..127, also for int extremes
    // of zone or octave.
    const struct {
        const char* what;
        const TiltStrike& model;
        int zone;
        int octave;
        std::optional<StrikeDirection> direction;
        bool voicing;
        int note;
    } cases[] = {
        {"defaults' middle zone", defaults, 12, 0, std::nullopt, true, 60},
        {"melody's top zone", melody, 5, 0, std::nullopt, false, 72},
        {"an octave up", melody, 5, 1, std::nullopt, false, 84},
        {"an octave down", melody, 0, -1, std::nullopt, false, 48},
        {"down is the note", melody, 0, 0, D::down, true, 60},
        {"up, an octave of steps", melody, 1, 0, D::up, true, 74},
        {"left, a pentatonic third", melody, 0, 0, D::left, true, 64},
        {"right, a pentatonic fifth", melody, 0, 0, D::right, true, 67},
        {"forward, a second", melody, 0, 0, D::forward, true, 62},
        {"back, an octave below", melody, 0, 0, D::back, true, 48},
        {"voicing off ignores it", melody, 0, 0, D::right, false, 60},
        {"a major fifth", major, 2, 0, D::right, true, 71},
        {"held to 127", melody, 5, 6, D::up, true, 127},
        {"held to 0", melody, 0, -6, D::back, true, 0},
        {"any zone is safe", melody, std::numeric_limits<int>::max(), 0, D::up, true, 127},
        {"any octave is safe", melody, 0, std::numeric_limits<int>::min(), std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.model.note(c.zone, c.octave, c.direction, c.voicing), c.note);
    }
}

} // namespace
} // namespace veltoria
