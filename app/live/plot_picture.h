#pragma once

#include "kit/live/scrolling_plot.h"

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace veltoria {

/// A line chart's series drawn into an opaque image of device pixels that scrolls with time,
/// over the plate and the zero line: each update shifts the image by the whole pixels elapsed
/// and draws only the strip that changed, the lines with an anti-aliased scanline rasterizer; a
/// change of range, size, scale or colours draws it afresh (`ScrollingPlot` decides which).
/// Main thread only.
class PlotPicture {
public:
    /// What lies under the lines: the plate, and the zero line where the range holds zero.
    struct Backdrop {
        QColor plate;
        QColor zeroLine;      ///< laid over the plate with its own opacity
        double zeroWidth = 0; ///< device pixels

        bool operator==(const Backdrop&) const = default;
    };

    PlotPicture();
    ~PlotPicture();
    PlotPicture(const PlotPicture&) = delete;
    PlotPicture& operator=(const PlotPicture&) = delete;

    /// Brings the picture up to `points` in `view` over `backdrop`: `view.width` ×
    /// `view.height` device pixels (rounded up).
    void update(const TelemetryModel::Points& points, std::span<const ChartSeries> series,
                const ScrollingPlot::View& view, const Backdrop& backdrop);
    /// Draws the picture with its top-left corner at `at`, one device pixel for one.
    void draw(QPainter& painter, QPointF at) const;
    /// The picture as one image, its device pixel ratio the last update's scale.
    QImage toImage() const;

    /// What the last update did.
    const ScrollingPlot::Plan& lastPlan() const { return plan_; }

private:
    struct Raster;

    /// Calls `draw` with the image columns from `start` up to `end` and the shift `dx` from
    /// the picture's columns to them, for each of the one or two runs of image columns that
    /// hold the picture's columns from `from` on.
    void forColumns(int from, const std::function<void(int start, int end, int dx)>& draw);
    /// Lays the plate and the zero line over the image columns from `start` up to `end`.
    void clear(int start, int end);

    ScrollingPlot plot_;
    std::unique_ptr<Raster> raster_;
    ScrollingPlot::Plan plan_;
    Backdrop backdrop_;
    std::optional<double> zeroY_; // the zero line's middle, device pixels from the top
    // A ring of columns: the picture's first column is the image's column `origin_`.
    QImage image_;
    int origin_ = 0;
    double scale_ = 1;
};

} // namespace veltoria
