#pragma once

#include "kit/live/chart_dasher.h"
#include "kit/live/line_chart_plot.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace veltoria {

/// Works out how a line chart's plot, kept as a picture of device pixels, follows the history,
/// and traces what must be drawn into it. The picture's right edge stands on a whole pixel of
/// the time window, so when time moves on the picture shifts by whole pixels and only the
/// columns where something changed are traced again: each series' walk goes on from a point
/// left of them, as it stood there. A change of the range by more than half a device pixel on
/// the picture, of the size, scale, break interval or window, a step back in time, a long jump
/// or a history that no longer holds the points drawn last traces everything afresh.
///
/// Each series reaches its own sink in device pixels as pieces of line to be stroked 1.5 points
/// wide: the dot at a segment's start as a small ring, dashed series already cut into their
/// dashes. The dash pattern runs on along the data from where it stood instead of starting
/// afresh at the window's left edge. Not thread-safe.
class ScrollingPlot {
public:
    using Points = TelemetryModel::Points;

    /// What the picture shows.
    struct View {
        double end = 0;        ///< host time at the right edge, before it is snapped to a pixel
        double window = 10;    ///< seconds across the picture
        double breakAfter = 4; ///< a longer pause between two points breaks the line
        ValueRange range;
        double width = 0;  ///< device pixels
        double height = 0; ///< device pixels
        double scale = 1;  ///< device pixels per point: the size of dots and dashes

        bool operator==(const View&) const = default;
    };

    /// What to do to the picture before the traced pieces are stroked into it.
    struct Plan {
        enum class Kind {
            keep,   ///< nothing changed; nothing was traced
            redraw, ///< clear the picture and stroke everything traced
            scroll, ///< shift, clear the columns from `from` on and stroke only into them
        };
        Kind kind = Kind::keep;
        int shift = 0; ///< pixels the picture moves to the left
        int from = 0;  ///< the first column cleared and drawn again

        bool operator==(const Plan&) const = default;
    };

    /// The width of a line, and the diameter of a dot, in points.
    static constexpr double lineWidth = 1.5;
    static constexpr double dotDiameter = 1.5;
    /// How far (device pixels) a line may stand from its exact height before a new range is
    /// drawn: a range that moves less keeps the picture's scale, which no eye tells apart.
    static constexpr double rangeTolerance = 0.5;

    /// The whole pixel of the time window that the right edge stands on at host time `end`, on
    /// a picture `width` pixels across `window` seconds.
    static double edge(double end, double window, double width);

    /// Brings the picture up to `points` and `view`: traces into `sinks` (one per series, in
    /// series order, which must be as many) what is to be drawn, and says what to do to the
    /// picture first. Nothing is traced for an empty picture or range.
    Plan update(const Points& points, std::span<const ChartSeries> series, const View& view,
                std::span<ChartPathSink* const> sinks);

    /// Forgets the picture: the next update draws it afresh.
    void forget();

    /// The range the picture is drawn in: the last update's, or one it differs from by no more
    /// than `rangeTolerance` anywhere on the picture's height.
    std::optional<ValueRange> drawnRange() const {
        return drawn_ ? std::optional(drawn_->range) : std::nullopt;
    }

private:
    class Walker;

    // Where one series' walk stood after a point.
    struct Walk {
        bool hadValue = false;
        double x = 0;
        double y = 0;
        ChartDasher::State dash;
    };
    // Where every walk stood after one point of the history, worked out at `edge`.
    struct Mark {
        double hostTime = 0;
        double deviceTime = 0;
        int seq = 0;
        double edge = 0;
        std::vector<Walk> walks;

        bool marks(const TelemetryPoint& point) const;
    };

    /// Whether a picture drawn in `drawn` stands within `rangeTolerance` of where `view`
    /// would draw it.
    static bool closeTo(const ValueRange& drawn, const View& view);
    std::optional<std::size_t> find(const Points& points, const Mark& mark,
                                    std::size_t before) const;
    Plan redraw(const Points& points, std::span<const ChartSeries> series,
                std::span<ChartPathSink* const> sinks);
    std::optional<Plan> scroll(const Points& points, std::span<const ChartSeries> series,
                               std::span<ChartPathSink* const> sinks, double edge);
    void prune();
    double x(double hostTime) const;
    double reach() const;

    std::optional<View> drawn_;
    double edge_ = 0;
    std::deque<Mark> marks_;
};

} // namespace veltoria
