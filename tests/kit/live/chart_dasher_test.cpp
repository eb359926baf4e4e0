/*
 * Checks ChartDasher, which takes a path of segment starts and line points and passes a
 * PathRecorder only the parts that fall on the drawn entries of an alternating drawn/gap length
 * pattern. The first test plays fixed paths and compares the recorded steps, written as "M x,y" or
 * "L x,y" with two decimals. The second cuts one path at every point, carries on in a fresh dasher
 * from the first one's saved state, and compares the drawn lines with an uncut run.
 */
#include "kit/live/chart_dasher.h"
#include "tests/kit/live/path_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

using test::PathRecorder;
using test::PathStep;

TEST(ChartDasher, CutsThePathIntoTheDrawnPiecesOfThePattern) {
    struct Case {
        const char* name;
        std::vector<double> pattern;
        std::vector<PathStep> path;
        std::vector<std::string> pieces;
    };
    // Lengths are measured along the path. In the second case the first dash of 6 uses 4 along x
    // and 2 along y, ending at 4,2; the gap of 3 then skips to 4,5, and the next dash stops where
    // the path ends at 4,10.
    const Case cases[] = {
        {"a straight line",
         {6, 3},
         {{'M', 0, 0}, {'L', 20, 0}},
         {"M 0.00,0.00", "L 6.00,0.00", "M 9.00,0.00", "L 15.00,0.00", "M 18.00,0.00",
          "L 20.00,0.00"}},
        {"the pattern runs on across points; a piece keeps the point it bends at",
         {6, 3},
         {{'M', 0, 0}, {'L', 4, 0}, {'L', 4, 4}, {'L', 4, 10}},
         {"M 0.00,0.00", "L 4.00,0.00", "L 4.00,2.00", "M 4.00,5.00", "L 4.00,10.00"}},
        {"a gap across a point",
         {2, 3},
         {{'M', 0, 0}, {'L', 3, 0}, {'L', 3, 5}},
         {"M 0.00,0.00", "L 2.00,0.00", "M 3.00,2.00", "L 3.00,4.00"}},
        {"every segment starts the pattern afresh",
         {6, 3},
         {{'M', 0, 0}, {'L', 8, 0}, {'M', 0, 5}, {'L', 8, 5}},
         {"M 0.00,0.00", "L 6.00,0.00", "M 0.00,5.00", "L 6.00,5.00"}},
        {"a four-entry pattern",
         {8, 3, 2, 3},
         {{'M', 0, 0}, {'L', 0, 20}},
         {"M 0.00,0.00", "L 0.00,8.00", "M 0.00,11.00", "L 0.00,13.00", "M 0.00,16.00",
          "L 0.00,20.00"}},
        {"a slanted line is cut along its length",
         {5, 5},
         {{'M', 0, 0}, {'L', 6, 8}},
         {"M 0.00,0.00", "L 3.00,4.00"}},
        {"repeated points change nothing",
         {6, 3},
         {{'M', 0, 0}, {'L', 4, 0}, {'L', 4, 0}, {'L', 8, 0}},
         {"M 0.00,0.00", "L 4.00,0.00", "L 6.00,0.00"}},
        {"a lone point has no piece", {6, 3}, {{'M', 1, 1}}, {}},
        {"an odd last entry is ignored",
         {6, 3, 1},
         {{'M', 0, 0}, {'L', 12, 0}},
         {"M 0.00,0.00", "L 6.00,0.00", "M 9.00,0.00", "L 12.00,0.00"}},
        {"a pattern without a drawn length draws nothing", {0, 0}, {{'M', 0, 0}, {'L', 9, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathRecorder recorder;
        ChartDasher dasher(c.pattern, recorder);
        test::play(c.path, dasher);
        // The dasher writes straight into the recorder, so the expected pieces are its whole
        // output: a lone point or a pattern with no drawn length leaves no step at all, not even a
        // move.
        EXPECT_EQ(recorder.steps, c.pieces);
    }
}

/// The straight lines a recorded path draws, each as "x,y-x,y", in order.
std::vector<std::string> linesOf(const std::vector<std::string>& steps) {
    std::vector<std::string> lines;
    std::string at;
    for (const std::string& step : steps) {
        // Steps read "M x,y" or "L x,y", so dropping the first two characters leaves the point.
        const std::string point = step.substr(2);
        // A piece keeps every path point it passes, so the uncut run already has a line ending at
        // the stop point; the resumed run starts there with a move, which only sets `at`, so both
        // lists hold the same lines.
        if (step[0] == 'L') {
            lines.push_back(at + "-" + point);
        }
        at = point;
    }
    return lines;
}

/// Hands a path on moved `dx` along x.
struct Moved : ChartPathSink {
    Moved(ChartPathSink& to, double by) : target(to), dx(by) {}
    // Adding dx back undoes the −5 the test applies to the resumed points, so the recorded
    // coordinates match the uncut run.
    void startSegment(double x, double y) override { target.startSegment(x + dx, y); }
    void lineTo(double x, double y) override { target.lineTo(x + dx, y); }
    ChartPathSink& target;
    double dx;
};

TEST(ChartDasher, GoesOnFromASavedStateAsIfNeverStopped) {
    const std::vector<double> pattern = {6, 3, 2, 3};
    const std::vector<PathStep> path = {{'M', 0, 0},  {'L', 4, 0},   {'L', 4, 7},
                                        {'L', 13, 7}, {'L', 13, 8},  {'M', 20, 0},
                                        {'L', 29, 0}, {'L', 29, 20}, {'L', 31, 21}};
    PathRecorder whole;
    ChartDasher dasher(pattern, whole);
    test::play(path, dasher);
    // Split runs from 1 to 8, so the stop falls after every point, including just before the
    // second 'M' at split 5 and just after it at split 6.
    for (std::size_t split = 1; split < path.size(); ++split) {
        SCOPED_TRACE(split);
        // The walk stops after `split` points and goes on in another dasher, with the picture
        // moved 5 to the left in between.
        const auto middle = path.begin() + static_cast<std::ptrdiff_t>(split);
        PathRecorder recorder;
        ChartDasher first(pattern, recorder);
        test::play({path.begin(), middle}, first);
        Moved back(recorder, 5);
        ChartDasher second(pattern, back);
        // The saved state is shifted by the same −5 as the points that follow, so it stays in the
        // same frame as them.
        second.resume(first.state().shifted(-5));
        // Each remaining step goes through its own play call, so the second dasher must carry on
        // across calls as well as across the resume; a leading 'L' has no 'M' before it in this
        // dasher.
        for (PathStep step : std::vector<PathStep>(middle, path.end())) {
            step.x -= 5;
            test::play({step}, second);
        }
        // The same lines, the piece that ran across the stop only broken in two there.
        EXPECT_EQ(linesOf(recorder.steps), linesOf(whole.steps));
    }
}

} // namespace
} // namespace veltoria
