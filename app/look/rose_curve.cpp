/*
 * Traces the three-petal rose as a polyline fitted to a rectangle, turns it into a painter path,
 * and cuts any polyline to a fraction of its length, so that a curve can be drawn growing. The
 * points are recomputed from `scale` and `turn` on each call.
 */
#include "app/look/rose_curve.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace veltoria {

double RoseCurve::radius(const QRectF& rect) const {
    // A 200 by 100 rectangle at scale 1 gives 100 × 0.5 / 1.133 ≈ 44.1.
    return std::min(rect.width(), rect.height()) * 0.5 / fullScale * scale;
}

QPolygonF RoseCurve::points(const QRectF& rect) const {
    const double r = radius(rect);
    const double phi = turn * std::numbers::pi / 180.0;
    const QPointF centre = rect.center();
    QPolygonF result;
    result.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        // θ runs over a half turn only: cos 3θ traces all three petals in it, ending at ρ = −R,
        // which lands back on the first point.
        const double theta = static_cast<double>(i) / segments * std::numbers::pi;
        const double rho = r * std::cos(3 * theta);
        // The vertical axis grows downwards, so subtracting the cosine puts θ + φ = 0 at the
        // top and lets a growing angle run clockwise.
        result.append(QPointF(centre.x() + rho * std::sin(theta + phi),
                              centre.y() - rho * std::cos(theta + phi)));
    }
    return result;
}

QPainterPath RoseCurve::path(const QRectF& rect) const {
    const QPolygonF polyline = points(rect);
    QPainterPath result(polyline.front());
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        result.lineTo(polyline[i]);
    }
    return result;
}

QPainterPath trimmedPath(const QPolygonF& polyline, double progress) {
    progress = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    if (polyline.isEmpty() || progress <= 0.0) {
        // Nothing at all: a path with only its start point would still draw a round cap.
        return {};
    }
    std::vector<double> lengths(static_cast<std::size_t>(polyline.size() - 1));
    double total = 0;
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        lengths[static_cast<std::size_t>(i - 1)] = QLineF(polyline[i - 1], polyline[i]).length();
        total += lengths[static_cast<std::size_t>(i - 1)];
    }
    double remaining = progress * total;
    QPainterPath result(polyline.front());
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const double length = lengths[static_cast<std::size_t>(i - 1)];
        // At progress 1 every segment is drawn whole, so rounding in the lengths cannot stop the
        // line short. Segments of 3 and 5 at progress 0.5 give remaining 4: the first is drawn
        // whole, leaving 1, and the line stops a fifth of the way along the second.
        if (progress < 1.0 && length > 0 && remaining < length) {
            result.lineTo(QLineF(polyline[i - 1], polyline[i]).pointAt(remaining / length));
            break;
        }
        result.lineTo(polyline[i]);
        remaining -= length;
    }
    return result;
}

} // namespace veltoria
