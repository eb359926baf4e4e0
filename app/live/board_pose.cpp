#include "app/live/board_pose.h"

#include "app/live/live_colors.h"
#include "app/live/soft_shadow.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace veltoria {

namespace {

using G = BoardPoseGeometry;

constexpr double shadowOpacity = 0.12;
constexpr double markOpacity = 0.7;
// Around the board's turned outline, for antialiasing.
constexpr int boundsMargin = 2;

const QRectF body(-G::boardWidth / 2, -G::boardHeight / 2, G::boardWidth, G::boardHeight);

QColor grey(double white) {
    return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white),
                            static_cast<float>(white));
}

double mix(double from, double to, double t) {
    return from + (to - from) * t;
}

} // namespace

BoardPose::BoardPose(QWidget* parent) : QWidget(parent), glide_(new QVariantAnimation(this)) {
    setFixedHeight(pictureHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The picture fills its area with the card's colour, so nothing behind it repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QString::fromStdString(PoseTexts::boardLabel(0, 0)));
    glide_->setDuration(glideMs);
    glide_->setStartValue(0.0);
    glide_->setEndValue(1.0);
    connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        show({mix(from_.pitch, target_.pitch, t), mix(from_.roll, target_.roll, t), target_.touch});
    });
}

void BoardPose::setPose(const Pose& pose) {
    if (pose == target_) {
        return;
    }
    if (QAccessible::isActive()) {
        setAccessibleName(QString::fromStdString(PoseTexts::boardLabel(pose.pitch, pose.roll)));
    }
    // A jump of the pitch glides when it shows; the small steps of a board in motion, and
    // changes that move nothing by a point, are followed frame by frame.
    const bool glide =
        std::abs(pose.pitch - target_.pitch) >= glideFrom && isVisible() && showsApart(pose);
    from_ = shown_;
    target_ = pose;
    glide_->stop();
    if (glide) {
        glide_->start();
    } else {
        show(target_);
    }
}

void BoardPose::show(const Pose& pose) {
    if (showsApart(pose)) {
        update(boardBounds(shown_).united(boardBounds(pose)));
        shown_ = pose;
    }
}

bool BoardPose::showsApart(const Pose& pose) const {
    if (pose.touch.has_value() != shown_.touch.has_value()) {
        return true;
    }
    // The picture is the body's outline turned, and the finger on it: where the corners and the
    // finger land says all that moved.
    QPolygonF now(body);
    QPolygonF next(body);
    if (pose.touch) {
        now << QPointF(G::fingerOffset(*shown_.touch), 0);
        next << QPointF(G::fingerOffset(*pose.touch), 0);
    }
    now = turn(shown_).map(now);
    next = turn(pose).map(next);
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QPointF moved = next[i] - now[i];
        if (std::abs(moved.x()) >= drawFrom || std::abs(moved.y()) >= drawFrom) {
            return true;
        }
    }
    return false;
}

QTransform BoardPose::turn(const Pose& pose) const {
    const G::Projection p = G::projection(pose.pitch, pose.roll);
    const QPointF centre = QRectF(rect()).center();
    return QTransform(p.m11, p.m12, p.m13, p.m21, p.m22, p.m23, p.m31, p.m32, p.m33) *
           QTransform::fromTranslate(centre.x(), centre.y());
}

QRect BoardPose::boardBounds(const Pose& pose) const {
    // The finger and the arrow lie within the body, so its corners bound the whole board.
    return turn(pose)
        .map(QPolygonF(body))
        .boundingRect()
        .toAlignedRect()
        .adjusted(-boundsMargin, -boundsMargin, boundsMargin, boundsMargin);
}

void BoardPose::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ground_ = QPixmap();
}

const QPixmap& BoardPose::ground() {
    const qreal ratio = devicePixelRatioF();
    if (ground_.isNull() || ground_.devicePixelRatio() != ratio) {
        ground_ = QPixmap(size() * ratio);
        ground_.setDevicePixelRatio(ratio);
        ground_.fill(Color::Veltoria::graphite());
        QPainterPath ellipse;
        ellipse.addEllipse(QPointF(0, 0), G::shadowWidth / 2, G::shadowHeight / 2);
        const SoftShadow shadow(ellipse, faded(Qt::black, shadowOpacity), G::shadowBlur, ratio);
        QPainter painter(&ground_);
        shadow.draw(painter, QRectF(rect()).center() + QPointF(0, G::shadowDrop));
    }
    return ground_;
}

void BoardPose::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = devicePixelRatioF();
    painter.drawPixmap(area, ground(),
                       QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoard(painter, turn(shown_));
}

const QPixmap& BoardPose::forwardMark() {
    if (forwardMark_.isNull() || forwardMark_.devicePixelRatio() != devicePixelRatioF()) {
        const int side = QFontMetrics(Typography::font(TextStyle::caption)).height();
        forwardMark_ = IconLibrary::templatePixmap(QStringLiteral("arrow.up"),
                                                   faded(Color::Veltoria::warmWhite(), markOpacity),
                                                   side, devicePixelRatioF());
    }
    return forwardMark_;
}

void BoardPose::paintBoard(QPainter& painter, const QTransform& turn) {
    // The shapes are turned here and filled without a transform: a painter filling through a
    // perspective transform fills pixel by pixel on several threads, several times slower.
    const auto turned = [&turn](const QRectF& rect, double radius) {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        return turn.map(shape);
    };
    // From the turned body's top to its bottom, kept upright: near enough to the true shading,
    // and an upright gradient fills fast where a slanted one goes pixel by pixel.
    QLinearGradient shade(0, turn.map(QPointF(0, body.top())).y(), 0,
                          turn.map(QPointF(0, body.bottom())).y());
    shade.setColorAt(0, grey(0.32));
    shade.setColorAt(1, grey(0.18));
    painter.fillPath(turned(body, G::bodyRadius), shade);
    painter.fillPath(
        turned(QRectF(-G::stripWidth / 2, -G::stripHeight / 2, G::stripWidth, G::stripHeight),
               G::stripRadius),
        Color::Veltoria::graphite());
    if (shown_.touch) {
        const double r = G::fingerDiameter / 2;
        QPainterPath finger;
        finger.addEllipse(QPointF(G::fingerOffset(*shown_.touch), 0), r, r);
        painter.fillPath(turn.map(finger), Color::Veltoria::signal());
    }

    painter.setTransform(turn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& mark = forwardMark();
    const QSizeF size = mark.deviceIndependentSize();
    painter.drawPixmap(QPointF(-size.width() / 2, -G::markAbove - size.height() / 2), mark);
}

} // namespace veltoria
