/*
 * Tests ScrollingPlot::update, which takes the telemetry points, two acceleration series, a view
 * and one path sink per series, and returns a plan. The plan either keeps the picture, scrolls it
 * by a whole number of pixels while redrawing a strip from `from`, or redraws it completely,
 * tracing lines into the sinks. The plot keeps state from one update to the next, so the order of
 * the steps in the first test matters. The recorded paths of a scrolled strip are checked against
 * a fresh full drawing.
 */
#include "kit/live/scrolling_plot.h"
#include "tests/kit/live/live_frames.h"
#include "tests/kit/live/path_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace veltoria {
namespace {

using Plan = ScrollingPlot::Plan;
using Kind = ScrollingPlot::Plan::Kind;
using test::PathRecorder;

/// X acceleration swinging at 100 Hz from host time 95 s to `until`.
TelemetryModel::Points swinging(double until, double from = 95) {
    // Points are 0.01 s apart, which is one pixel in viewAt. The 1e-9 tolerance keeps the point at
    // `until` despite rounding in from + i * 0.01, so swinging(100) holds 501 points. The sequence
    // number is the time in hundredths of a second, modulo 16384.
    TelemetryModel::Points points;
    for (int i = 0; from + i * 0.01 <= until + 1e-9; ++i) {
        const double time = from + i * 0.01;
        const int seq = static_cast<int>(std::lround(time * 100)) % 16384;
        const auto mg = static_cast<int>(std::lround(800 * std::sin(time * 7)));
        points.pushBack({time - 50, time, false, test::motionFrame(seq, {mg, 0, 1000})});
    }
    return points;
}

// These are the first two series of the acceleration chart. The tests below treat series 0 as the
// solid line and series 1 as the dashed one.
std::vector<ChartSeries> xAndY() {
    const ChartDefinition acceleration = SensorCharts::acceleration();
    return {acceleration.series[0], acceleration.series[1]};
}

/// A picture 1000 × 100 pixels of 10 s (100 pixels a second) from −1 to 1 g.
ScrollingPlot::View viewAt(double end) {
    // A 10 s window over 1000 pixels gives 100 pixels per second. A 2 g range over 100 pixels
    // gives 50 pixels per g, so 0 g lies at y = 50.
    return {.end = end,
            .window = 10,
            .breakAfter = 0.25,
            .range = {-1, 1},
            .width = 1000,
            .height = 100,
            .scale = 1};
}

/// Updates `plot` with one recorder per series.
struct Traced {
    Plan plan;
    std::vector<PathRecorder> series;
};

// The recorder vector is sized before any address is taken and never grows afterwards, so the sink
// pointers stay valid during plot.update. The sinks are passed in the same order as the series.
Traced update(ScrollingPlot& plot, const TelemetryModel::Points& points,
              const ScrollingPlot::View& view) {
    const std::vector<ChartSeries> series = xAndY();
    Traced traced{{}, std::vector<PathRecorder>(series.size())};
    std::vector<ChartPathSink*> sinks;
    for (PathRecorder& recorder : traced.series) {
        sinks.push_back(&recorder);
    }
    traced.plan = plot.update(points, series, view, sinks);
    return traced;
}

// Each step changes the view and points left by the step before. The plan fits a right edge of
// floor(end × 100) pixels. For example, 100.001 and 100.005 both give 10000, so the picture is
// kept. Moving to 100.035 gives 10003, a scroll of 3, and then 100.085 gives 10008, a scroll of 5.
// At 25 pixels per g, moving a range end by 0.004 g shifts lines by 0.1 pixel, so the picture is
// kept, while 0.05 g shifts them by 1.25 pixels, so it is redrawn.
TEST(ScrollingPlot, ScrollsByWholePixelsAndRedrawsOnlyWhenItMust) {
    struct Step {
        const char* name;
        std::function<void(ScrollingPlot::View&, TelemetryModel::Points&)> change;
        Kind kind;
        int shift = 0;
    };
    const Step steps[] = {
        {"the first picture is drawn afresh", [](auto&, auto&) {}, Kind::redraw},
        {"nothing new keeps it", [](auto&, auto&) {}, Kind::keep},
        {"less than a pixel later, with no new point, keeps it",
         [](auto& view, auto&) { view.end += 0.004; }, Kind::keep},
        {"three pixels later with new points scrolls by three",
         [](auto& view, auto& points) {
             view.end += 0.03;
             points = swinging(100.03);
         },
         Kind::scroll, 3},
        {"a new point at the same pixel redraws a strip in place",
         [](auto&, auto& points) { points = swinging(100.04); }, Kind::scroll, 0},
        {"time moving on without points scrolls", [](auto& view, auto&) { view.end += 0.05; },
         Kind::scroll, 5},
        {"a new range redraws",
         [](auto& view, auto&) {
             view.range = {-2, 2};
         },
         Kind::redraw},
        {"a range that moves a line less than half a pixel keeps the picture's scale",
         [](auto& view, auto&) {
             view.range = {-2.004, 2.003};
         },
         Kind::keep},
        {"one that moves it more redraws",
         [](auto& view, auto&) {
             view.range = {-2.05, 2};
         },
         Kind::redraw},
        {"a new size redraws", [](auto& view, auto&) { view.width = 900; }, Kind::redraw},
        {"a new scale redraws", [](auto& view, auto&) { view.scale = 2; }, Kind::redraw},
        {"a new break interval redraws", [](auto& view, auto&) { view.breakAfter = 1; },
         Kind::redraw},
        {"a step back in time (a paused display) redraws",
         [](auto& view, auto&) { view.end -= 0.05; }, Kind::redraw},
        {"a long jump (a resumed display) redraws", [](auto& view, auto&) { view.end += 2; },
         Kind::redraw},
        {"a history without the points drawn last (a reset) redraws",
         [](auto&, auto& points) { points = swinging(102, 101); }, Kind::redraw},
        {"an empty range draws nothing",
         [](auto& view, auto&) {
             view.range = {1, 1};
         },
         Kind::redraw},
    };
    ScrollingPlot plot;
    ScrollingPlot::View view = viewAt(100.001);
    TelemetryModel::Points points = swinging(100);
    // Each step's change is applied before the update, so the view and the points accumulate over
    // the whole list.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(view, points);
        const Traced traced = update(plot, points, view);
        EXPECT_EQ(traced.plan.kind, step.kind);
        if (step.kind == Kind::scroll) {
            EXPECT_EQ(traced.plan.shift, step.shift);
        }
    }
}

