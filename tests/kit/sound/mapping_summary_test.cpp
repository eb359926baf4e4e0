/*
 * Checks MappingSummary::lines, which turns a DeviceConfig into routing lines, each made of a
 * source label, a symbol name and a text, and checks the note and controller names those lines
 * use. lines takes an optional set of config pages the firmware reads; without it, the result
 * matches pages 0, 1 and 2. Shared RoutingLine constants hold the lines that the default strip and
 * controller settings produce. Two helpers build configs, one from parameter values and one copied
 * from a built-in sound.
 */
#include "kit/sound/built_in_preset.h"
#include "kit/sound/mapping_summary.h"

#include <gtest/gtest.h>

#include <map>

namespace veltoria {
namespace {

using P = VeltoParam;
using Lines = std::vector<RoutingLine>;

// Symbol name on every line about strikes in several directions.
const std::string allDirections = "arrow.up.and.down.and.arrow.left.and.right";
// What the default touch-strip settings describe; most expectations below reuse it.
const RoutingLine touchStrip{"Touch strip", "hand.draw",
                             "Notes C3–C5, gliding pitch (bend ±24), ch 1"};
// Default controller line. When page 1 is absent, the rotation line drops "(any axis)", as the
// fixed lines in the fewer-pages test show.
const RoutingLine rotation{"Rotation speed (any axis)", "rotate.3d", "CC74 brightness"};
const RoutingLine pitchForward{"Pitch forward", "arrow.triangle.2.circlepath", "CC1 modulation"};

// Sets values in list order on a default config, so a parameter given twice keeps its last value.
DeviceConfig with(std::initializer_list<ParamValue> values) {
    DeviceConfig config;
    for (const auto& [p, v] : values) {
        config.set(p, v);
    }
    return config;
}

// Copies the sound's config. An unknown id records a non-fatal failure and returns a default
// config, so the remaining cases still run.
DeviceConfig builtIn(const std::string& id) {
    for (const BuiltInPreset& b : BuiltInPreset::all()) {
        if (b.id == id) {
            return b.config;
        }
    }
    ADD_FAILURE() << "no built-in " << id;
    return {};
}

TEST(MappingSummary, DescribesEveryBuiltInSoundWithAllPages) {
    const std::map<std::string, Lines> expected = {
        {"default", {touchStrip, rotation, pitchForward}},
        {"tilt-melody",
         {{"Roll", "arrow.left.and.right",
           "Chooses 1 of 6 pentatonic notes C4–C5, finer near level"},
          {"Tilt forward / back", "arrow.up.and.down", "Octave up / down (past 20°)"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 1, 350 ms"}}},
        {"strum-chords",
         {{"Roll", "arrow.left.and.right", "Chooses 1 of 8 major notes C4–C5, finer near level"},
          {"Tilt forward / back", "arrow.up.and.down", "Octave up / down (past 20°)"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 1, 700 ms"},
          {"Strike direction", allDirections, "up = octave, left = third, right = fifth"}}},
        {"minor-bass",
         {{"Roll", "arrow.left.and.right", "Chooses 1 of 8 minor notes A2–A3, finer near level"},
          {"Tilt forward / back", "arrow.up.and.down", "Octave up / down (past 25°)"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 1, 180 ms"},
          {"Strike direction", allDirections, "up = octave"}}},
        {"drum-strikes",
         {touchStrip,
          {"Strike in 4 directions", allDirections,
           "Notes down 38, up 49, left 36, right 42, ch 10"}}},
        {"percussion",
         {touchStrip, rotation, pitchForward, {"Tap", "hand.tap", "D♯2 (39), ch 10"}}},
        {"tilt-scale", {{"Tilt forward + roll", "level", "Pentatonic notes C4–C5, ch 1"}}},
        {"theremin",
         {{"Tilt forward + roll", "waveform", "Gliding pitch from C3, bend ±24, ch 1"},
          {"Tilt depth", "arrow.down.forward", "CC11 expression"},
          rotation}},
        {"expressive-cc",
         {touchStrip,
          {"Roll, centred (64 = level)", "arrow.triangle.2.circlepath", "CC74 brightness"},
          pitchForward}},
        {"flick-gestures",
         {touchStrip,
          rotation,
          pitchForward,
          {"Flick / zig-zag", "wind", "Notes 60, 61, 62, ch 10"}}},
    };
    // Equal sizes plus contains() for each sound mean every built-in has one expected entry and
    // none is left over.
    ASSERT_EQ(expected.size(), BuiltInPreset::all().size());
    for (const BuiltInPreset& b : BuiltInPreset::all()) {
        SCOPED_TRACE(b.id);
        ASSERT_TRUE(expected.contains(b.id));
        EXPECT_EQ(MappingSummary::lines(b.config), expected.at(b.id));
        // Passing pages 0, 1 and 2 must give the same lines as passing no page set.
        EXPECT_EQ(MappingSummary::lines(b.config, std::set<int>{0, 1, 2}), expected.at(b.id));
    }
}

// Each case shows what disappears when the firmware reads fewer pages. Without page 1, the mode
// and flick settings are ignored and only the strip plays. Without page 2, a tilt-plus-strike
// sound loses its direction line, and drum-strikes falls back to one tap on D♯2.
TEST(MappingSummary, DescribesWhatFirmwareWithFewerPagesPlays) {
    const std::set<int> page0 = {0};
    const std::set<int> pages01 = {0, 1};
    const RoutingLine fixedRotation{"Rotation speed", "rotate.3d", "CC74 brightness"};
    const RoutingLine fixedPitch{"Pitch forward", "arrow.triangle.2.circlepath", "CC1 modulation"};
    const struct {
        const char* what;
        DeviceConfig config;
        std::set<int> pages;
        Lines expected;
    } cases[] = {
        {"defaults without the controller page",
         DeviceConfig(),
         page0,
         {touchStrip, fixedRotation, fixedPitch}},
        {"tilt plus strike without strikes: no direction line",
         builtIn("strum-chords"),
         pages01,
         {{"Roll", "arrow.left.and.right", "Chooses 1 of 8 major notes C4–C5, finer near level"},
          {"Tilt forward / back", "arrow.up.and.down", "Octave up / down (past 20°)"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 1, 700 ms"}}},
        {"any mode plays the strip and no flick without page 1",
         with({{P::mode, 3}, {P::gestureAxis, 2}, {P::motionEnabled, 0}}),
         page0,
         {touchStrip}},
        {"strike directions without the strikes page are one tap",
         builtIn("drum-strikes"),
         pages01,
         {touchStrip, {"Tap", "hand.tap", "D♯2 (39), ch 10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MappingSummary::lines(c.config, c.pages), c.expected);
    }
}

// Cases change the values that shape the text. The top note works out as 60 + 96 = 156, is held at
// 127, and is named G9. Raw channel 15 shows as "ch 16" and percussion channel 0 as "ch 1". Two
// controllers on one source give two equal lines, not one.
TEST(MappingSummary, LinesFollowTheValuesThatShapeThem) {
    const struct {
        const char* what;
        DeviceConfig config;
        Lines expected;
    } cases[] = {
        {"percussion in tilt plus strike adds no tap line",
         with({{P::mode, 3},
               {P::percussionEnabled, 1},
               {P::motionEnabled, 0},
               {P::registerTilt, 0},
               {P::zoneCurve, 0},
               {P::strikeVoicing, 0}}),
         {{"Roll", "arrow.left.and.right", "Chooses 1 of 25 chromatic notes C3–C5"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 1, 300 ms"}}},
        {"voicing with no directions enabled adds no direction line",
         with({{P::mode, 3}, {P::strikeDirections, 0}, {P::motionEnabled, 0}, {P::channel, 15}}),
         {{"Roll", "arrow.left.and.right",
           "Chooses 1 of 25 chromatic notes C3–C5, finer near level"},
          {"Tilt forward / back", "arrow.up.and.down", "Octave up / down (past 15°)"},
          {"Strike or tap", "hand.tap", "Plays the chosen note, ch 16, 300 ms"}}},
        {"the top note stops at 127; steps name the scale",
         with({{P::baseNote, 60},
               {P::rangeSemitones, 96},
               {P::pitchMode, 1},
               {P::scale, 3},
               {P::motionEnabled, 0}}),
         {{"Touch strip", "hand.draw", "Notes C4–G9, minor steps, ch 1"}}},
        {"all six directions on another drum channel",
         with({{P::percussionEnabled, 1},
               {P::strikeDirections, 6},
               {P::percussionChannel, 0},
               {P::motionEnabled, 0}}),
         {touchStrip,
          {"Strike in 6 directions", allDirections,
           "Notes down 38, up 49, left 36, right 42, forward 45, back 51, ch 1"}}},
        {"two controllers from the same source give two equal lines",
         with({{P::ccASource, 3}, {P::ccANumber, 20}, {P::ccBSource, 3}, {P::ccBNumber, 20}}),
         {touchStrip,
          {"Pitch back (inverted)", "arrow.triangle.2.circlepath", "CC20"},
          {"Pitch back (inverted)", "arrow.triangle.2.circlepath", "CC20"}}},
        {"tilt notes with an expression controller",
         with({{P::mode, 1}, {P::expressionCC, 7}, {P::motionEnabled, 0}}),
         {{"Tilt forward + roll", "level", "Chromatic notes C3–C5, ch 1"},
          {"Tilt depth", "arrow.down.forward", "CC7 volume"}}},
    };
    // Every case calls lines without a page set, so all pages are read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MappingSummary::lines(c.config), c.expected);
    }
}

// Note names count octaves so that 60 is C4 and 0 is C-1, with sharps written as ♯. Only some
// controller numbers get a name, and the wording here, such as "modulation" for CC1, differs from
// the option list's "mod wheel".
TEST(MappingSummary, NamesNotesAndControllers) {
    EXPECT_EQ(MappingSummary::note(39), "D♯2 (39)");
    EXPECT_EQ(MappingSummary::note(60), "C4 (60)");
    EXPECT_EQ(MappingSummary::note(0), "C-1 (0)");
    EXPECT_EQ(MappingSummary::cc(1), "CC1 modulation");
    EXPECT_EQ(MappingSummary::cc(7), "CC7 volume");
    EXPECT_EQ(MappingSummary::cc(11), "CC11 expression");
    EXPECT_EQ(MappingSummary::cc(74), "CC74 brightness");
    EXPECT_EQ(MappingSummary::cc(20), "CC20");
    EXPECT_EQ(MappingSummary::cc(2), "CC2");
}

} // namespace
} // namespace veltoria
