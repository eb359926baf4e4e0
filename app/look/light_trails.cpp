/*
 * Paints the splash's light trails, either as the widget's own paint or through the static draw
 * onto any painter. draw lays down a blurred glow image, then the three kTrails strokes back to
 * front, then a warm white centre dot. Each stroke is the trimmedPath of its rose's points at
 * `progress`, drawn with a pen whose gradient runs from signal at the rect's top-left to amber at
 * its bottom-right. The glow is stroked sharp onto a transparent image with a margin, blurred by
 * rendering it through a throwaway QGraphicsScene, and drawn back centred on the rect.
 */
#include "app/look/light_trails.h"

#include "app/look/color.h"
#include "app/look/rose_curve.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

struct Trail {
    RoseCurve rose;
    qreal lineWidth;
    qreal opacity;
};

// Back to front, after the glow: a wide faint trail, a thin one turned back, the main trail.
constexpr Trail kTrails[] = {
    {{1.133, 0}, 0.8, 0.4},
    {{0.907, -3}, 1.2, 0.65},
    {{1.0, 0}, 2.2, 1.0},
};
constexpr Trail kGlow = {{1.0, 0}, 6, 0.6};
constexpr qreal kGlowBlur = 6;
constexpr qreal kDotDiameter = 5;

QPen trailPen(const QRectF& rect, qreal width) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, Color::Veltoria::signal());
    gradient.setColorAt(1, Color::Veltoria::amber());
    return QPen(QBrush(gradient), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void strokeTrail(QPainter& painter, const QRectF& rect, const Trail& trail, double progress) {
    const QPainterPath path = trimmedPath(trail.rose.points(rect), progress);
    if (path.isEmpty()) {
        return;
    }
    painter.strokePath(path, trailPen(rect, trail.lineWidth));
}

/// The glow trail blurred with Qt's own blur, on an image with a transparent margin wide
/// enough that the blur fades out instead of being cut at the edges.
QImage glowImage(const QRectF& rect, double progress, qreal devicePixelRatio) {
    // With kGlowBlur 6 the margin is ceil(18) = 18, so a 220 by 220 rect gives a 256 by 256
    // logical image, which is 512 by 512 pixels at a ratio of 2.
    const int margin = static_cast<int>(std::ceil(kGlowBlur * 3));
    const QSize logical = rect.size().toSize() + QSize(2 * margin, 2 * margin);
    QImage sharp((QSizeF(logical) * devicePixelRatio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    {
        QPainter painter(&sharp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        strokeTrail(painter, QRectF(QPointF(margin, margin), rect.size()), kGlow, progress);
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(sharp));
    auto* blur = new QGraphicsBlurEffect;
    // Qt's radius is the reach of the blur, about twice the deviation the glow's radius means.
    blur->setBlurRadius(2 * kGlowBlur * devicePixelRatio);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    // The pixmap carries no device pixel ratio, so scene units are the image's own pixels, and the
    // same rect as source and target copies the blurred item one to one.
    QImage blurred(sharp.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter painter(&blurred);
        const QRectF area(QPointF(0, 0), QSizeF(sharp.size()));
        scene.render(&painter, area, area);
    }
    blurred.setDevicePixelRatio(devicePixelRatio);
    return blurred;
}

} // namespace

LightTrails::LightTrails(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LightTrails::setProgress(double progress) {
    // NaN is turned into 0 first because std::clamp compares with less-than only, and a NaN,
    // failing both comparisons, would come back unchanged.
    progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    update();
}

void LightTrails::draw(QPainter& painter, const QRectF& rect, double progress) {
    if (progress <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage glow = glowImage(rect, progress, ratio);
    // The image's logical width less the rect's is both margins together: 256 - 220 = 36 in the
    // example, so the image is moved up and left by 18 to centre the glow on the trails.
    const qreal margin = glow.deviceIndependentSize().width() - rect.width();
    painter.setOpacity(kGlow.opacity);
    painter.drawImage(rect.topLeft() - QPointF(margin / 2, margin / 2), glow);
    for (const Trail& trail : kTrails) {
        painter.setOpacity(trail.opacity);
        strokeTrail(painter, rect, trail, progress);
    }
    painter.setOpacity(progress);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::warmWhite());
    painter.drawEllipse(rect.center(), kDotDiameter / 2, kDotDiameter / 2);
    painter.restore();
}

void LightTrails::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, QRectF(rect()), progress_);
}

} // namespace veltoria
