#include "kit/live/straight_run_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veltoria {
namespace {

/// Records a path as "M x,y" for segment starts and "L x,y" for lines.
struct Recorder : ChartPathSink {
    std::vector<std::string> steps;
    void startSegment(double x, double y) override { steps.push_back(step('M', x, y)); }
    void lineTo(double x, double y) override { steps.push_back(step('L', x, y)); }
    static std::string step(char kind, double x, double y) {
        return std::string(1, kind) + " " + std::to_string(x) + "," + std::to_string(y);
    }
};

struct Step {
    char kind;
    double x;
    double y;
};

std::vector<std::string> record(const std::vector<Step>& steps) {
    Recorder recorder;
    for (const Step& step : steps) {
        step.kind == 'M' ? recorder.startSegment(step.x, step.y) : recorder.lineTo(step.x, step.y);
    }
    return recorder.steps;
}

TEST(StraightRunSink, GivesEachStraightRunAsOneLine) {
    struct Case {
        const char* name;
        std::vector<Step> in;
        std::vector<Step> out;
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
        Recorder recorder;
        StraightRunSink runs(recorder);
        for (const Step& step : c.in) {
            step.kind == 'M' ? runs.startSegment(step.x, step.y) : runs.lineTo(step.x, step.y);
        }
        runs.finish();
        EXPECT_EQ(recorder.steps, record(c.out));
    }
}

TEST(StraightRunSink, HoldsTheLastLineUntilFinished) {
    Recorder recorder;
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
