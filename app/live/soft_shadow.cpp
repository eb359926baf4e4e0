/*
 * Renders a drop shadow once into a premultiplied image. The shape is filled, antialiased, into an
 * 8-bit alpha mask padded on every side. The mask is blurred in place by repeated box passes and
 * then tinted by drawing it and filling the colour over it in source-in mode. The image keeps the
 * device pixel ratio and the padded bounds' corner, so `draw` only offsets it by the caller's
 * origin.
 */
#include "app/live/soft_shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltoria {

namespace {

// One pass of a running-sum box blur along a row or column of `count` values `stride` apart.
void boxBlur(uchar* values, int count, int stride, int radius, std::vector<int>& scratch) {
    // The copy keeps the unblurred samples for the running sum, because `values` is overwritten as
    // the loop goes; the same vector is reused for every line.
    scratch.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<std::size_t>(i)] = values[i * stride];
    }
    const int window = 2 * radius + 1;
    int sum = 0;
    // Samples past either end count as zero, yet the divisor stays the full window, so edges fade
    // out: with radius 2, the first pixel averages three real samples over 5.
    const auto at = [&](int i) { return i < 0 || i >= count ? 0 : scratch[std::size_t(i)]; };
    for (int i = -radius; i <= radius; ++i) {
        sum += at(i);
    }
    for (int i = 0; i < count; ++i) {
        values[i * stride] = static_cast<uchar>(sum / window);
        // Slides the window one step right: adds the sample that enters and drops the one that
        // leaves.
        sum += at(i + radius + 1) - at(i - radius);
    }
}

// Three box blurs in each direction come close to a Gaussian blur of about `radius`.
void blur(QImage& alpha, int radius) {
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y) {
            boxBlur(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        }
        for (int x = 0; x < alpha.width(); ++x) {
            // A column steps by `bytesPerLine`, which may exceed the width when scan lines are
            // padded.
            boxBlur(alpha.bits() + x, alpha.height(), static_cast<int>(alpha.bytesPerLine()),
                    radius, scratch);
        }
    }
}

} // namespace

SoftShadow::SoftShadow(const QPainterPath& shape, const QColor& color, qreal radius,
                       qreal devicePixelRatio) {
    // Twice the radius of room on each side lets the blur spread without being clipped at the
    // image's edge.
    const qreal margin = 2 * radius;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    // The extra pixel covers the fraction lost when the scaled size is rounded to whole pixels.
    const QSize pixels = (bounds.size() * devicePixelRatio).toSize() + QSize(1, 1);
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    // Three passes widen a box blur, so each pass uses half the radius in pixels, at least 1: a
    // radius of 6 points at ratio 2 gives 12 pixels, and a box radius of 6.
    blur(alpha, std::max(1, static_cast<int>(std::lround(radius * devicePixelRatio / 2))));

    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    {
        QPainter painter(&image_);
        painter.drawImage(0, 0, alpha);
        // Source-in keeps the colour only where the mask has alpha, scaled by that alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image_.rect(), color);
    }
    // With the ratio set, `drawImage` places the image at its size in points rather than in
    // pixels.
    image_.setDevicePixelRatio(devicePixelRatio);
    topLeft_ = bounds.topLeft();
}

void SoftShadow::draw(QPainter& painter, const QPointF& origin) const {
    painter.drawImage(origin + topLeft_, image_);
}

} // namespace veltoria
