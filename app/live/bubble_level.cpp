/*
 * Draws a spirit-level disc with a moving bubble. The disc, its rings, the cross, the band and the
 * octave lines come from `BubbleLevelLayout::make` for the current marks and size. They are
 * rendered once into the cached `disc_` pixmap, which is cleared on resize, on a change of marks
 * or of device pixel ratio. `setLevel` decides between a full repaint for new marks and a repaint
 * of only the old and new bubble squares for a new pose. `paintEvent` copies the exposed part of
 * the cache and then draws the shadowed bubble on top.
 */
#include "app/live/bubble_level.h"

#include "app/live/live_colors.h"
#include "app/look/color.h"
#include "app/look/typography.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace veltoria {

namespace {

using Layout = BubbleLevelLayout;

constexpr double lineWidth = 1.5;
constexpr double bubbleShadowRadius = 2;
constexpr double bubbleShadowOpacity = 0.33;

QPointF point(const Layout::Point& p) {
    return {p.x, p.y};
}

QLineF line(const Layout::Line& l) {
    return {point(l.from), point(l.to)};
}

// 4 points on, 3 off, whatever the pen's width.
QPen dashed(const QColor& color) {
    QPen pen(color, lineWidth);
    // Dash lengths are in units of the pen width: 4/1.5 widths of a 1.5-point pen is 4 points.
    pen.setDashPattern({4 / lineWidth, 3 / lineWidth});
    return pen;
}

} // namespace

BubbleLevel::BubbleLevel(QWidget* parent) : QWidget(parent) {
    setFixedHeight(pictureHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Matches the initial pitch_ and roll_ of 0.
    setAccessibleName(QString::fromStdString(Layout::accessibilityLabel(0, 0)));
}

Layout BubbleLevel::layout() const {
    // Not cached; computed anew from the marks and the current size on each call.
    return Layout::make(marks_, width(), height());
}

void BubbleLevel::setLevel(double pitch, double roll, const LevelMarks& marks) {
    // Exact comparison, so any change at all repaints.
    if (pitch == pitch_ && roll == roll_ && marks == marks_) {
        return;
    }
    // The label string is only rebuilt while an accessibility client is active.
    if (QAccessible::isActive()) {
        setAccessibleName(QString::fromStdString(Layout::accessibilityLabel(pitch, roll)));
    }
    // New marks can move the band and the lines anywhere, so the cached disc is dropped and the
    // whole widget repaints.
    if (marks != marks_) {
        marks_ = marks;
        pitch_ = pitch;
        roll_ = roll;
        disc_ = QPixmap();
        update();
        return;
    }
    // Taken before pitch_ and roll_ change, so the union also erases the bubble at its old place.
    const QRect before = bubbleRect(pitch_, roll_);
    pitch_ = pitch;
    roll_ = roll;
    update(before.united(bubbleRect(pitch_, roll_)));
}

QRect BubbleLevel::bubbleRect(double pitch, double roll) const {
    const QPointF centre = point(layout().bubble(pitch, roll));
    // The bubble with its shadow, and a point for antialiasing.
    const double reach = Layout::bubbleDiameter / 2 + 2 * bubbleShadowRadius + 1;
    return QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
}

void BubbleLevel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    disc_ = QPixmap();
}

void BubbleLevel::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // Also rebuilt when the device pixel ratio differs, for example after a move to another
    // screen.
    if (disc_.isNull() || disc_.devicePixelRatio() != ratio) {
        disc_ = QPixmap(size() * ratio);
        disc_.setDevicePixelRatio(ratio);
        disc_.fill(Color::Veltoria::graphite());
        QPainter painter(&disc_);
        painter.setRenderHint(QPainter::Antialiasing);
        const Layout level = layout();
        paintDisc(painter, level);
        paintMarks(painter, level);
    }
    QPainter painter(this);
    const QRect area = event->rect();
    // The source rectangle is scaled because the pixmap holds device pixels.
    painter.drawPixmap(area, disc_,
                       QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));

    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow's shape never changes, so only the ratio decides whether it is rebuilt.
    if (bubbleShadow_.isNull() || bubbleShadow_.devicePixelRatio() != ratio) {
        QPainterPath circle;
        circle.addEllipse(QPointF(0, 0), Layout::bubbleDiameter / 2, Layout::bubbleDiameter / 2);
        QColor black(Qt::black);
        black.setAlphaF(bubbleShadowOpacity);
        bubbleShadow_ = SoftShadow(circle, black, bubbleShadowRadius, ratio);
    }
    const QPointF bubble = point(layout().bubble(pitch_, roll_));
    bubbleShadow_.draw(painter, bubble);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::signal());
    painter.drawEllipse(bubble, Layout::bubbleDiameter / 2, Layout::bubbleDiameter / 2);
}

void BubbleLevel::paintDisc(QPainter& painter, const Layout& level) const {
    const QPointF centre = point(level.centre);
    painter.setPen(Qt::NoPen);
    // Half-transparent over the graphite fill drawn before it.
    painter.setBrush(faded(quaternaryColor(), 0.5));
    painter.drawEllipse(centre, level.radius, level.radius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faded(Color::secondary(), 0.3), 1));
    for (const double ring : level.rings) {
        painter.drawEllipse(centre, ring, ring);
    }
    for (const Layout::Line& diameter : level.cross) {
        painter.drawLine(line(diameter));
    }
}

void BubbleLevel::paintMarks(QPainter& painter, const Layout& level) const {
    if (level.band) {
        const Layout::Band& band = *level.band;
        QPainterPath disc;
        disc.addEllipse(point(level.centre), level.radius, level.radius);
        painter.save();
        // Clipped so the band's rectangle does not spill outside the disc; the edge line is drawn
        // after `restore` and is not clipped.
        painter.setClipPath(disc);
        painter.fillRect(QRectF(band.left, band.top, band.width, band.height),
                         faded(Color::Veltoria::amber(), 0.18));
        painter.restore();
        painter.setPen(dashed(Color::Veltoria::amber()));
        painter.drawLine(line(band.edge));
    }
    const QFont font = Typography::font(TextStyle::caption2);
    const double textHeight = QFontMetricsF(font).height();
    painter.setFont(font);
    for (const Layout::OctaveLine& octave : level.octaves) {
        // Reset on each pass because the text pen below replaces it.
        painter.setPen(dashed(Color::Veltoria::ashLight()));
        painter.drawLine(line(octave.line));
        painter.setPen(Color::Veltoria::ashLight());
        const QPointF at = point(octave.labelCentre);
        // Centred on the point: a box wide enough for any label.
        const QRectF box(at.x() - level.radius, at.y() - textHeight / 2, 2 * level.radius,
                         textHeight);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(octave.label));
    }
}

} // namespace veltoria
