#pragma once

#include "kit/live/line_chart_plot.h"

#include <cstddef>
#include <vector>

namespace veltoria {

/// Cuts a traced path into the drawn pieces of a dash pattern, so that they can be stroked as
/// solid lines: each segment starts the pattern afresh at its first entry, the pattern runs on
/// along the segment's length across its points, and a piece that runs across a point keeps
/// that point (where it bends). Each piece reaches `target` as a segment start followed by its
/// lines. Not thread-safe; one path at a time.
class ChartDasher final : public ChartPathSink {
public:
    /// Cuts by `pattern`, drawn and skipped lengths in plot units (an odd last entry is
    /// ignored, negative ones count as 0); forwards to `target`, which must outlive this.
    /// With no positive length the path is dropped.
    ChartDasher(const std::vector<double>& pattern, ChartPathSink& target);

    struct Point {
        double x = 0;
        double y = 0;
    };

    /// Where a walk along the pattern stands after a point: enough to go on from it later.
    struct State {
        std::size_t entry = 0; ///< the pattern entry the walk stands in
        double used = 0;       ///< how much of that entry earlier lines took
        Point previous;        ///< the last point of the segment
        Point entryStart;      ///< where the current entry began, or the line it began on ended
        bool inSegment = false;

        /// The same state with its points moved `dx` along x.
        State shifted(double dx) const;
    };

    void startSegment(double x, double y) override;
    void lineTo(double x, double y) override;

    /// Where the walk stands now.
    const State& state() const { return state_; }
    /// Goes on from `state`, as if the path that led to it had just been given: a piece that
    /// was being drawn is handed on again from the state's last point.
    void resume(const State& state);

private:
    void advance(Point to);

    std::vector<double> pattern_;
    bool drawable_ = false;
    ChartPathSink& target_;
    State state_;
    bool started_ = false; // whether a piece was handed on in this segment
};

} // namespace veltoria
