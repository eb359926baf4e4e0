#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace veltoria {

/// The three-petal rose ρ = R cos 3θ of the splash and the mark, fitted to a rectangle: R
/// follows the shorter side (a rose of scale 1.133 just touches it), the rose is centred, and
/// `turn` degrees rotate it clockwise on screen.
struct RoseCurve {
    static constexpr int segments = 240;
    static constexpr double fullScale = 1.133;

    double scale = 1.0;
    double turn = 0.0;

    /// The rose's radius in `rect`.
    double radius(const QRectF& rect) const;
    /// The 241 points of the path; the first (straight up from the centre when `turn` is 0)
    /// and the last coincide.
    QPolygonF points(const QRectF& rect) const;
    /// The open path through those points.
    QPainterPath path(const QRectF& rect) const;
};

/// The part of a polyline from its start to `progress` (0 to 1, clamped) of its length: empty
/// at 0, the whole line at 1, otherwise ending part-way along the segment that reaches it.
QPainterPath trimmedPath(const QPolygonF& polyline, double progress);

} // namespace veltoria
