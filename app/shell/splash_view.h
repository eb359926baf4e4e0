#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace veltoria {

class LightTrails;
class SplashLockup;

/// The ease-out timing curve of the application's animations (a cubic Bézier through
/// (0.58, 1)).
QEasingCurve easeOutCurve();

/// The start-up splash laid over the window: on black, the light trails draw themselves in
/// 0.65 s while the lockup and tagline fade in from 0.35 s; with reduce motion everything shows
/// at once. A click or tap anywhere asks to skip it. The window decides when it goes and calls
/// `fadeOut`.
class SplashView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds drawDuration{650};
    static constexpr std::chrono::milliseconds lockupDelay{350};
    static constexpr std::chrono::milliseconds lockupDuration{300};

    /// Qt has no system reduce-motion setting, so the caller says. With a parent, the splash
    /// covers the parent's whole area, above its other children, and follows its size.
    explicit SplashView(bool reduceMotion = false, QWidget* parent = nullptr);

    bool reduceMotion() const { return reduceMotion_; }
    /// How far the trails are drawn, 0 to 1.
    double drawn() const;
    /// Whether the lockup is (being) shown, and its current opacity.
    bool lockupShown() const { return lockupShown_; }
    double lockupOpacity() const;
    bool isFadingOut() const { return fading_ != nullptr; }

    /// Fades the splash out with the ease-out curve over `duration`, letting input through to
    /// what lies below at once; then hides it and emits `fadedOut`. Changes nothing while a
    /// fade is running or once the splash is hidden. Main thread only.
    void fadeOut(std::chrono::milliseconds duration);

signals:
    /// A click or tap anywhere on the splash.
    void skip();
    /// The fade-out finished and the splash is hidden; the window may delete it now.
    void fadedOut();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    bool reduceMotion_;
    bool started_ = false;
    bool lockupShown_ = false;
    LightTrails* trails_;
    SplashLockup* lockup_;
    QPropertyAnimation* fading_ = nullptr;
};

} // namespace veltoria
