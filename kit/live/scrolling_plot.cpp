#include "kit/live/scrolling_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace veltoria {
namespace {

// The corners of the ring a dot is drawn as: at 1.5 points across, more would not show.
constexpr int ringCorners = 12;
// The longest step in pixels that scrolls the picture; a longer one draws it afresh.
constexpr double longestShift = 48;
// How many of the newest points keep their mark however far apart they are.
constexpr std::size_t newestMarks = 4;

using Ring = std::array<ChartDasher::Point, ringCorners + 1>;

// The ring around the origin, from its rightmost point downwards, as a painter's ellipse runs.
Ring unitRing() {
    Ring ring;
    for (int i = 0; i <= ringCorners; ++i) {
        const double angle = 2 * std::numbers::pi * i / ringCorners;
        ring[static_cast<std::size_t>(i)] = {std::cos(angle), std::sin(angle)};
    }
    return ring;
}

std::vector<double> scaled(const std::vector<double>& pattern, double scale) {
    std::vector<double> lengths;
    for (double length : pattern) {
        lengths.push_back(length * scale);
    }
    return lengths;
}

} // namespace

/// Walks the points of every series into their sinks one point at a time, so that the walk can
/// stop after any point and go on from there later.
class ScrollingPlot::Walker {
public:
    Walker(std::span<const ChartSeries> series, const ScrollingPlot& plot,
           std::span<ChartPathSink* const> sinks)
        : plot_(plot), view_(*plot.drawn_) {
        lines_.reserve(series.size());
        for (std::size_t i = 0; i < series.size(); ++i) {
            const std::vector<double> dash = scaled(series[i].dash, view_.scale);
            lines_.push_back({&series[i],
                              sinks[i],
                              dash.empty(),
                              ChartDasher(dash, *sinks[i]),
                              ChartDasher(dash, *sinks[i]),
                              {}});
        }
    }

    /// Goes on from where the walks stood after the point `mark` notes.
    void resume(const Mark& mark) {
        const double dx = mark.edge - plot_.edge_;
        first_ = false;
        previousTime_ = mark.hostTime;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            line.walk = mark.walks[i];
            line.walk.x += dx;
            if (!line.solid) {
                line.walk.dash = line.walk.dash.shifted(dx);
                line.dashes.resume(line.walk.dash);
            } else if (line.walk.hadValue) {
                line.sink->startSegment(line.walk.x, line.walk.y);
            }
        }
    }

    void add(const TelemetryPoint& point) {
        const ValueRange& range = view_.range;
        const double span = range.upper - range.lower;
        for (Line& line : lines_) {
            const std::optional<double> value = line.series->value(point.frame);
            if (value) {
                const double x = plot_.x(point.hostTime);
                const double y =
                    view_.height - (std::clamp(*value, range.lower, range.upper) - range.lower) /
                                       span * view_.height;
                const bool restart = first_ || point.gapBefore || !line.walk.hadValue ||
                                     point.hostTime - previousTime_ > view_.breakAfter;
                if (restart) {
                    dot(line, x, y);
                    line.solid ? line.sink->startSegment(x, y) : line.dashes.startSegment(x, y);
                } else {
                    line.solid ? line.sink->lineTo(x, y) : line.dashes.lineTo(x, y);
                }
                line.walk.x = x;
                line.walk.y = y;
            }
            line.walk.hadValue = value.has_value();
        }
        first_ = false;
        previousTime_ = point.hostTime;
    }

    /// Where the walks stand now, after `point`.
    Mark mark(const TelemetryPoint& point) const {
        Mark mark{point.hostTime, point.deviceTime, point.frame.seq, plot_.edge_, {}};
        mark.walks.reserve(lines_.size());
        for (const Line& line : lines_) {
            Walk walk = line.walk;
            walk.dash = line.dashes.state();
            mark.walks.push_back(walk);
        }
        return mark;
    }

private:
    struct Line {
        const ChartSeries* series;
        ChartPathSink* sink;
        bool solid;
        ChartDasher dashes;  // cuts the line of a dashed series
        ChartDasher dotRing; // cuts the ring of its dots
        Walk walk;
    };

    // A small ring centred on (x, y); stroked, it covers a dot 1.5 points across twice over.
    void dot(Line& line, double x, double y) {
        static const Ring unit = unitRing();
        const double radius = dotDiameter / 2 * view_.scale;
        const auto at = [&](std::size_t i) {
            return ChartDasher::Point{x + radius * unit[i].x, y + radius * unit[i].y};
        };
        ChartPathSink& sink = line.solid ? *line.sink : line.dotRing;
        sink.startSegment(at(0).x, at(0).y);
        for (std::size_t i = 1; i < unit.size(); ++i) {
            sink.lineTo(at(i).x, at(i).y);
        }
        if (line.solid) {
            // Once more onto the first side, so that the ring closes with a join, not two caps.
            sink.lineTo(at(1).x, at(1).y);
        }
    }

    const ScrollingPlot& plot_;
    const View& view_;
    std::vector<Line> lines_;
    bool first_ = true;
    double previousTime_ = 0;
};

bool ScrollingPlot::Mark::marks(const TelemetryPoint& point) const {
    return point.hostTime == hostTime && point.deviceTime == deviceTime && point.frame.seq == seq;
}

double ScrollingPlot::edge(double end, double window, double width) {
    return window > 0 ? std::floor(end * width / window) : 0;
}

ScrollingPlot::Plan ScrollingPlot::update(const Points& points, std::span<const ChartSeries> series,
                                          const View& view, std::span<ChartPathSink* const> sinks) {
    View key = view;
    key.end = 0; // the edge stands for it
    if (drawn_ && closeTo(drawn_->range, view)) {
        key.range = drawn_->range;
    }
    const double edge = ScrollingPlot::edge(view.end, view.window, view.width);
    if (drawn_ == key && !marks_.empty() && marks_.back().walks.size() == series.size()) {
        if (const std::optional<Plan> plan = scroll(points, series, sinks, edge)) {
            return *plan;
        }
    }
    forget();
    key.range = view.range; // drawn afresh, in the exact range
    const double span = view.range.upper - view.range.lower;
    if (!(view.width > 0) || !(view.height > 0) || !(view.window > 0) || !(span > 0) ||
        sinks.size() != series.size()) {
        return {Plan::Kind::redraw};
    }
    drawn_ = key;
    edge_ = edge;
    return redraw(points, series, sinks);
}

bool ScrollingPlot::closeTo(const ValueRange& drawn, const View& view) {
    const ValueRange& range = view.range;
    const double span = range.upper - range.lower;
    const double drawnSpan = drawn.upper - drawn.lower;
    if (!(span > 0) || !(drawnSpan > 0)) {
        return false;
    }
    // Both mappings are straight between the ends of the two ranges (beyond its ends, each
    // range puts a value on its edge), so the largest difference lies at one of those ends.
    double largest = 0;
    for (const double v : {range.lower, range.upper, drawn.lower, drawn.upper}) {
        if (v < range.lower || v > range.upper) {
            continue;
        }
        const double exact = (v - range.lower) / span;
        const double kept = (std::clamp(v, drawn.lower, drawn.upper) - drawn.lower) / drawnSpan;
        largest = std::max(largest, std::abs(exact - kept) * view.height);
    }
    return largest <= rangeTolerance;
}

void ScrollingPlot::forget() {
    drawn_.reset();
    marks_.clear();
}

ScrollingPlot::Plan ScrollingPlot::redraw(const Points& points, std::span<const ChartSeries> series,
                                          std::span<ChartPathSink* const> sinks) {
    Walker walker(series, *this, sinks);
    // The line enters from a little beyond the left edge.
    const double start = edge_ / (drawn_->width / drawn_->window) - drawn_->window;
    const double kept = drawn_->width - longestShift - 2 * reach();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TelemetryPoint& point = points[i];
        if (point.hostTime < start - LineChartPlot::leadIn) {
            continue;
        }
        walker.add(point);
        if (i + newestMarks >= points.size() || x(point.hostTime) >= kept) {
            marks_.push_back(walker.mark(point));
        }
    }
    return {Plan::Kind::redraw};
}

std::optional<ScrollingPlot::Plan> ScrollingPlot::scroll(const Points& points,
                                                         std::span<const ChartSeries> series,
                                                         std::span<ChartPathSink* const> sinks,
                                                         double edge) {
    const double shift = edge - edge_;
    const std::optional<std::size_t> last = find(points, marks_.back(), points.size());
    if (shift < 0 || shift > longestShift || !last) {
        return std::nullopt;
    }
    const bool arrived = *last + 1 < points.size();
    if (shift == 0 && !arrived) {
        return Plan{Plan::Kind::keep};
    }
    edge_ = edge; // from here on, x() is where things stand after the shift
    const auto columns = static_cast<int>(std::ceil(drawn_->width));
    int from = columns - static_cast<int>(shift);
    if (arrived) {
        // The newest line goes on from the last point drawn, and its join there changes.
        from = std::min(from, static_cast<int>(std::floor(x(marks_.back().hostTime) - reach())));
    }
    // Go on from the newest point whose strokes all lie left of the columns drawn again.
    auto resume = marks_.rbegin();
    while (resume != marks_.rend() && !(x(resume->hostTime) + reach() < from)) {
        ++resume;
    }
    const std::optional<std::size_t> index =
        resume == marks_.rend() ? std::nullopt : find(points, *resume, *last + 1);
    if (from <= 0 || !index) {
        return std::nullopt;
    }
    marks_.erase(resume.base(), marks_.end());
    Walker walker(series, *this, sinks);
    walker.resume(marks_.back());
    for (std::size_t i = *index + 1; i < points.size(); ++i) {
        walker.add(points[i]);
        marks_.push_back(walker.mark(points[i]));
    }
    prune();
    return Plan{Plan::Kind::scroll, static_cast<int>(shift), from};
}

std::optional<std::size_t> ScrollingPlot::find(const Points& points, const Mark& mark,
                                               std::size_t before) const {
    for (std::size_t i = std::min(before, points.size()); i-- > 0;) {
        if (points[i].hostTime < mark.hostTime) {
            break;
        }
        if (mark.marks(points[i])) {
            return i;
        }
    }
    return std::nullopt;
}

void ScrollingPlot::prune() {
    const double kept = drawn_->width - longestShift - 2 * reach();
    while (marks_.size() > newestMarks && x(marks_.front().hostTime) < kept) {
        marks_.pop_front();
    }
}

double ScrollingPlot::x(double hostTime) const {
    return hostTime * (drawn_->width / drawn_->window) - edge_ + drawn_->width;
}

double ScrollingPlot::reach() const {
    // A dot's ring reaches furthest from its point; a pixel more for the anti-aliasing, and
    // one for rounding.
    return (lineWidth / 2 + dotDiameter / 2) * drawn_->scale + 2;
}

} // namespace veltoria
