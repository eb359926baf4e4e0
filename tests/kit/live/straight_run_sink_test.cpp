/*
 * Tests StraightRunSink, which wraps another ChartPathSink. Within each segment it passes on one
 * line per straight run, keeping every bend and reversal and dropping repeated points. It holds
 * the last line back until finish(), so each test plays a path into it and then calls finish
 * before reading the recorder.
 */
#include "kit/live/straight_run_sink.h"
#include "tests/kit/live/path_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veltoria {
namespace {

using test::PathRecorder;
using test::PathStep;

// The points are passed on as they are, so they are written in full.
std::string exactly(double value) {
    // std::to_string writes six decimals instead of the recorder's default two.
    return std::to_string(value);
}

// Records the expected path through a plain recorder, so the expected and actual steps are
// compared as identical strings.
std::vector<std::string> record(const std::vector<PathStep>& path) {
    PathRecorder recorder(exactly);
    test::play(path, recorder);
    return recorder.steps;
}

// A point 1e-9 off the line still continues the run, while one 0.01 off counts as a bend. Going
// back along the same line, from x 2 to 1, is kept as a bend, and an 'M' always ends the current
// run.
TEST(StraightRunSink, GivesEachStraightRunAsOneLine) {
    struct Case {
        const char* name;
        std::vector<PathStep> in;
        std::vector<PathStep> out;
    };
    const Case cases[] = {
        {"a flat run",
         {{'M', 0, 5}, {'L', 1, 5}, {'L', 2.5, 5}, {'L', 3, 5}},
         {{'M', 0, 5}, {'L', 3, 5}}},
        {"a slope, then a turn",
         {{'M', 0, 0}, {'L', 1, 1}, {'L', 2, 2}, {'L', 3, 2}, {'L', 4, 2}},
         {{'M', 0, 0}, {'L', 2, 2}, {'L', 4, 2}}},
        {"every bend is kept",
         {{'M', 0, 0}, {'L', 1, 1}, {'L', 2, 0}, {'L', 3, 1}},
         {{'M', 0, 0}, {'L', 1, 1}, {'L', 2, 0}, {'L', 3, 1}}},
        {"turning back on the same line is a bend",
         {{'M', 0, 0}, {'L', 2, 0}, {'L', 1, 0}},
         {{'M', 0, 0}, {'L', 2, 0}, {'L', 1, 0}}},
        {"repeated points are dropped",
         {{'M', 0, 0}, {'L', 0, 0}, {'L', 1, 0}, {'L', 1, 0}, {'L', 1, 1}},
         {{'M', 0, 0}, {'L', 1, 0}, {'L', 1, 1}}},
        {"a run ends at a new segment",
         {{'M', 0, 0}, {'L', 1, 0}, {'L', 2, 0}, {'M', 2, 0}, {'L', 3, 0}, {'L', 4, 0}},
         {{'M', 0, 0}, {'L', 2, 0}, {'M', 2, 0}, {'L', 4, 0}}},
        {"a lone point stays a dot", {{'M', 3, 3}, {'M', 4, 4}}, {{'M', 3, 3}, {'M', 4, 4}}},
        {"far below a pixel off the line still runs on",
         {{'M', 0, 0}, {'L', 1, 1e-9}, {'L', 2, 0}},
         {{'M', 0, 0}, {'L', 2, 0}}},
        {"a hundredth of a pixel off the line bends",
         {{'M', 0, 0}, {'L', 1, 0.01}, {'L', 2, 0}},
         {{'M', 0, 0}, {'L', 1, 0.01}, {'L', 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathRecorder recorder(exactly);
        StraightRunSink runs(recorder);
        test::play(c.in, runs);
        runs.finish();
        EXPECT_EQ(recorder.steps, record(c.out));
    }
}

// Only the segment start is forwarded until finish() releases the held line. A second finish()
// adds nothing.
TEST(StraightRunSink, HoldsTheLastLineUntilFinished) {
    PathRecorder recorder(exactly);
    StraightRunSink runs(recorder);
    runs.startSegment(0, 0);
    runs.lineTo(1, 0);
    EXPECT_EQ(recorder.steps, record({{'M', 0, 0}}));
    runs.finish();
    runs.finish();
    EXPECT_EQ(recorder.steps, record({{'M', 0, 0}, {'L', 1, 0}}));
}

} // namespace
} // namespace veltoria
