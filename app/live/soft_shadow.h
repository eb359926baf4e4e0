#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace veltoria {

/// A shape filled in one colour and blurred, as a drop shadow: made once into an image and then
/// only drawn, so a picture that repaints with the tick never blurs anything. Main thread only.
class SoftShadow {
public:
    SoftShadow() = default;
    /// `shape` in points, blurred by about `radius` points, for a screen of `devicePixelRatio`.
    SoftShadow(const QPainterPath& shape, const QColor& color, qreal radius,
               qreal devicePixelRatio);

    bool isNull() const { return image_.isNull(); }
    qreal devicePixelRatio() const { return image_.devicePixelRatio(); }
    /// Draws the shadow with the shape's origin at `origin`.
    void draw(QPainter& painter, const QPointF& origin) const;

private:
    QImage image_;
    QPointF topLeft_; // of the image, in the shape's coordinates
};

} // namespace veltoria
