#include "app/live/board_pose.h"

#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace veltoria {

namespace {

using G = BoardPoseGeometry;

constexpr double shadowOpacity = 0.12;
constexpr double markOpacity = 0.7;

QTransform transformOf(const G::Projection& p) {
    return QTransform(p.m11, p.m12, p.m13, p.m21, p.m22, p.m23, p.m31, p.m32, p.m33);
}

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
        shown_ = {mix(from_.pitch, target_.pitch, t), mix(from_.roll, target_.roll, t),
                  target_.touch};
        update();
    });
}

void BoardPose::setPose(const Pose& pose) {
    if (pose == target_) {
        return;
    }
    if (QAccessible::isActive()) {
        setAccessibleName(QString::fromStdString(PoseTexts::boardLabel(pose.pitch, pose.roll)));
    }
    const bool glide = pose.pitch != target_.pitch && isVisible();
    from_ = shown_;
    target_ = pose;
    if (glide) {
        glide_->stop();
        glide_->start();
    } else {
        glide_->stop();
        shown_ = target_;
    }
    update();
}

const QPixmap& BoardPose::forwardMark() {
    if (forwardMark_.isNull() || forwardMark_.devicePixelRatio() != devicePixelRatioF()) {
        QColor tint = Color::Veltoria::warmWhite();
        tint.setAlphaF(markOpacity);
        const int side = QFontMetrics(Typography::font(TextStyle::caption)).height();
        forwardMark_ = IconLibrary::templatePixmap(QStringLiteral("arrow.up"), tint, side,
                                                   devicePixelRatioF());
    }
    return forwardMark_;
}

void BoardPose::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color::Veltoria::graphite());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (shadow_.isNull() || shadow_.devicePixelRatio() != devicePixelRatioF()) {
        QPainterPath ellipse;
        ellipse.addEllipse(QPointF(0, 0), G::shadowWidth / 2, G::shadowHeight / 2);
        QColor black(Qt::black);
        black.setAlphaF(shadowOpacity);
        shadow_ = SoftShadow(ellipse, black, G::shadowBlur, devicePixelRatioF());
    }
    shadow_.draw(painter, centre + QPointF(0, G::shadowDrop));

    painter.setTransform(transformOf(G::projection(shown_.pitch, shown_.roll)) *
                         QTransform::fromTranslate(centre.x(), centre.y()));
    paintBoard(painter, shown_);
}

void BoardPose::paintBoard(QPainter& painter, const Pose& pose) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QRectF body(-G::boardWidth / 2, -G::boardHeight / 2, G::boardWidth, G::boardHeight);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, grey(0.32));
    shade.setColorAt(1, grey(0.18));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, G::bodyRadius, G::bodyRadius);

    painter.setBrush(Color::Veltoria::graphite());
    painter.drawRoundedRect(
        QRectF(-G::stripWidth / 2, -G::stripHeight / 2, G::stripWidth, G::stripHeight),
        G::stripRadius, G::stripRadius);
    if (pose.touch) {
        painter.setBrush(Color::Veltoria::signal());
        const double r = G::fingerDiameter / 2;
        painter.drawEllipse(QPointF(G::fingerOffset(*pose.touch), 0), r, r);
    }

    const QPixmap& mark = forwardMark();
    const QSizeF size = mark.deviceIndependentSize();
    painter.drawPixmap(QPointF(-size.width() / 2, -G::markAbove - size.height() / 2), mark);
}

} // namespace veltoria
