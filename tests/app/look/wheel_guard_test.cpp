#include "app/look/column_page.h"
#include "app/look/stepper.h"
#include "app/look/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace veltoria {

namespace {

enum class Kind { comboBox, slider, spinBox, stepper };

// One value control of `kind` in the middle of its range, guarded; `changes` counts the values
// it reports.
QWidget* makeControl(Kind kind, int& changes) {
    const auto count = [&changes] { ++changes; };
    switch (kind) {
    case Kind::comboBox: {
        auto* box = new QComboBox;
        box->addItems({"Ch 1", "Ch 2", "Ch 3", "Ch 4", "Ch 5"});
        box->setCurrentIndex(2);
        QObject::connect(box, &QComboBox::currentIndexChanged, box, count);
        return box;
    }
    case Kind::slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 14);
        slider->setValue(8);
        QObject::connect(slider, &QSlider::valueChanged, slider, count);
        return slider;
    }
    case Kind::spinBox: {
        auto* spin = new QSpinBox;
        spin->setRange(0, 15);
        spin->setValue(7);
        QObject::connect(spin, &QSpinBox::valueChanged, spin, count);
        return spin;
    }
    case Kind::stepper: {
        auto* stepper = new Stepper(0, 15, 1);
        stepper->setValue(7);
        QObject::connect(stepper, &Stepper::stepped, stepper, count);
        return stepper;
    }
    }
    return nullptr;
}

// Three notches of the wheel, scrolling down, with the pointer over the middle of `over`.
void scrollDown(QWidget* over) {
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -3 * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}

// A page that scrolls, with the control near its top, shown and active.
struct Page {
    ColumnPage page;
    QWidget* control;
    int changes = 0;

    explicit Page(Kind kind) : control(makeControl(kind, changes)) {
        page.column()->addWidget(control);
        page.column()->addSpacing(2000);
        WheelGuard::guard(control);
        page.resize(320, 240);
        page.show();
        QApplication::setActiveWindow(&page);
    }
    int scrolled() const { return page.verticalScrollBar()->value(); }
};

} // namespace

class WheelGuardTest : public QObject {
    Q_OBJECT

    static void kinds() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("takesTheWheel"); // when focused; the stepper has no wheel
        QTest::newRow("combo box") << int(Kind::comboBox) << true;
        QTest::newRow("slider") << int(Kind::slider) << true;
        QTest::newRow("spin box") << int(Kind::spinBox) << true;
        QTest::newRow("stepper") << int(Kind::stepper) << false;
    }

private slots:
    // Scrolling a page with the pointer over a control used to change the control's value, and
    // with it the instrument's, instead of scrolling.
    void theWheelOverAControlWithoutFocusScrollsThePage_data() { kinds(); }
    void theWheelOverAControlWithoutFocusScrollsThePage() {
        QFETCH(int, kind);
        Page p(static_cast<Kind>(kind));
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        p.page.setFocus(); // not the control's, which the window gave it first
        QTRY_VERIFY(p.page.hasFocus());
        QCOMPARE(p.scrolled(), 0);

        scrollDown(p.control);
        QCOMPARE(p.changes, 0);
        QVERIFY(p.scrolled() > 0);
        // Nor does a notch passing over the control take the focus.
        QVERIFY((p.control->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    }

    void aFocusedControlTakesTheWheel_data() { kinds(); }
    void aFocusedControlTakesTheWheel() {
        QFETCH(int, kind);
        QFETCH(bool, takesTheWheel);
        Page p(static_cast<Kind>(kind));
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        p.control->setFocus();
        QTRY_VERIFY(p.control->hasFocus());

        scrollDown(p.control);
        QCOMPARE(p.changes > 0, takesTheWheel);
        if (takesTheWheel) {
            QCOMPARE(p.scrolled(), 0);
        }
    }

    // A control in a scroll area's frame, beside its viewport, was mapped into the viewport as
    // if inside it, which walked off the top of the widget tree.
    void theWheelOverAControlBesideTheViewportScrollsTheArea() {
        ColumnPage page;
        page.column()->addSpacing(2000);
        int changes = 0;
        QWidget* control = makeControl(Kind::slider, changes);
        control->setParent(&page); // the area's own child, as a corner widget is
        control->setGeometry(4, 4, 120, 24);
        WheelGuard::guard(control);
        page.resize(320, 240);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.setFocus();
        QTRY_VERIFY(page.hasFocus());

        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg) {
                    warnings << text;
                }
            });
        scrollDown(control);
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, QStringList());
        QCOMPARE(changes, 0);
        QVERIFY(page.verticalScrollBar()->value() > 0);
    }

    void guardingTwiceAddsNoSecondGuard() {
        QComboBox box;
        QVERIFY(!WheelGuard::guards(&box));
        WheelGuard::guard(&box);
        WheelGuard::guard(&box);
        QVERIFY(WheelGuard::guards(&box));
        QCOMPARE(box.findChildren<WheelGuard*>().size(), 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::WheelGuardTest)
#include "wheel_guard_test.moc"
