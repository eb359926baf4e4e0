#include "kit/live/chart_dasher.h"

#include <algorithm>
#include <cmath>

namespace veltoria {

ChartDasher::ChartDasher(const std::vector<double>& pattern, ChartPathSink& target)
    : target_(target) {
    const std::size_t count = pattern.size() & ~std::size_t{1};
    for (std::size_t i = 0; i < count; ++i) {
        pattern_.push_back(std::max(pattern[i], 0.0));
        drawable_ = drawable_ || pattern_.back() > 0;
    }
}

void ChartDasher::startSegment(double x, double y) {
    previous_ = {x, y};
    entryStart_ = previous_;
    inSegment_ = std::isfinite(x) && std::isfinite(y);
    started_ = false;
    entry_ = 0;
    used_ = 0;
    // A pattern starting with empty entries begins at the first one that is not.
    while (drawable_ && pattern_[entry_] <= 0) {
        entry_ = (entry_ + 1) % pattern_.size();
    }
}

void ChartDasher::lineTo(double x, double y) {
    if (!drawable_ || !inSegment_ || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    advance({x, y});
}

void ChartDasher::advance(Point to) {
    const Point from = previous_;
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    double at = 0; // how far along this line the walk stands
    bool done = !(length > 0);
    while (!done) {
        const bool continued = used_ > 0; // the entry began on an earlier line
        const bool drawn = entry_ % 2 == 0;
        const double entryEnd = at + pattern_[entry_] - used_;
        Point end = to;
        if (entryEnd > length) {
            used_ += length - at;
            at = length;
            done = true;
        } else {
            const double share = entryEnd / length;
            end = {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
            at = entryEnd;
            done = at >= length;
            entry_ = (entry_ + 1) % pattern_.size();
            used_ = 0;
        }
        if (drawn) {
            if (!continued || !started_) {
                target_.startSegment(entryStart_.x, entryStart_.y);
                started_ = true;
            }
            target_.lineTo(end.x, end.y);
        }
        entryStart_ = end;
    }
    previous_ = to;
}

} // namespace veltoria
