#pragma once

#include "kit/base/format.h"
#include "kit/live/line_chart_plot.h"

#include <string>
#include <vector>

namespace veltoria::test {

/// One point of a path given to a sink: 'M' starts a segment there, 'L' draws a line to it.
struct PathStep {
    char kind;
    double x;
    double y;
};

/// Gives `path` to `sink` point by point.
inline void play(const std::vector<PathStep>& path, ChartPathSink& sink) {
    for (const PathStep& step : path) {
        step.kind == 'M' ? sink.startSegment(step.x, step.y) : sink.lineTo(step.x, step.y);
    }
}

/// Records a traced path as "M x,y" for segment starts and "L x,y" for lines, the numbers
/// written by `number` (to two decimals unless another is given).
class PathRecorder : public ChartPathSink {
public:
    using Number = std::string (*)(double);

    explicit PathRecorder(Number number = twoDecimals) : number_(number) {}

    void startSegment(double x, double y) override { steps.push_back(step('M', x, y)); }
    void lineTo(double x, double y) override { steps.push_back(step('L', x, y)); }

    std::vector<std::string> steps;

private:
    static std::string twoDecimals(double value) { return cformat("%.2f", value); }
    std::string step(char kind, double x, double y) const {
        return std::string(1, kind) + " " + number_(x) + "," + number_(y);
    }

    Number number_;
};

} // namespace veltoria::test
