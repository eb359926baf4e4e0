#include "app/live/plot_picture.h"

#include "app/live/live_colors.h"

#include <QPainter>
#include <QtEndian>

#include <agg_conv_stroke.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace veltoria {

namespace {

// An RGB32 image keeps each pixel as one native 32-bit word, alpha (always opaque) highest:
// blended as premultiplied, an opaque pixel stays opaque.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
using Pixels = agg::pixfmt_bgra32_pre;
#else
using Pixels = agg::pixfmt_argb32_pre;
#endif

/// The pieces of one series' line as the rasterizer reads them: each piece a polyline.
class Pieces final : public ChartPathSink {
public:
    void startSegment(double x, double y) override {
        vertices_.push_back({x, y, true});
        pieceStart_ = vertices_.size() - 1;
    }
    void lineTo(double x, double y) override {
        // A line going straight on from the last one only moves its end: a flat or steady
        // stretch reaches the stroker as one line instead of one per point.
        const std::size_t n = vertices_.size();
        if (n >= pieceStart_ + 3 && straightOn(vertices_[n - 2], vertices_[n - 1], {x, y})) {
            vertices_[n - 1] = {x, y, false};
            return;
        }
        vertices_.push_back({x, y, false});
    }
    void clear() { vertices_.clear(); }
    bool empty() const { return vertices_.empty(); }
    /// The rasterizer reads every point moved `dx` along x.
    void moveBy(double dx) { dx_ = dx; }

    // The rasterizer's vertex source interface.
    void rewind(unsigned) { next_ = 0; }
    unsigned vertex(double* x, double* y) {
        if (next_ >= vertices_.size()) {
            return agg::path_cmd_stop;
        }
        const Vertex& v = vertices_[next_++];
        *x = v.x + dx_;
        *y = v.y;
        return v.start ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }

private:
    struct Vertex {
        double x;
        double y;
        bool start = false;
    };

    // Whether `c` lies on the line from `a` through `b`, beyond `b`.
    static bool straightOn(const Vertex& a, const Vertex& b, const Vertex& c) {
        const double ax = b.x - a.x;
        const double ay = b.y - a.y;
        const double bx = c.x - b.x;
        const double by = c.y - b.y;
        // Far below a pixel, in the picture's pixels.
        constexpr double straightness = 1e-6;
        return ax * bx + ay * by > 0 &&
               std::abs(ax * by - ay * bx) <= straightness * std::hypot(ax + bx, ay + by);
    }

    std::vector<Vertex> vertices_;
    std::size_t pieceStart_ = 0;
    std::size_t next_ = 0;
    double dx_ = 0;
};

agg::rgba8 premultiplied(const QColor& color) {
    agg::rgba8 rgba(static_cast<agg::int8u>(color.red()), static_cast<agg::int8u>(color.green()),
                    static_cast<agg::int8u>(color.blue()), static_cast<agg::int8u>(color.alpha()));
    return rgba.premultiply();
}

} // namespace

/// The rasterizer and the pieces of each series, kept from one update to the next so that their
/// memory is reused.
struct PlotPicture::Raster {
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
    agg::scanline_u8 scanline;
    std::vector<Pieces> pieces;

    /// Strokes `line`, moved `dx` along x, `width` pixels wide with butt caps and round joins
    /// into the columns of `image` from `from` up to `to`.
    void stroke(QImage& image, Pieces& line, const QColor& color, double width, double dx, int from,
                int to) {
        if (line.empty() || from >= to) {
            return;
        }
        agg::rendering_buffer buffer(image.bits(), static_cast<unsigned>(image.width()),
                                     static_cast<unsigned>(image.height()),
                                     static_cast<int>(image.bytesPerLine()));
        Pixels pixels(buffer);
        agg::renderer_base<Pixels> renderer(pixels);
        renderer.clip_box(from, 0, to - 1, image.height() - 1);
        line.moveBy(dx);
        agg::conv_stroke<Pieces> outline(line);
        outline.width(width);
        outline.line_cap(agg::butt_cap);
        outline.line_join(agg::round_join);
        outline.miter_limit(10);
        // Inner corners as mitres: the rounded and jagged kinds switch with the last bits of a
        // coordinate, which would let a strip drawn later differ from the picture drawn whole.
        outline.inner_join(agg::inner_miter);
        rasterizer.reset();
        // Clipped a little outside the columns drawn, so that what lies beyond never reaches
        // the scanlines and the edge pixels are covered as without the clip.
        rasterizer.clip_box(from - width, -width, to + width, image.height() + width);
        rasterizer.add_path(outline);
        agg::render_scanlines_aa_solid(rasterizer, scanline, renderer, premultiplied(color));
    }
};

