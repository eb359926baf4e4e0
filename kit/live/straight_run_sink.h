#pragma once

#include "kit/live/line_chart_plot.h"

namespace veltoria {

/// Passes a traced path on to another sink with every run of points on one straight line, in
/// one direction, given as a single line: the path covers exactly the same ground and its
/// length (and so where a dash pattern falls) stays the same, but a stroker meets far fewer
/// points, as on a flat signal. Repeated points are dropped. Call `finish` after the last point.
/// Not thread-safe; one path at a time.
class StraightRunSink final : public ChartPathSink {
public:
    /// Forwards to `target`, which must outlive this sink.
    explicit StraightRunSink(ChartPathSink& target) : target_(target) {}

    void startSegment(double x, double y) override;
    void lineTo(double x, double y) override;
    /// Hands on the line still held back.
    void finish();

private:
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    ChartPathSink& target_;
    Point from_;        // where the run being collected starts
    Point to_;          // where it ends so far
    bool held_ = false; // whether a line from `from_` to `to_` waits to be handed on
    bool inPath_ = false;
};

} // namespace veltoria
