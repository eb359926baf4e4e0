/*
 * Tests PlayingNowContent::make, which turns an optional telemetry frame and a device config into
 * a header, a body kind (noData, ruler or tiltStrike) and the ruler, status and octave fields for
 * the chosen mode. It also tests NoteRulerLayout, which places the ruler's ticks and dot. The
 * helpers build a tilt-notes config and a frame carrying only touch data, and each test compares
 * the fields of the result against per-case tables.
 */
#include "kit/live/playing_now_content.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

using P = VeltoParam;
using Body = PlayingNowContent::Body;

// Config for the tilt ruler with a 15° gate, a 45° tilt span, base note 48 and a 24-semitone
// range. The ruler cases below therefore expect low 48 and high 72. Mode 1 gives 12 ticks' worth
// of steps with scale 0, and mode 2 (the theremin) gives none.
DeviceConfig tiltNotes(int mode = 1) {
    return test::configWith({{P::mode, mode},
                             {P::gateDeg, 15},
                             {P::tiltSpanDeg, 45},
                             {P::baseNote, 48},
                             {P::rangeSemitones, 24},
                             {P::scale, 0}});
}

// The touch position 4096 is read back by the tests as 4096 / 16383, about 0.25 of the strip. The
// strip state code decides the status text.
TelemetryFrame touchFrame(bool touching, int stripState) {
    TelemetryFrame frame = test::motionFrame(1);
    frame.flags = touching ? TelemetryFrame::flagTouch : 0; // no valid motion either way
    frame.veltoStateCode = stripState;
    frame.touchPos = 4096;
    return frame;
}