PlotPicture::PlotPicture() : raster_(std::make_unique<Raster>()) {
}

PlotPicture::~PlotPicture() = default;

void PlotPicture::update(const TelemetryModel::Points& points, std::span<const ChartSeries> series,
                         const ScrollingPlot::View& view, const Backdrop& backdrop) {
    const QSize size(static_cast<int>(std::ceil(std::max(view.width, 0.0))),
                     static_cast<int>(std::ceil(std::max(view.height, 0.0))));
    if (image_.size() != size || backdrop != backdrop_) {
        // Opaque, so that it is copied onto the screen rather than blended.
        image_ = QImage(size, QImage::Format_RGB32);
        backdrop_ = backdrop;
        plot_.forget();
    }
    scale_ = view.scale;
    image_.setDevicePixelRatio(scale_);
    std::vector<Pieces>& pieces = raster_->pieces;
    pieces.resize(series.size());
    std::vector<ChartPathSink*> sinks;
    for (Pieces& line : pieces) {
        line.clear();
        sinks.push_back(&line);
    }
    plan_ = plot_.update(points, series, view, sinks);
    if (image_.isNull() || plan_.kind == ScrollingPlot::Plan::Kind::keep) {
        return;
    }
    int from = 0;
    if (plan_.kind == ScrollingPlot::Plan::Kind::redraw) {
        // In the range the picture is drawn in, which may differ from the chart's by a hair.
        const std::optional<ValueRange> drawn = plot_.drawnRange();
        zeroY_ = drawn ? LineChartPlot::zeroLineY(*drawn, view.height) : std::nullopt;
    }
    if (plan_.kind == ScrollingPlot::Plan::Kind::scroll) {
        // The image is a ring: moving its first column along moves the picture to the left.
        origin_ = (origin_ + plan_.shift) % image_.width();
        from = std::clamp(plan_.from, 0, image_.width());
    } else {
        origin_ = 0;
    }
    const double width = ScrollingPlot::lineWidth * view.scale;
    forColumns(from, [&](int start, int end, int dx) {
        clear(start, end);
        for (std::size_t i = 0; i < series.size(); ++i) {
            raster_->stroke(image_, pieces[i], chartColor(series[i].color), width, dx, start, end);
        }
    });
}

void PlotPicture::draw(QPainter& painter, QPointF at) const {
    if (image_.isNull()) {
        return;
    }
    const int width = image_.width();
    const int height = image_.height();
    // The picture's columns from the ring's first one to its end, then those from its start.
    painter.drawImage(at, image_, QRectF(origin_, 0, width - origin_, height));
    if (origin_ > 0) {
        painter.drawImage(at + QPointF((width - origin_) / scale_, 0), image_,
                          QRectF(0, 0, origin_, height));
    }
}

QImage PlotPicture::toImage() const {
    QImage picture(image_.size(), image_.format());
    picture.setDevicePixelRatio(scale_);
    QPainter painter(&picture);
    draw(painter, {});
    return picture;
}

void PlotPicture::forColumns(int from, const std::function<void(int, int, int)>& draw) {
    const int width = image_.width();
    // Picture column c lies in image column (origin_ + c) mod width.
    const int wrap = width - origin_; // the first picture column that wraps to the start
    if (from < wrap) {
        draw(origin_ + from, width, origin_);
    }
    if (origin_ > 0) {
        draw(std::max(from, wrap) - wrap, origin_, origin_ - width);
    }
}

void PlotPicture::clear(int start, int end) {
    const auto fill = [&](int y, QRgb color) {
        auto* row = reinterpret_cast<quint32*>(image_.scanLine(y));
        std::fill(row + start, row + end, color);
    };
    const QRgb plate = backdrop_.plate.rgb();
    for (int y = 0; y < image_.height(); ++y) {
        fill(y, plate);
    }
    if (!zeroY_) {
        return;
    }
    // A hairline across the plot: whole rows, each covered by its share of the line.
    for (const LineChartPlot::RowCover& row :
         LineChartPlot::bandRows(*zeroY_, backdrop_.zeroWidth, image_.height())) {
        const double opacity = backdrop_.zeroLine.alphaF() * row.cover;
        const auto mix = [opacity](int over, int under) {
            return static_cast<int>(std::lround(over * opacity + under * (1 - opacity)));
        };
        const QColor& line = backdrop_.zeroLine;
        const QColor& under = backdrop_.plate;
        fill(row.row, qRgb(mix(line.red(), under.red()), mix(line.green(), under.green()),
                           mix(line.blue(), under.blue())));
    }
}

} // namespace veltoria
