/*
 * Tests for the strike compass view model. StrikeCompassLayout::make takes a device configuration,
 * the last strike if any, the current time and the view's width and height. From these it yields
 * six direction markers on a circle, with their labels and states, a centre label and an optional
 * centre-disc light. CompassPoint::at supplies the marker positions and StrikeSentence::make the
 * explanatory text. The helpers marker and states read the markers array, which the tests index by
 * each direction's raw value.
 */
#include "kit/live/strike_compass_layout.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using P = VeltoParam;
using Layout = StrikeCompassLayout;
using State = Layout::MarkerState;
using D = StrikeDirection;

// Relies on markers being stored in raw-value order of StrikeDirection, the same order the
// chord-label loop further down walks: down, up, left, right, forward, back.
const Layout::Marker& marker(const Layout& layout, D d) {
    return layout.markers[static_cast<std::size_t>(rawValue(d))];
}

std::vector<State> states(const Layout& layout) {
    std::vector<State> result;
    for (const auto& m : layout.markers) {
        result.push_back(m.state);
    }
    return result;
}

// With centre (100, 100) and radius 60, angle 0 lands above the centre at y = 40 because screen y
// grows downward. Angle 90 lands to the right at x = 160, and -90 gives the same point as 270.
TEST(CompassPoint, AnglesRunClockwiseFromNorth) {
    const struct {
        double angle;
        double x;
        double y;
    } cases[] = {{0, 100, 40}, {90, 160, 100}, {180, 100, 160}, {270, 40, 100}, {-90, 40, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const CompassPoint p = CompassPoint::at(100, 100, c.angle, 60);
        EXPECT_NEAR(p.x, c.x, 1e-9);
        EXPECT_NEAR(p.y, c.y, 1e-9);
    }
}

// A 300 by 170 view gives centre (150, 85) and radius 63. The four axis directions sit a full
// radius away, while forward and back lie on one diagonal at 0.72 r per axis, e.g. forward at (150
// + 45.36, 85 - 45.36).
TEST(StrikeCompassLayout, MarkersStandRoundTheCentreWithForwardUpAndRight) {
    const Layout layout = Layout::make(DeviceConfig(), std::nullopt, 0, 300, 170);
    EXPECT_EQ(layout.centre, (CompassPoint{150, 85}));
    EXPECT_DOUBLE_EQ(layout.radius, 63);
    const double r = 63;
    const struct {
        D direction;
        double dx;
        double dy;
        std::string_view symbol;
    } cases[] = {
        {D::down, 0, r, "arrow.down"},
        {D::up, 0, -r, "arrow.up"},
        {D::left, -r, 0, "arrow.left"},
        {D::right, r, 0, "arrow.right"},
        {D::forward, 0.72 * r, -0.72 * r, "arrow.up.forward"},
        {D::back, -0.72 * r, 0.72 * r, "arrow.down.backward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name(c.direction)));
        const auto& m = marker(layout, c.direction);
        EXPECT_EQ(m.direction, c.direction);
        EXPECT_NEAR(m.centre.x, 150 + c.dx, 1e-9);
        EXPECT_NEAR(m.centre.y, 85 + c.dy, 1e-9);
        EXPECT_EQ(m.symbol, c.symbol);
    }
}

TEST(StrikeCompassLayout, ActiveDirectionsShowTheirNoteOrChordTone) {
    DeviceConfig drums = test::configWith({{P::strikeDirections, 2}, {P::percussionEnabled, 1}});
    const Layout layout = Layout::make(drums, std::nullopt, 0, 300, 170);
    // Two strike directions enable only the first two markers, down and up; the other four stay
    // inactive.
    EXPECT_EQ(states(layout),
              (std::vector<State>{State::active, State::active, State::inactive, State::inactive,
                                  State::inactive, State::inactive}));
    // Active markers append their note name to the direction word, while inactive ones show the
    // word alone.
    EXPECT_EQ(marker(layout, D::down).label, "Down D2");
    EXPECT_EQ(marker(layout, D::up).label, "Up C\u266F3");
    EXPECT_EQ(marker(layout, D::left).label, "Left");
    EXPECT_EQ(marker(layout, D::back).label, "Back");

    // Mode 3 with all six directions switches the labels from note names to the chord tone each
    // direction adds, and every marker becomes active.
    drums.set(P::mode, 3);
    drums.set(P::strikeDirections, 6);
    const Layout chords = Layout::make(drums, std::nullopt, 0, 300, 170);
    const std::vector<std::string> labels = {"Down the note",  "Up octave",
                                             "Left third",     "Right fifth",
                                             "Forward second", "Back octave below"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(chords.markers[i].label, labels[i]);
        EXPECT_EQ(chords.markers[i].state, State::active);
    }
}

TEST(StrikeCompassLayout, ARecentStrikeLightsItsDirectionOrFadesTheCentre) {
    const DeviceConfig config = test::configWith({{P::strikeDirections, 4}});
    // Hits are built as direction, note, time stamp, both struck at time 100; an absent direction
    // stands for a strike that was not clearly one way.
    const CompassHit up{D::up, 49, 100};
    const CompassHit unclear{std::nullopt, 40, 100};
    // A directed hit keeps its marker lit while younger than 1.5 s and returns it to active at
    // exactly 1.5 s. An undirected hit leaves up active and fades the disc linearly: 1.0 at age 0,
    // 0.5 at 0.75 s and off at 1.5 s, with a negative age held at 1.0.
    const struct {
        const char* name;
        CompassHit hit;
        double now;
        std::optional<double> disc;
        State upState;
    } cases[] = {
        {"directed, 1.49 s old", up, 101.49, std::nullopt, State::lit},
        {"directed, 1.5 s old", up, 101.5, std::nullopt, State::active},
        {"undirected, 0.75 s old", unclear, 100.75, 0.5, State::active},
        {"undirected, just struck", unclear, 100, 1.0, State::active},
        // The views' clock was read a moment before the strike's own time stamp.
        {"undirected, stamped after the clock", unclear, 99.99, 1.0, State::active},
        {"undirected, 1.5 s old", unclear, 101.5, std::nullopt, State::active},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout = Layout::make(config, c.hit, c.now, 300, 170);
        EXPECT_EQ(layout.discLight.has_value(), c.disc.has_value());
        if (layout.discLight && c.disc) {
            EXPECT_NEAR(*layout.discLight, *c.disc, 1e-9);
        }
        // Lit markers draw at scale 1.25 and all others at 1.0. Down stays active in every case
        // because four directions include it.
        EXPECT_EQ(marker(layout, D::up).state, c.upState);
        EXPECT_EQ(marker(layout, D::up).scale(), c.upState == State::lit ? 1.25 : 1.0);
        EXPECT_EQ(marker(layout, D::down).state, State::active);
    }
}

TEST(StrikeCompassLayout, CentreKeepsTheLastNoteForever) {
    // With no strike the centre shows an en dash. A strike of note 60 still shows C4 after 9999 s,
    // so the centre label does not expire the way the marker states and disc light above do.
    EXPECT_EQ(Layout::make(DeviceConfig(), std::nullopt, 5, 300, 170).centreLabel, "\u2013");
    const CompassHit old{std::nullopt, 60, 1};
    EXPECT_EQ(Layout::make(DeviceConfig(), old, 10'000, 300, 170).centreLabel, "C4");
    EXPECT_EQ(Layout::age(std::nullopt, 5), std::numeric_limits<double>::infinity());
}

TEST(StrikeSentence, SaysHowTapsAndStrikesAreSetUp) {
    const std::string arrow =
        "The arrow shows the direction of the last strike, read from the note Veltoria sent. A "
        "strike that wasn't clearly one way plays the \u201Cunclear\u201D note and lights the "
        "centre.";
    // Each case pairs a configuration and the unsupported flag passed to make with the whole
    // expected sentence. The second sentence field is set only in the firmware case.
    const struct {
        const char* name;
        DeviceConfig config;
        bool unsupported;
        StrikeSentence sentence;
    } cases[] = {
        {"tilt plus strike with voicing",
         test::configWith({{P::mode, 3}, {P::strikeVoicing, 1}, {P::strikeDirections, 2}}),
         false,
         {"Strikes play the note chosen by roll; the direction adds a chord tone: up = octave, "
          "left = third, right = fifth."}},
        {"tilt plus strike without directions",
         test::configWith({{P::mode, 3}, {P::strikeVoicing, 1}, {P::strikeDirections, 0}}),
         false,
         {"Every strike plays the note chosen by roll."}},
        {"taps off",
         test::configWith({{P::percussionEnabled, 0}, {P::strikeDirections, 4}}),
         true,
         {"Taps are off in this sound. Choose Tap drum or Drum strikes, or turn on taps in the "
          "editor (section 4)."}},
        {"taps without directions",
         test::configWith({{P::percussionEnabled, 1}, {P::percussionNote, 39}}),
         true,
         {"Every tap plays D\u266F2. Turn on strike directions (editor section 4) to give each "
          "direction its own note."}},
        {"directions on older firmware",
         test::configWith({{P::percussionEnabled, 1}, {P::strikeDirections, 4}}),
         true,
         {"Strike directions need firmware 0.5.0.", true}},
        {"directions",
         test::configWith({{P::percussionEnabled, 1}, {P::strikeDirections, 4}}),
         false,
         {arrow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases share one configuration, so the unsupported flag alone chooses
        // between the firmware notice and the arrow text. With taps off, the taps notice wins even
        // though directions are set and the flag is true.
        EXPECT_EQ(StrikeSentence::make(c.config, c.unsupported), c.sentence);
    }
}

} // namespace
} // namespace veltoria
