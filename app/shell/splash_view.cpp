/*
 * Draws the start-up splash: a black widget over its parent holding the light trails and a lockup
 * that paints the artwork and tagline at one shared opacity. The first show starts the trails'
 * draw and a delayed lockup fade, or jumps both to their end under reduce motion. fadeOut puts an
 * opacity effect on the whole splash and, when the fade ends, hides it and emits fadedOut. A left
 * click released inside emits skip, and a filter on the parent keeps the splash sized to it.
 */
#include "app/shell/splash_view.h"

#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/light_trails.h"
#include "app/look/typography.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace veltoria {

/// The product lockup above the tagline, drawn at one opacity so that both fade in together
/// without a graphics effect inside the splash's own fade.
class SplashLockup : public QWidget {
public:
    static constexpr int lockupWidth = 260;
    static constexpr int gap = 14;

    explicit SplashLockup(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Veltoria"));
        setFont(Typography::font(TextStyle::body));
        // Fixed only after the font is set, because the hint measures the tagline in that font.
        setFixedSize(sizeHint());
    }

    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

    static QString tagline() {
        return QStringLiteral("Motion and touch to play any synth or music app");
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The artwork's 260 px sets the width unless the tagline is wider.
        const int width = std::max(lockupWidth, metrics.horizontalAdvance(tagline()));
        // Artwork, gap and one line of text, the same rectangles that paintEvent draws into.
        return {width, imageSize().height() + gap + metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // At zero, as before the fade starts, nothing is drawn.
        if (opacity_ <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setOpacity(opacity_);
        const QSize image = imageSize();
        painter.drawPixmap(
            QPoint((width() - image.width()) / 2, 0),
            IconLibrary::pixmap(QStringLiteral("lockup-primary"), image, devicePixelRatioF()));
        painter.setPen(Color::Veltoria::ash());
        painter.drawText(QRect(0, image.height() + gap, width(), QFontMetrics(font()).height()),
                         Qt::AlignHCenter | Qt::AlignTop, tagline());
    }

private:
    // With lockupWidth 260 the height is 6240 / 99, truncated to 63.
    static QSize imageSize() {
        // The lockup artwork is 99 by 24 units; scaled to fit the lockup's width.
        return QSize(lockupWidth, lockupWidth * 24 / 99);
    }

    double opacity_ = 0;
};

// Qt's BezierSpline starts at (0,0); the control points (0,0) and (0.58,1) make the curve leave
// quickly and settle into (1,1).
QEasingCurve easeOutCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

SplashView::SplashView(bool reduceMotion, QWidget* parent)
    : QWidget(parent), reduceMotion_(reduceMotion), trails_(new LightTrails(this)),
      lockup_(new SplashLockup(this)) {
    setAccessibleName(QStringLiteral("Veltoria"));
    setAccessibleDescription(QStringLiteral("Skips the intro"));
    trails_->setFixedSize(220, 220);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->addStretch(1);
    column->addWidget(trails_, 0, Qt::AlignHCenter);
    column->addWidget(lockup_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // With a parent, the splash fills the parent's rect, is raised above siblings added before it,
    // and watches the parent for resizes.
    if (parent != nullptr) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        raise();
    }
}

double SplashView::drawn() const {
    return trails_->progress();
}

double SplashView::lockupOpacity() const {
    return lockup_->opacity();
}

void SplashView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // started_ keeps a later show from restarting the animations.
    if (!started_) {
        started_ = true;
        start();
    }
}

void SplashView::start() {
    // Set before the branch so that both the instant start and the animated start report the
    // lockup as shown.
    lockupShown_ = true;
    if (reduceMotion_) {
        trails_->setProgress(1);
        lockup_->setOpacity(1);
        return;
    }
    auto* draw = new QVariantAnimation(this);
    draw->setObjectName(QStringLiteral("drawAnimation"));
    draw->setStartValue(0.0);
    draw->setEndValue(1.0);
    draw->setDuration(static_cast<int>(drawDuration.count()));
    draw->setEasingCurve(easeOutCurve());
    connect(draw, &QVariantAnimation::valueChanged, trails_,
            [this](const QVariant& value) { trails_->setProgress(value.toDouble()); });

    // Left without a parent; the sequential group takes it over in addAnimation.
    auto* fadeIn = new QVariantAnimation;
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setDuration(static_cast<int>(lockupDuration.count()));
    fadeIn->setEasingCurve(easeOutCurve());
    connect(fadeIn, &QVariantAnimation::valueChanged, lockup_,
            [this](const QVariant& value) { lockup_->setOpacity(value.toDouble()); });
    auto* lockup = new QSequentialAnimationGroup(this);
    lockup->setObjectName(QStringLiteral("lockupAnimation"));
    // The 350 ms pause plus the 300 ms fade ends the lockup at 650 ms, together with the trails'
    // 650 ms draw.
    lockup->addPause(static_cast<int>(lockupDelay.count()));
    lockup->addAnimation(fadeIn);

    // DeleteWhenStopped frees each animation when it ends.
    draw->start(QAbstractAnimation::DeleteWhenStopped);
    lockup->start(QAbstractAnimation::DeleteWhenStopped);
}

void SplashView::fadeOut(std::chrono::milliseconds duration) {
    // fading_ is never cleared, so the fade runs at most once per splash.
    if (fading_ != nullptr || isHidden()) {
        return;
    }
    // Clicks pass to the widgets below from the first frame of the fade.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    // The widget takes ownership of the effect.
    setGraphicsEffect(effect);
    fading_ = new QPropertyAnimation(effect, "opacity", this);
    fading_->setObjectName(QStringLiteral("fadeOutAnimation"));
    fading_->setStartValue(1.0);
    fading_->setEndValue(0.0);
    fading_->setDuration(static_cast<int>(duration.count()));
    fading_->setEasingCurve(easeOutCurve());
    connect(fading_, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit fadedOut();
    });
    fading_->start();
}

void SplashView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Color::Veltoria::black());
}

void SplashView::mousePressEvent(QMouseEvent* event) {
    // Taken so that the press does not reach the tabs below and the release comes here.
    event->accept();
}

void SplashView::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the splash and released outside does not skip.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit skip();
    }
}

bool SplashView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltoria
