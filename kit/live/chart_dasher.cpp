/*
 * Turns a path into the drawn pieces of a dash pattern by walking the pattern's entries along each
 * line. Even entries are drawn and odd ones skipped. advance splits each line where entries end,
 * forwards the drawn parts to the target, and carries the unused part of an entry to the next line
 * in state_.used. startSegment resets the walk and lineTo feeds it; state() with resume lets a
 * caller save a walk and continue it later.
 */
#include "kit/live/chart_dasher.h"

#include <algorithm>
#include <cmath>

namespace veltoria {

ChartDasher::ChartDasher(const std::vector<double>& pattern, ChartPathSink& target)
    : target_(target) {
    // Clearing the lowest bit drops an odd last entry: three entries keep two, so entries always
    // pair into drawn and skipped lengths.
    const std::size_t count = pattern.size() & ~std::size_t{1};
    for (std::size_t i = 0; i < count; ++i) {
        pattern_.push_back(std::max(pattern[i], 0.0));
        drawable_ = drawable_ || pattern_.back() > 0;
    }
}

ChartDasher::State ChartDasher::State::shifted(double dx) const {
    State moved = *this;
    moved.previous.x += dx;
    moved.entryStart.x += dx;
    return moved;
}

void ChartDasher::startSegment(double x, double y) {
    state_.previous = {x, y};
    state_.entryStart = state_.previous;
    // A non-finite start point makes lineTo ignore the segment until the next startSegment.
    state_.inSegment = std::isfinite(x) && std::isfinite(y);
    started_ = false;
    state_.entry = 0;
    state_.used = 0;
    // A pattern starting with empty entries begins at the first one that is not.
    while (drawable_ && pattern_[state_.entry] <= 0) {
        state_.entry = (state_.entry + 1) % pattern_.size();
    }
}

void ChartDasher::resume(const State& state) {
    state_ = state;
    if (drawable_) {
        // Wrapping keeps an entry index from a saved state inside this pattern.
        state_.entry %= pattern_.size();
    }
    // A piece in progress starts again where the state stands, which is where it had got to.
    started_ = false;
}

void ChartDasher::lineTo(double x, double y) {
    if (!drawable_ || !state_.inSegment || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    advance({x, y});
}

void ChartDasher::advance(Point to) {
    State& walk = state_;
    const Point from = walk.previous;
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    double at = 0; // how far along this line the walk stands
    // A zero or NaN length moves nothing along the pattern but still updates previous.
    bool done = !(length > 0);
    while (!done) {
        const bool continued = walk.used > 0; // the entry began on an earlier line
        const bool drawn = walk.entry % 2 == 0;
        // The distance along this line where the current entry ends. With pattern {6, 3}, entry 0,
        // used 2 and a line of length 10: the dash ends at 4 and the gap at 7, and the next dash
        // runs past 10, leaving used at 3.
        const double entryEnd = at + pattern_[walk.entry] - walk.used;
        Point end = to;
        if (entryEnd > length) {
            walk.used += length - at;
            at = length;
            done = true;
        } else {
            const double share = entryEnd / length;
            end = {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
            at = entryEnd;
            done = at >= length;
            walk.entry = (walk.entry + 1) % pattern_.size();
            walk.used = 0;
        }
        if (drawn) {
            // A new piece starts only when its entry begins on this line or nothing was handed on
            // yet in this segment. A dash continuing from an earlier line just adds a lineTo,
            // which keeps the bend point.
            if (!continued || !started_) {
                target_.startSegment(walk.entryStart.x, walk.entryStart.y);
                started_ = true;
            }
            target_.lineTo(end.x, end.y);
        }
        walk.entryStart = end;
    }
    walk.previous = to;
}

} // namespace veltoria
