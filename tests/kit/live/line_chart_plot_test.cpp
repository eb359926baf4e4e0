/*
 * Checks the pure functions behind a live sensor chart: how a window of telemetry points becomes a
 * value range, a traced path with its breaks, label and accessibility strings and band rows, and
 * how each SensorCharts series reads a frame in its units. Points are built with at() and xAt(),
 * so each carries one chosen X acceleration at a chosen host time, and traced paths are recorded
 * with the chart's own number format so expected steps match character for character.
 */
#include "kit/live/line_chart_plot.h"
#include "tests/kit/live/live_frames.h"
#include "tests/kit/live/path_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veltoria {
namespace {

namespace Plot = LineChartPlot;
using test::motionFrame;
using test::pointsOf;

// The host time fills the second field and the first is set 100 lower, so a plot that windowed on
// the first field would find every point outside the windows ending at 100 used below.
TelemetryPoint at(double hostTime, TelemetryFrame frame, bool gapBefore = false) {
    return {hostTime - 100, hostTime, gapBefore, frame};
}

/// A frame whose X acceleration reads `g`; invalid motion data when `valid` is false.
TelemetryFrame xAt(double g, bool valid = true) {
    // The value is scaled to milli-g and truncated by the int cast, so xAt(90) stores 90000;
    // clearing every flag drops the calibrated flag as well as the valid one.
    TelemetryFrame frame = motionFrame(1, {static_cast<int>(g * 1000), 0, 0});
    if (!valid) {
        frame.flags = 0;
    }
    return frame;
}

ChartSeries xSeries() {
    // Series 0 of the acceleration chart is X, which the accessibility string below names first.
    return SensorCharts::acceleration().series[0];
}

/// Records a traced path with its numbers written as the chart writes them.
struct Recorder : test::PathRecorder {
    // Formatting with Plot::number makes expected steps read like chart output, such as "10.0" and
    // "0.00".
    Recorder() : PathRecorder(Plot::number) {}
};

TEST(LineChartPlot, RangeFollowsTheDataWithHeadroomAndMinimumSpan) {
    struct Case {
        const char* name;
        ChartDefinition definition;
        std::vector<TelemetryPoint> points;
        ValueRange expected;
    };
    // A minSpan of 0.5, no fixed range and the X series alone, in the order the range call below
    // reads them.
    const ChartDefinition single{"T", "g", 0.5, std::nullopt, {xSeries()}};
    // The data span is widened by 15% split evenly: 90 to 150 spans 60, grows to 69 and gains 4.5
    // each side; 0 to 1 becomes −0.075 to 1.075. When that is under minSpan the range is minSpan
    // wide around the data's middle, so 0.98 and 1.02 give 0.75 to 1.25. With no usable value the
    // single chart falls back to ±0.5, not a 0.5-wide span.
    const Case cases[] = {
        {"no points: acceleration", SensorCharts::acceleration(), {}, {-0.5, 0.5}},
        {"no points: rotation rate", SensorCharts::rotationRate(), {}, {-20, 20}},
        {"no points: orientation is fixed", SensorCharts::orientation(), {}, {-180, 180}},
        {"steady 1 g on Z with its magnitude",
         SensorCharts::acceleration(),
         {at(95, motionFrame(1)), at(96, motionFrame(2))},
         {-0.075, 1.075}},
        {"a flat signal spans minSpan",
         single,
         {at(95, xAt(0.98)), at(96, xAt(1.02))},
         {0.75, 1.25}},
        {"values 90 to 150 take 1/1.15 of the height",
         single,
         {at(95, xAt(90)), at(96, xAt(150))},
         {85.5, 154.5}},
        {"points left of the window do not count",
         single,
         {at(89.9, xAt(30)), at(95, xAt(1))},
         {0.75, 1.25}},
        {"frames without valid motion give no value", single, {at(95, xAt(5, false))}, {-0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window ends at 100 and is 10 long, so the point at 89.9 is left out.
        const ValueRange range = Plot::range(pointsOf(c.points), c.definition.series, 100, 10,
                                             c.definition.minSpan, c.definition.fixed);
        EXPECT_NEAR(range.lower, c.expected.lower, 1e-9);
        EXPECT_NEAR(range.upper, c.expected.upper, 1e-9);
    }
}

TEST(LineChartPlot, NumbersTakeFewerDecimalsAsTheyGrow) {
    // Below 10 a number keeps two decimals, below 100 one, and from 100 on none; 1.075, 12.25 and
    // 154.5 come out as 1.07, 12.2 and 154.
    const std::pair<double, const char*> cases[] = {
        {1.075, "1.07"}, {-0.075, "-0.07"}, {0, "0.00"},    {9.5, "9.50"},
        {85.5, "85.5"},  {-12.25, "-12.2"}, {154.5, "154"}, {-180, "-180"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Plot::number(value), text);
    }
}

TEST(LineChartPlot, LegendAndAccessibilityReadTheNewestPoint) {
    const ChartDefinition accel = SensorCharts::acceleration();
    const auto none = pointsOf({});
    // An en dash stands for a missing value.
    EXPECT_EQ(Plot::latestValue(none, accel.series[0]), "\u2013");
    EXPECT_EQ(Plot::accessibilityValue(none, accel.series),
              "X no value, Y no value, Z no value, |a| no value");
    EXPECT_EQ(Plot::accessibilityLabel(accel.title, accel.unit), "Acceleration chart, g");

    // The newest point counts even when it lies outside the window.
    const auto points = pointsOf({at(1, motionFrame(1)), at(2, motionFrame(2, {-120, 30, 990}))});
    EXPECT_EQ(Plot::latestValue(points, accel.series[0]), "-0.12");
    // The newest frame's X is −120 milli-g, and its magnitude sqrt(0.12² + 0.03² + 0.99²) ≈ 0.9977
    // reads 1.00.
    EXPECT_EQ(Plot::accessibilityValue(points, accel.series), "X -0.12, Y 0.03, Z 0.99, |a| 1.00");
    const auto invalid = pointsOf({at(1, xAt(1, false))});
    // Series 3 is the magnitude; an invalid frame gives it no value either.
    EXPECT_EQ(Plot::latestValue(invalid, accel.series[3]), "\u2013");

    EXPECT_EQ(Plot::windowText(10), "last 10 s");
    // The window length is cut down to whole seconds, not rounded.
    EXPECT_EQ(Plot::windowText(10.9), "last 10 s");
}

TEST(LineChartPlot, ZeroLineOnlyWhenTheRangeHoldsZero) {
    // The zero line sits upper / (upper − lower) of the height from the top: 115 × 1.075 / 1.15 =
    // 107.5; a range that misses zero has none.
    EXPECT_NEAR(*Plot::zeroLineY({-0.075, 1.075}, 115), 107.5, 1e-9);
    EXPECT_NEAR(*Plot::zeroLineY({-180, 180}, 140), 70, 1e-9);
    EXPECT_EQ(Plot::zeroLineY({0.75, 1.25}, 140), std::nullopt);
    EXPECT_EQ(Plot::zeroLineY({-2, -1}, 140), std::nullopt);
}

TEST(LineChartPlot, BandRowsShareTheBandBetweenTheRowsItCrosses) {
    using Rows = std::vector<Plot::RowCover>;
    struct Case {
        const char* name;
        double y;
        double thickness;
        Rows rows;
    };
    // The band runs from y − t/2 to y + t/2, and each of the 140 rows it touches gets the length
    // lying inside it: y 10.125 spans 9.875 to 10.375, giving 0.125 to row 9 and 0.375 to row 10.
    // Parts above row 0 or past row 139 are dropped, so a band on either edge keeps only half.
    const Case cases[] = {
        {"inside one row", 10.5, 0.5, {{10, 0.5}}},
        {"on a row boundary", 10, 0.5, {{9, 0.25}, {10, 0.25}}},
        {"off centre", 10.125, 0.5, {{9, 0.125}, {10, 0.375}}},
        {"thicker than a row", 5, 3, {{3, 0.5}, {4, 1}, {5, 1}, {6, 0.5}}},
        {"cut at the top", 0, 0.5, {{0, 0.25}}},
        {"cut at the bottom", 140, 0.5, {{139, 0.25}}},
        {"above the plot", -1, 0.5, {}},
        {"below the plot", 141, 0.5, {}},
        {"not a number", std::nan(""), 0.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows rows = Plot::bandRows(c.y, c.thickness, 140);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].row, c.rows[i].row);
            EXPECT_NEAR(rows[i].cover, c.rows[i].cover, 1e-12);
        }
    }
}

TEST(LineChartPlot, TraceBreaksAtGapsPausesAndMissingValues) {
    struct Case {
        const char* name;
        std::vector<TelemetryPoint> points;
        double breakAfter;
        std::vector<std::string> steps;
    };
    // A 100 × 100 plot of the last 10 s ending at 100, range 0 … 2: x = (t − 90) × 10,
    // y = 100 − 50 v.
    const Case cases[] = {
        {"a steady stream is one line",
         {at(91, xAt(1)), at(91.02, xAt(1)), at(91.04, xAt(2))},
         0.25,
         {"M 10.0,50.0", "L 10.2,50.0", "L 10.4,0.00"}},
        {"a frame without valid motion breaks every line",
         {at(91, xAt(1)), at(91.02, xAt(1, false)), at(91.04, xAt(1))},
         0.25,
         {"M 10.0,50.0", "M 10.4,50.0"}},
        {"a missing frame breaks even a short step",
         {at(91, xAt(1)), at(91.2, xAt(1), true)},
         0.4,
         {"M 10.0,50.0", "M 12.0,50.0"}},
        {"at 1 Hz points a second apart are joined",
         {at(91, xAt(1)), at(92, xAt(1))},
         Plot::breakInterval(1),
         {"M 10.0,50.0", "L 20.0,50.0"}},
        {"a pause longer than the break interval breaks",
         {at(91, xAt(1)), at(91.5, xAt(1))},
         0.4,
         {"M 10.0,50.0", "M 15.0,50.0"}},
        {"the half second before the window leads in; older points are skipped",
         {at(89.4, xAt(1)), at(89.6, xAt(1)), at(89.8, xAt(1))},
         0.25,
         {"M -4.00,50.0", "L -2.00,50.0"}},
        {"values beyond the range are drawn on its edge",
         {at(91, xAt(-5)), at(91.02, xAt(7))},
         0.25,
         {"M 10.0,100", "L 10.2,0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // Arguments in order: points, series, window end 100, window length 10, break interval,
        // range 0 to 2, width 100 and height 100.
        Plot::trace(pointsOf(c.points), xSeries(), 100, 10, c.breakAfter, {0, 2}, 100, 100,
                    recorder);
        EXPECT_EQ(recorder.steps, c.steps);
    }
}

TEST(LineChartPlot, TraceDrawsNothingOnAnEmptyPlotOrRange) {
    const auto points = pointsOf({at(91, xAt(1)), at(92, xAt(1))});
    // A zero width or a range with no height leaves nothing to map onto, and the trace must then
    // emit no step.
    for (const auto& [range, width] :
         {std::pair{ValueRange{0, 2}, 0.0}, std::pair{ValueRange{1, 1}, 100.0}}) {
        Recorder recorder;
        Plot::trace(points, xSeries(), 100, 10, 4, range, width, 100, recorder);
        EXPECT_TRUE(recorder.steps.empty());
    }
}

TEST(LineChartPlot, BreakIntervalFollowsTheStreamRate) {
    // Each pair fits 4 / rate held between 0.25 and 4: rate 10 gives 0.4, rate 16 already hits the
    // 0.25 floor, and rate 0 takes the ceiling of 4.
    const std::pair<double, double> cases[] = {{0, 4},     {1, 4},     {2, 2},     {10, 0.4},
                                               {16, 0.25}, {50, 0.25}, {100, 0.25}};
    for (const auto& [rate, interval] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_DOUBLE_EQ(Plot::breakInterval(rate), interval);
    }
}

TEST(LineChartPlot, PausedDisplayEndsAtTheLastFrame) {
    // While paused with a known last frame the display ends there; otherwise it ends at the third
    // argument.
    EXPECT_EQ(Plot::end(true, 42.0, 50.0), 42.0);
    EXPECT_EQ(Plot::end(true, std::nullopt, 50.0), 50.0);
    EXPECT_EQ(Plot::end(false, 42.0, 50.0), 50.0);
    // With no reported rate the fallback of 50 is used, but a reported 0 is kept.
    EXPECT_EQ(Plot::streamRate(std::nullopt, 50), 50);
    EXPECT_EQ(Plot::streamRate(0, 50), 0); // an acknowledged stop
    EXPECT_EQ(Plot::streamRate(100, 50), 100);
}

TEST(SensorCharts, SeriesReadTheFrameInTheirUnits) {
    TelemetryFrame frame = motionFrame(1, {300, -400, 0});
    frame.gyroDdps = {125, -10, 3};
    frame.pitchCdeg = -1234;
    frame.rollCdeg = 17999;
    const auto expect = [&](const ChartDefinition& definition, std::vector<double> expected) {
        SCOPED_TRACE(definition.title);
        ASSERT_EQ(definition.series.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // value_or(-999) turns a missing value into a failed comparison instead of an empty
            // optional dereference.
            EXPECT_NEAR(definition.series[i].value(frame).value_or(-999), expected[i], 1e-9)
                << definition.series[i].id;
        }
    };
    // Acceleration is milli-g over 1000, so 0.3 and −0.4 give magnitude 0.5; gyro readings over 10
    // give degrees per second, and pitch and roll centidegrees over 100.
    expect(SensorCharts::acceleration(), {0.3, -0.4, 0, 0.5});
    expect(SensorCharts::rotationRate(), {12.5, -1, 0.3});
    expect(SensorCharts::orientation(), {-12.34, 179.99});
}

} // namespace
} // namespace veltoria
