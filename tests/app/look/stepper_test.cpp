/*
 * Checks Stepper's keyboard handling, repeated presses and focus. A Stepper is built from a
 * minimum, a maximum and a step. The first two tests spy on the stepped signal and read the value
 * it asks for, one emission per accepted key. The last test checks that the stepper takes focus as
 * a single stop and that a click on its increase button focuses it as it steps.
 */
#include "app/look/stepper.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace veltoria {

class StepperTest : public QObject {
    Q_OBJECT

private slots:
    void keysMoveTheValueAsASpinBoxDoes_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("asked"); // -1: nothing is asked
        // A range of 0 to 127 in steps of 5, as the editor's steppers have.
        QTest::newRow("up") << 30 << int(Qt::Key_Up) << 35;
        QTest::newRow("right") << 30 << int(Qt::Key_Right) << 35;
        QTest::newRow("down") << 30 << int(Qt::Key_Down) << 25;
        // PageUp moves ten steps: 30 + 10 × 5 = 80.
        QTest::newRow("page up: ten steps") << 30 << int(Qt::Key_PageUp) << 80;
        QTest::newRow("page down: ten steps") << 60 << int(Qt::Key_PageDown) << 10;
        // 100 + 50 would be 150, so the asked value is clamped to the maximum of 127.
        QTest::newRow("page up near the end is held to it") << 100 << int(Qt::Key_PageUp) << 127;
        // 20 − 50 would be −30, so the asked value is clamped to the minimum of 0.
        QTest::newRow("page down near the start") << 20 << int(Qt::Key_PageDown) << 0;
        QTest::newRow("home") << 30 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 30 << int(Qt::Key_End) << 127;
        // A key that would leave the value unchanged emits nothing at all.
        QTest::newRow("up at the end asks nothing") << 127 << int(Qt::Key_Up) << -1;
        QTest::newRow("home at the start asks nothing") << 0 << int(Qt::Key_Home) << -1;
        QTest::newRow("a letter asks nothing") << 30 << int(Qt::Key_A) << -1;
    }
    void keysMoveTheValueAsASpinBoxDoes() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, asked);
        Stepper stepper(0, 127, 5);
        stepper.setValue(start);
        QSignalSpy stepped(&stepper, &Stepper::stepped);
        QTest::keyClick(&stepper, Qt::Key(key));
        if (asked < 0) {
            QCOMPARE(stepped.count(), 0);
            return;
        }
        QCOMPARE(stepped.count(), 1);
        // Reads the first argument of the first emission.
        QCOMPARE(stepped.front().front().toInt(), asked);
    }

    // Two quick presses used to both start from the value last drawn, so the second was lost.
    void pressesBeforeTheOwnerRedrawsAddUp() {
        // With a step of 1, each PageUp asks for ten more. Seven presses with no setValue in
        // between must reach 30 + 7 × 10 = 100, so each press starts from the value last asked.
        Stepper stepper(0, 127, 1);
        stepper.setValue(30);
        QSignalSpy stepped(&stepper, &Stepper::stepped);
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(&stepper, Qt::Key_PageUp);
        }
        QCOMPARE(stepped.count(), 7);
        QCOMPARE(stepped.back().front().toInt(), 100);
    }

    void theStepperIsOneStopAndAClickOnAButtonFocusesIt() {
        QWidget window;
        auto* stepper = new Stepper(0, 15, 1, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The stepper takes focus while its buttons have no TabFocus, so Tab stops once, on the
        // stepper.
        QCOMPARE(stepper->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(stepper->increaseButton()->focusPolicy() & Qt::TabFocus, 0);
        QTest::mouseClick(stepper->increaseButton(), Qt::LeftButton);
        QVERIFY(stepper->hasFocus());
        // The click both moves focus to the stepper and steps the value from 0 to 1.
        QCOMPARE(stepper->value(), 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::StepperTest)
#include "stepper_test.moc"
