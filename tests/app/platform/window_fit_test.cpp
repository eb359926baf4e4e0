#include "app/platform/window_fit.h"

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace veltoria {

class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void aFrameIsCutToTheAvailableAreaAndMovedIn_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("within: left as it is")
            << QRect(150, 47, 982, 745) << screen << QRect(150, 47, 982, 745);
        // A window opened as large as the screen, then given a title bar and borders.
        QTest::newRow("as large as the screen plus its frame")
            << QRect(0, 0, 1282, 825) << screen << screen;
        QTest::newRow("too wide, off to the right")
            << QRect(900, 100, 1400, 500) << screen << QRect(0, 100, 1280, 500);
        // Where a window that fits was placed is not ours to change.
        QTest::newRow("fits, but hangs past the bottom right")
            << QRect(900, 600, 400, 300) << screen << QRect(900, 600, 400, 300);
        QTest::newRow("too tall under a top panel")
            << QRect(100, 27, 982, 800) << QRect(0, 27, 1280, 773) << QRect(100, 27, 982, 773);
        QTest::newRow("on a second screen")
            << QRect(1300, 0, 1000, 900) << QRect(1280, 0, 1920, 1050) << QRect(1300, 0, 1000, 900);
        QTest::newRow("no available area known")
            << QRect(0, 0, 1282, 825) << QRect() << QRect(0, 0, 1282, 825);
    }
    void aFrameIsCutToTheAvailableAreaAndMovedIn() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(frameFittedIn(frame, available), fitted);
    }

    // The window used to open as large as the screen's available area, and the window manager's
    // title bar then pushed its bottom off the screen.
    void aWindowAsLargeAsTheScreenOpensWithItsFrameOnIt() {
        QWidget window;
        const QRect available = window.screen()->availableGeometry();
        window.resize(available.size());
        keepFirstFrameOnScreen(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QMargins margins = window.windowHandle()->frameMargins();
        QVERIFY2(!margins.isNull(), "the test needs a platform that draws a frame");

        QVERIFY(available.contains(window.frameGeometry()));
        QCOMPARE(window.size(), available.size().shrunkBy(margins));

        // Only the opening is fitted: a window the user puts partly off the screen stays there.
        window.move(available.bottomRight() - QPoint(100, 100));
        QCoreApplication::processEvents();
        QCOMPARE(window.pos(), available.bottomRight() - QPoint(100, 100));
    }

    void aWindowThatFitsOpensAsItWasPlaced() {
        QWidget window;
        window.setGeometry(40, 60, 300, 200);
        keepFirstFrameOnScreen(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(40, 60, 300, 200));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::WindowFitTest)
#include "window_fit_test.moc"