// Only the mode in the config picks the header. No frame is given, so the header does not depend
// on data.
TEST(PlayingNow, HeaderNamesTheMode) {
    const struct {
        int mode;
        SymbolText header;
    } cases[] = {
        {0, {"hand.draw", "Touch strip"}},
        {1, {"level", "Tilt notes"}},
        {2, {"waveform", "Theremin"}},
        {3, {"music.note", "Tilt + strike"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(
            PlayingNowContent::make(std::nullopt, test::configWith({{P::mode, c.mode}})).header,
            c.header);
    }
}

// Clearing the flags removes the valid-motion flag, so the tilt modes 1 to 3 show noData both with
// no frame and with this frame. The default config is the touch mode, which needs no motion, so it
// shows noData only when there is no frame at all.
TEST(PlayingNow, WithoutUsableDataSaysSo) {
    TelemetryFrame notReady = test::poseFrame(30, 0);
    notReady.flags = 0;
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const DeviceConfig config = test::configWith({{P::mode, mode}});
        EXPECT_EQ(PlayingNowContent::make(std::nullopt, config).body, Body::noData);
        EXPECT_EQ(PlayingNowContent::make(notReady, config).body, Body::noData);
    }
    EXPECT_EQ(PlayingNowContent::make(std::nullopt, DeviceConfig()).body, Body::noData);
    // The strip plays without the motion sensor.
    EXPECT_EQ(PlayingNowContent::make(notReady, DeviceConfig()).body, Body::ruler);
}

// The positions fit (roll + 45) / 90 clamped to 0..1: roll 22.5 gives 67.5 / 90 = 0.75, and roll
// 90 would give 1.5, which clamps to 1. The note sounds from a pitch of exactly 15° upward, so
// 14.9° stays silent; the status shows 14.9 as "15°".
TEST(PlayingNow, TiltRulerFollowsRollAndSoundsFromTheGate) {
    const struct {
        double pitch;
        double roll;
        double position;
        bool sounding;
        std::string status;
    } cases[] = {
        {15, 0, 0.5, true, "Tilted past 15\u00B0: playing. Roll to move along the range."},
        {14.9, -60, 0, false, "Tilt forward to 15\u00B0 to play (now 15\u00B0)."},
        {-20, 22.5, 0.75, false, "Tilt forward to 15\u00B0 to play (now -20\u00B0)."},
        {40, 90, 1, true, "Tilted past 15\u00B0: playing. Roll to move along the range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", roll " << c.roll);
        const auto content = PlayingNowContent::make(test::poseFrame(c.pitch, c.roll), tiltNotes());
        ASSERT_EQ(content.body, Body::ruler);
        EXPECT_EQ(content.ruler, (NoteRulerValues{c.position, c.sounding, 48, 72, 12}));
        EXPECT_EQ(content.status, c.status);
        // Tilt-driven content is always flagged approximate, while touch content is not.
        EXPECT_TRUE(content.approximate);
    }
    // The theremin glides: the same ruler without ticks.
    const auto theremin = PlayingNowContent::make(test::poseFrame(15, 0), tiltNotes(2));
    // The same pose and config with mode 2 gives the same position and sounding state, but 0
    // steps, so no ticks are drawn.
    EXPECT_EQ(theremin.ruler, (NoteRulerValues{0.5, true, 48, 72, 0}));
}

// The position follows the touch flag alone, and sounding is true exactly when a position exists.
// The status follows the strip state: state 2 is running, while states 3 and 5 both give the
// not-detected text, even when the touch flag is set.
TEST(PlayingNow, TouchRulerFollowsTheFingerWhileTheStripRuns) {
    const struct {
        const char* name;
        TelemetryFrame frame;
        std::optional<double> position;
        std::string status;
    } cases[] = {
        {"touched", touchFrame(true, 2), 4096 / 16383.0, "Finger on the strip: playing."},
        {"not touched", touchFrame(false, 2), std::nullopt, "Touch the strip to play."},
        {"strip absent, untouched", touchFrame(false, 5), std::nullopt,
         "Touch strip not detected, so touch mode is silent. Try a tilt preset."},
        {"strip retrying, touch flag set", touchFrame(true, 3), 4096 / 16383.0,
         "Touch strip not detected, so touch mode is silent. Try a tilt preset."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = PlayingNowContent::make(c.frame, DeviceConfig());
        ASSERT_EQ(content.body, Body::ruler);
        EXPECT_EQ(content.ruler.position, c.position);
        EXPECT_EQ(content.ruler.sounding, c.position.has_value());
        EXPECT_EQ(content.status, c.status);
        EXPECT_FALSE(content.approximate);
    }
}

// The base note 110 plus a range of 40 would give 150, so the high end is clamped to 127.
TEST(PlayingNow, RulerEndsStopAtTheTopNote) {
    const auto content = PlayingNowContent::make(
        touchFrame(false, 2), test::configWith({{P::baseNote, 110}, {P::rangeSemitones, 40}}));
    EXPECT_EQ(content.ruler.low, 110);
    EXPECT_EQ(content.ruler.high, 127);
}

// With the register tilt on and a gate of 20°, a pitch of 20° or more raises the octave and -20°
// lowers it. The base note 48, named C4 here, becomes C5 or C3 accordingly, and a pitch of 19°
// stays in the middle octave.
TEST(PlayingNow, TiltStrikeNamesTheNoteAStrikePlaysInThisPose) {
    const DeviceConfig config = test::configWith({{P::mode, 3},
                                                  {P::registerTilt, 1},
                                                  {P::gateDeg, 20},
                                                  {P::baseNote, 48},
                                                  {P::rangeSemitones, 24},
                                                  {P::scale, 0}});
    const struct {
        double pitch;
        int octave;
        SymbolText octaveText;
        std::string strike;
    } cases[] = {
        {20, 1, {"arrow.up.circle.fill", "Octave up (tilted forward)"}, "Strike to play C5"},
        {19, 0, {"circle", "Middle octave"}, "Strike to play C4"},
        {-20, -1, {"arrow.down.circle.fill", "Octave down (tilted back)"}, "Strike to play C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        const auto content = PlayingNowContent::make(test::poseFrame(c.pitch, 0), config);
        ASSERT_EQ(content.body, Body::tiltStrike);
        EXPECT_EQ(content.roll, 0);
        EXPECT_EQ(content.octave, c.octave);
        EXPECT_EQ(content.octaveText, c.octaveText);
        EXPECT_EQ(content.strikeText, c.strike);
    }
    // Without the register tilt the octave stays whatever the pitch.
    DeviceConfig flat = config;
    flat.set(P::registerTilt, 0);
    EXPECT_EQ(PlayingNowContent::make(test::poseFrame(40, 0), flat).octave, 0);
}

TEST(NoteRulerLayout, TicksDivideTheRangeByRealOctaves) {
    const struct {
        const char* name;
        int steps;
        int range;
        int intervals;
    } cases[] = {
        {"pentatonic over two octaves", 5, 24, 10},
        {"chromatic over two octaves", 12, 24, 24},
        {"less than an octave still counts one", 12, 5, 12},
        {"two and a half octaves, truncated", 5, 30, 12},
        {"a single step", 1, 0, 1},
        {"theremin", 0, 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No position and not sounding: only the range and the steps matter to the layout.
        const NoteRulerValues values{std::nullopt, false, 48, 48 + c.range, c.steps};
        EXPECT_EQ(NoteRulerLayout::intervals(values), c.intervals);
        const auto ticks = NoteRulerLayout::ticks(values, 240);
        EXPECT_EQ(ticks.size(), c.intervals == 0 ? 0u : std::size_t(c.intervals) + 1);
        if (!ticks.empty()) {
            EXPECT_EQ(ticks.front(), 0);
            EXPECT_DOUBLE_EQ(ticks.back(), 240);
        }
    }
    // The middle of 240 is 120, and the expected left edge of the dot sits 8 short of it.
    EXPECT_EQ(NoteRulerLayout::dotLeft(0.5, 240), 112);
}

} // namespace
} // namespace veltoria
