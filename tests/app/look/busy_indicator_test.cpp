/*
 * Checks BusyIndicator in two ways. Its spinning must follow whether it is shown on screen,
 * through its parent's visibility and its own. Stepping it frame by frame through one turn must
 * change the picture on every frame and add up to about 360 degrees.
 */
#include "app/look/busy_indicator.h"
#include "tests/support/widget_pixels.h"

#include <QTest>

namespace veltoria {

class BusyIndicatorTest : public QObject {
    Q_OBJECT

private slots:
    void turnsOnlyWhileOnScreen() {
        QWidget page;
        auto* indicator = new BusyIndicator(16, &page);
        // An indicator that has never been shown does not spin; hiding either the page or the
        // indicator itself stops it again.
        QVERIFY(!indicator->isSpinning());
        page.show();
        QVERIFY(indicator->isSpinning());
        page.hide();
        QVERIFY(!indicator->isSpinning());
        page.show();
        indicator->hide();
        QVERIFY(!indicator->isSpinning());
        indicator->show();
        QVERIFY(indicator->isSpinning());
    }

    void everyFrameMovesTheArcAndATurnTakesAboutASecond() {
        BusyIndicator indicator(24);
        QImage previous = test::renderWidget(indicator, Qt::black);
        // The number of frames in one turn is the turn time divided by the frame time, using
        // integer division.
        const int framesPerTurn =
            BusyIndicator::turnMilliseconds / BusyIndicator::frameMilliseconds;
        int turned = 0;
        for (int frame = 0; frame < framesPerTurn; ++frame) {
            const int before = indicator.angle();
            indicator.advance();
            // Adding 360 before the modulo counts a wrap past zero as a forward step: going from
            // 350 to 10 adds (10 - 350 + 360) % 360 = 20.
            turned += (indicator.angle() - before + 360) % 360;
            const QImage now = test::renderWidget(indicator, Qt::black);
            QVERIFY2(now != previous, qPrintable(QString::number(frame)));
            previous = now;
        }
        // One turn, give or take a frame.
        QVERIFY(std::abs(turned - 360) <= 360 / framesPerTurn + 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::BusyIndicatorTest)
#include "busy_indicator_test.moc"
