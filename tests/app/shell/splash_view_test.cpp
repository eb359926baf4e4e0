/*
 * Tests the splash screen and the light trails it draws. `trailsAt` paints the trails alone into
 * an empty image at a chosen progress, and `animation` finds a splash's named child animation so a
 * test can move its timeline by hand instead of waiting for it. The tests cover reduced motion
 * showing everything at once, the draw and lockup timelines, click to skip, a fade-out that runs
 * once and hides, and the splash covering its parent.
 */
#include "app/look/color.h"
#include "app/look/light_trails.h"
#include "app/look/rose_curve.h"
#include "app/shell/splash_view.h"
#include "tests/support/widget_pixels.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

namespace veltoria {

namespace {

// The image starts fully transparent, so any alpha in it comes from the trails; 220×220 is the
// same rectangle the test hands to RoseCurve, so curve points map to image pixels.
QImage trailsAt(double progress) {
    QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LightTrails::draw(painter, QRectF(0, 0, 220, 220), progress);
    return image;
}

// Returns null when no child of that type has that object name, which is why callers check the
// pointer first.
template <class Animation> Animation* animation(SplashView& splash, const char* name) {
    return splash.findChild<Animation*>(QString::fromLatin1(name));
}

} // namespace

class SplashViewTest : public QObject {
    Q_OBJECT

private slots:
    void trailsShowNothingAtZeroAndWholeRosesAtOne() {
        const QImage empty = trailsAt(0);
        for (int y = 0; y < empty.height(); ++y) {
            for (int x = 0; x < empty.width(); ++x) {
                QCOMPARE(empty.pixelColor(x, y).alpha(), 0);
            }
        }
        // Late on the main rose (the left flank of the top petal): drawn only near the end.
        const QPointF late = RoseCurve{}.points(QRectF(0, 0, 220, 220))[230];
        const QPoint at = late.toPoint();
        // At half progress that pixel is still mostly clear (alpha under 100); at full progress it
        // is nearly opaque (alpha over 200).
        QVERIFY(trailsAt(0.5).pixelColor(at).alpha() < 100);
        QVERIFY(trailsAt(1).pixelColor(at).alpha() > 200);
        // The centre dot is warm white at the progress's opacity.
        QVERIFY(test::colorNear(trailsAt(1).pixelColor(110, 110), Color::Veltoria::warmWhite()));
    }

    void reduceMotionShowsEverythingAtOnce() {
        // With true, the splash creates no animations at all, so drawing and the lockup start
        // complete.
        SplashView splash(true);
        splash.resize(600, 500);
        splash.show();
        QCOMPARE(splash.drawn(), 1.0);
        QVERIFY(splash.lockupShown());
        QCOMPARE(splash.lockupOpacity(), 1.0);
        QVERIFY(splash.findChildren<QAbstractAnimation*>().isEmpty());
    }

    void trailsDrawWhileTheLockupFadesInLater() {
        SplashView splash;
        splash.resize(600, 500);
        splash.show();
        QCOMPARE(splash.drawn(), 0.0);
        QCOMPARE(splash.lockupOpacity(), 0.0);
        auto* draw = animation<QVariantAnimation>(splash, "drawAnimation");
        auto* lockup = animation<QSequentialAnimationGroup>(splash, "lockupAnimation");
        QVERIFY(draw && lockup);
        QCOMPARE(draw->duration(), 650);
        QCOMPARE(lockup->duration(), 650);

        // Moved by hand through their timelines: ease-out runs ahead of linear time.
        draw->setCurrentTime(325);
        // At 325 of 650 ms, linear time would give 0.5; above 0.6 shows the easing.
        QVERIFY(splash.drawn() > 0.6 && splash.drawn() < 1.0);
        // Opacity is still zero at 340 ms, so the sequential group holds before its fade begins.
        lockup->setCurrentTime(340);
        QCOMPARE(splash.lockupOpacity(), 0.0);
        lockup->setCurrentTime(500);
        QVERIFY(splash.lockupOpacity() > 0.5 && splash.lockupOpacity() < 1.0);
        draw->setCurrentTime(650);
        lockup->setCurrentTime(650);
        QCOMPARE(splash.drawn(), 1.0);
        QCOMPARE(splash.lockupOpacity(), 1.0);
    }

    void clickAnywhereAsksToSkip() {
        SplashView splash;
        splash.resize(600, 500);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QSignalSpy skip(&splash, &SplashView::skip);
        // One click near the bottom-left corner and one in the centre both emit skip, so the whole
        // area counts.
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(5, 495));
        QCOMPARE(skip.count(), 1);
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(300, 250));
        QCOMPARE(skip.count(), 2);
    }

    void fadeOutRunsOnceThenHides() {
        QWidget window;
        window.resize(600, 500);
        auto* splash = new SplashView(false, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy faded(splash, &SplashView::fadedOut);

        splash->fadeOut(std::chrono::milliseconds(250));
        QVERIFY(splash->isFadingOut());
        // Input reaches the tabs below at once.
        QVERIFY(splash->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A tap while the timed fade runs changes nothing.
        splash->fadeOut(std::chrono::milliseconds(150));
        // A single fade with the first call's 250 ms shows the second call neither replaced nor
        // added one.
        const auto fades = splash->findChildren<QPropertyAnimation*>();
        QCOMPARE(fades.size(), 1);
        QCOMPARE(fades.front()->duration(), 250);

        // Jumping to the end finishes the fade, which hides the splash and emits fadedOut exactly
        // once.
        fades.front()->setCurrentTime(250);
        QVERIFY(splash->isHidden());
        QCOMPARE(faded.count(), 1);
        // Hiding a hidden splash changes nothing either.
        splash->fadeOut(std::chrono::milliseconds(150));
        QCOMPARE(splash->findChildren<QPropertyAnimation*>().size(), 1);
        QCOMPARE(faded.count(), 1);
    }

    void coversItsParentAndFollowsItsSize() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* below = new QWidget(&window);
        below->show();
        auto* splash = new SplashView(false, &window);
        splash->show();
        QCOMPARE(splash->geometry(), window.rect());
        window.resize(800, 600);
        // QTRY retries until the splash has taken the parent's new size.
        QTRY_COMPARE(splash->geometry(), QRect(0, 0, 800, 600));
        // Created after `below`, the splash is stacked above it and receives the point.
        QCOMPARE(window.childAt(10, 10), splash);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SplashViewTest)
#include "splash_view_test.moc"
