/*
 * Checks how pitch and roll in degrees become the pose texts and the Pose read from a frame, and
 * the geometry of two drawings: a board turned in perspective with a finger on its touch strip,
 * and a bubble level whose marks follow the device mode. Frames come from test::poseFrame and
 * configurations from test::configWith, so each case states only the angles or settings it varies.
 */
#include "kit/live/motion_pose.h"
#include "tests/kit/live/live_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace veltoria {
namespace {

using P = VeltoParam;
using Geometry = BoardPoseGeometry;

TEST(PoseSentence, NamesWhereTheBoardLeansFromTenDegrees) {
    // Only leaning sentences get this note; flat and upside-down ones end without it.
    const std::string noHeading = " No heading: the board has no compass.";
    const struct {
        double pitch;
        double roll;
        std::string sentence;
    } cases[] = {
        {9.99, -9.99, "Lying flat (level)."},
        {10, 0, "Tilted forward." + noHeading},
        {-12, 0, "Tilted back." + noHeading},
        {3, 45, "Rolled right." + noHeading},
        {25, -15, "Tilted forward, rolled left." + noHeading},
        {30, 120, "Tilted forward, rolled right." + noHeading},
        {0, -130, "Upside down."},
        {60, 121, "Upside down."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", roll " << c.roll);
        EXPECT_EQ(PoseTexts::sentence(c.pitch, c.roll), c.sentence);
    }
}

TEST(PoseTexts, AnglesAreWholeSignedDegrees) {
    // Angles round to whole degrees, so 12.4 reads 12 and −3.6 reads −4; the level label gives
    // roll before tilt.
    EXPECT_EQ(PoseTexts::tilt(12.4), "Tilt +12\u00B0");
    EXPECT_EQ(PoseTexts::roll(-3.6), "Roll -4\u00B0");
    EXPECT_EQ(PoseTexts::boardLabel(12.4, -3.6), "Tilt 12 degrees, roll -4 degrees");
    EXPECT_EQ(BubbleLevelLayout::accessibilityLabel(12.4, -3.6), "Level: roll -4, tilt 12");
}

TEST(Pose, ReadsCentidegreesAndTheTouchOnlyWhileTouched) {
    TelemetryFrame frame = test::poseFrame(12.34, -5.67);
    // Touch position 16383 reads as 1.0, but only once flagTouch is set.
    frame.touchPos = 16383;
    EXPECT_EQ(Pose::of(frame), (Pose{12.34, -5.67, std::nullopt}));
    frame.flags |= TelemetryFrame::flagTouch;
    EXPECT_EQ(Pose::of(frame).touch, 1.0);

    EXPECT_EQ(motionData(std::nullopt), MotionData::none);
    EXPECT_EQ(motionDataText(MotionData::none), "No sensor data yet.");
    // Calibrated without the IMU-valid flag is not ready, while no frame at all is none.
    frame.flags = TelemetryFrame::flagCalibrated;
    EXPECT_EQ(motionData(frame), MotionData::notReady);
    EXPECT_EQ(motionDataText(MotionData::notReady), "Motion sensor not ready.");
}

TEST(BoardPoseGeometry, FingerRunsAlongTheStrip) {
    // The finger runs from −stripWidth/2 at 0 through the centre at 0.5 to +stripWidth/2 at 1.
    EXPECT_DOUBLE_EQ(Geometry::fingerOffset(0), -Geometry::stripWidth / 2);
    EXPECT_DOUBLE_EQ(Geometry::fingerOffset(0.5), 0);
    EXPECT_DOUBLE_EQ(Geometry::fingerOffset(1), Geometry::stripWidth / 2);
}

TEST(BoardPoseGeometry, TurnsTheFarEdgeAwayAndFlatLeavesTheBoardAsDrawn) {
    const double halfW = Geometry::boardWidth / 2;
    const double halfH = Geometry::boardHeight / 2;
    // Flat, the projection leaves points as drawn.
    const auto flat = Geometry::projection(0, 0);
    const auto corner = flat.map(halfW, -halfH);
    EXPECT_DOUBLE_EQ(corner.x, halfW);
    EXPECT_DOUBLE_EQ(corner.y, -halfH);

    // Tilted forward, the top (front) edge lies further away, so it looks narrower than the
    // bottom edge; the centre stays.
    const auto forward = Geometry::projection(30, 0);
    EXPECT_LT(forward.map(halfW, -halfH).x, forward.map(halfW, halfH).x);
    EXPECT_LT(std::abs(forward.map(0, -halfH).y), halfH);
    EXPECT_DOUBLE_EQ(forward.map(0, 0).x, 0);
    EXPECT_DOUBLE_EQ(forward.map(0, 0).y, 0);

    // Rolled right, the right edge lies further away and looks shorter than the left one.
    const auto right = Geometry::projection(0, 30);
    EXPECT_LT(right.map(halfW, halfH).y, right.map(-halfW, halfH).y);
    EXPECT_LT(right.map(halfW, 0).x, halfW);

    // Edge on: tilted a quarter turn the board is a line across; rolled one, a line down.
    EXPECT_NEAR(Geometry::projection(90, 0).map(halfW, halfH).y, 0, 1e-9);
    EXPECT_NEAR(Geometry::projection(0, -90).map(halfW, halfH).x, 0, 1e-9);
}

TEST(LevelMarks, FollowTheMode) {
    const struct {
        const char* name;
        DeviceConfig config;
        LevelMarks marks;
    } cases[] = {
        {"touch", test::configWith({{P::mode, 0}, {P::gateDeg, 15}}), {std::nullopt, 45, {}}},
        {"tilt notes",
         test::configWith({{P::mode, 1}, {P::gateDeg, 15}, {P::tiltSpanDeg, 30}}),
         {15.0, 30, std::nullopt}},
        {"theremin", test::configWith({{P::mode, 2}, {P::gateDeg, 25}}), {25.0, 45, std::nullopt}},
        {"tilt plus strike",
         test::configWith({{P::mode, 3}, {P::gateDeg, 20}, {P::registerTilt, 1}}),
         {std::nullopt, 45, 20.0}},
        {"tilt plus strike, no register tilt",
         test::configWith({{P::mode, 3}, {P::gateDeg, 20}, {P::registerTilt, 0}}),
         {std::nullopt, 45, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelMarks::of(c.config), c.marks);
    }
}

TEST(BubbleLevelLayout, DiscRingsAndCrossFitTheSmallerSide) {
    // Radius is half the smaller side less 6: 200 / 2 − 6 = 94, and the scale 94 / 90 puts 90° on
    // the rim, so the rings stand at 30° and 60° and the cross spans 150 ± 94 and 100 ± 94.
    const auto level = BubbleLevelLayout::make({}, 300, 200);
    EXPECT_EQ(level.centre, (BubbleLevelLayout::Point{150, 100}));
    EXPECT_DOUBLE_EQ(level.radius, 94);
    const double k = 94.0 / 90;
    EXPECT_DOUBLE_EQ(level.scale, k);
    EXPECT_DOUBLE_EQ(level.rings[0], 30 * k);
    EXPECT_DOUBLE_EQ(level.rings[1], 60 * k);
    EXPECT_EQ(level.cross[0], (BubbleLevelLayout::Line{{56, 100}, {244, 100}}));
    EXPECT_EQ(level.cross[1], (BubbleLevelLayout::Line{{150, 6}, {150, 194}}));
    EXPECT_FALSE(level.band);
    EXPECT_TRUE(level.octaves.empty());
}

TEST(BubbleLevelLayout, BandRunsFromTheGateToTheEdgeAcrossTheSpan) {
    const auto level = BubbleLevelLayout::make({15.0, 45, std::nullopt}, 200, 200);
    const double k = level.scale;
    ASSERT_TRUE(level.band);
    const auto& band = *level.band;
    // The band is ±45° of span wide and runs from the gate at 15° up to 90°, so its height is 75
    // scaled degrees.
    EXPECT_DOUBLE_EQ(band.width, 90 * k);
    EXPECT_DOUBLE_EQ(band.height, 75 * k);
    EXPECT_DOUBLE_EQ(band.left, 100 - 45 * k);
    EXPECT_NEAR(band.top, 100 - 90 * k, 1e-9); // up to the disc's edge
    EXPECT_DOUBLE_EQ(band.edge.from.y, 100 - 15 * k);
    EXPECT_DOUBLE_EQ(band.edge.from.x, 100 - 45 * k);
    EXPECT_DOUBLE_EQ(band.edge.to.x, 100 + 45 * k);
    EXPECT_TRUE(level.octaves.empty());
}

TEST(BubbleLevelLayout, OctaveLinesStandAboveAndBelowWithTheirLabels) {
    const auto level = BubbleLevelLayout::make({std::nullopt, 45, 20.0}, 200, 200);
    const double k = level.scale;
    EXPECT_FALSE(level.band);
    ASSERT_EQ(level.octaves.size(), 2u);
    const auto& up = level.octaves[0];
    const auto& down = level.octaves[1];
    EXPECT_EQ(up.label, "octave up");
    EXPECT_DOUBLE_EQ(up.line.from.y, 100 - 20 * k);
    EXPECT_DOUBLE_EQ(up.line.from.x, 100 - level.radius);
    EXPECT_DOUBLE_EQ(up.line.to.x, 100 + level.radius);
    // Labels sit 8 units outside their lines, above for the upper line and below for the lower.
    EXPECT_DOUBLE_EQ(up.labelCentre.y, 100 - 20 * k - 8);
    EXPECT_EQ(down.label, "octave down");
    EXPECT_DOUBLE_EQ(down.line.from.y, 100 + 20 * k);
    EXPECT_DOUBLE_EQ(down.labelCentre.y, 100 + 20 * k + 8);
}

TEST(BubbleLevelLayout, BubbleMovesLikeABubbleAndStopsAtTheEdge) {
    const auto level = BubbleLevelLayout::make({}, 200, 200);
    const double k = level.scale;
    // Forward tilt moves the bubble up and right roll moves it right, each by angle times scale;
    // pitch stops at 90 and roll at −90, so 120 and −175 land on the rim.
    EXPECT_EQ(level.bubble(0, 0), level.centre);
    const auto forwardRight = level.bubble(30, 45);
    EXPECT_DOUBLE_EQ(forwardRight.x, 100 + 45 * k);
    EXPECT_DOUBLE_EQ(forwardRight.y, 100 - 30 * k);
    EXPECT_EQ(level.bubble(120, 0), level.bubble(90, 0));
    EXPECT_DOUBLE_EQ(level.bubble(120, 0).y, 100 - 90 * k);
    EXPECT_EQ(level.bubble(0, -175), level.bubble(0, -90));
}

} // namespace
} // namespace veltoria
