#include "kit/live/straight_run_sink.h"

#include <cmath>

namespace veltoria {
namespace {

// How far (in plot units, far below a pixel) a point may lie off a run and still extend it.
constexpr double straightness = 1e-6;

} // namespace

void StraightRunSink::startSegment(double x, double y) {
    finish();
    from_ = {x, y};
    inPath_ = true;
    target_.startSegment(x, y);
}

void StraightRunSink::lineTo(double x, double y) {
    const Point next{x, y};
    if (!inPath_) {
        target_.lineTo(x, y); // no segment started: nothing to join it to
        return;
    }
    if (held_) {
        // The run goes on when the held end lies on the line to the new point, between them.
        const double ax = to_.x - from_.x;
        const double ay = to_.y - from_.y;
        const double bx = next.x - to_.x;
        const double by = next.y - to_.y;
        const double length = std::hypot(ax + bx, ay + by);
        const bool onward = ax * bx + ay * by >= 0;
        if (next == to_ || (onward && std::abs(ax * by - ay * bx) <= straightness * length)) {
            to_ = next;
            return;
        }
        target_.lineTo(to_.x, to_.y);
        from_ = to_;
    } else if (next == from_) {
        return;
    }
    to_ = next;
    held_ = true;
}

void StraightRunSink::finish() {
    if (held_) {
        target_.lineTo(to_.x, to_.y);
        held_ = false;
    }
    inPath_ = false;
}

} // namespace veltoria