// Two plots reach the same data and view by different routes. One redraws at 100.001 and then
// scrolls 3 pixels at 100.031; the other draws everything once at 100.031. Their paths must agree
// where they overlap.
TEST(ScrollingPlot, AStripGoesOnWithTheLineAsDrawingAfreshDrawsIt) {
    ScrollingPlot scrolled;
    update(scrolled, swinging(100), viewAt(100.001));
    // A tick later: three more points, three pixels on.
    const TelemetryModel::Points points = swinging(100.03);
    const Traced strip = update(scrolled, points, viewAt(100.031));
    ASSERT_EQ(strip.plan.kind, Kind::scroll);
    ScrollingPlot fresh;
    const Traced whole = update(fresh, points, viewAt(100.031));
    ASSERT_EQ(whole.plan.kind, Kind::redraw);

    // The solid line: the strip starts at a point of the whole line, left of the columns it
    // redraws, and goes on exactly as the whole line does from there.
    const std::vector<std::string>& part = strip.series[0].steps;
    const std::vector<std::string>& all = whole.series[0].steps;
    ASSERT_GE(part.size(), 4u);
    EXPECT_EQ(part[0][0], 'M');
    double x = 0;
    // Skipping "M " leaves the x coordinate at the start of the string.
    ASSERT_EQ(std::sscanf(part[0].c_str() + 2, "%lf", &x), 1);
    // The strip's first point lies more than three pixels left of where redrawing starts. The
    // redrawn columns sit within the last ten pixels of the 1000-wide picture.
    EXPECT_LT(x + 3, strip.plan.from);
    EXPECT_GT(strip.plan.from, 990);
    std::size_t at = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Comparing from the second character onward ignores the letter, so the strip's "M" can
        // match an "L" of the whole line. The loop keeps the last match.
        if (all[i].substr(1) == part[0].substr(1)) {
            at = i;
        }
    }
    ASSERT_LT(at, all.size());
    EXPECT_EQ(
        std::vector<std::string>(part.begin() + 1, part.end()),
        std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(at) + 1, all.end()));
    // The dashed line's strip ends as the whole one does: its dashes run on from the data.
    const std::vector<std::string>& dashes = strip.series[1].steps;
    const std::vector<std::string>& allDashes = whole.series[1].steps;
    ASSERT_GE(dashes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(dashes.end() - 2, dashes.end()),
              std::vector<std::string>(allDashes.end() - 2, allDashes.end()));
}

// A single point at host time 99.5 with 0 g on X lies half a second before the right edge at 1000,
// so it sits at x = 950 and y = 50. This test also checks how ScrollingPlot::edge turns an end
// time into the pixel column of the right edge.
TEST(ScrollingPlot, DotsAreSmallRingsAndEdgesStandOnWholePixels) {
    TelemetryModel::Points points;
    points.pushBack({0, 99.5, false, test::motionFrame(1, {0, 0, 1000})});
    ScrollingPlot plot;
    ScrollingPlot::View view = viewAt(100.0049);
    view.scale = 2;
    const Traced traced = update(plot, points, view);
    // The lone point at x = 950, y = 50: a ring 1.5 points (3 pixels) across, closed by going
    // once more onto its first side; then the line starts there.
    const std::vector<std::string>& steps = traced.series[0].steps;
    // The ring begins 1.5 to the right of its centre. Steps 1 to 12 go around twelve sides back to
    // that start, and step 13 repeats step 1 to close it. The last step moves to the centre to
    // start the line.
    ASSERT_EQ(steps.size(), 15u);
    EXPECT_EQ(steps.front(), "M 951.50,50.00");
    EXPECT_EQ(steps[12], "L 951.50,50.00");
    EXPECT_EQ(steps[13], steps[1]);
    EXPECT_EQ(steps.back(), "M 950.00,50.00");
    // 100.0049 × 100 = 10000.49 and 100.0051 × 100 = 10000.51 both give 10000, so the edge rounds
    // down rather than to nearest. 100.015 gives 10001.
    EXPECT_EQ(ScrollingPlot::edge(100.0049, 10, 1000), 10000);
    EXPECT_EQ(ScrollingPlot::edge(100.0051, 10, 1000), 10000);
    EXPECT_EQ(ScrollingPlot::edge(100.015, 10, 1000), 10001);
}

} // namespace
} // namespace veltoria
