#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/focus_ring.h"
#include "app/look/veltoria_stage.h"
#include "tests/support/widget_pixels.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

using test::contrast;

namespace {

enum class Kind { primaryButton, comboBox };

QWidget* makeControl(Kind kind) {
    if (kind == Kind::primaryButton) {
        return new PrimaryButton(QStringLiteral("Connect"));
    }
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("Ch 1"), QStringLiteral("Ch 2")});
    FocusRing::install(box, FocusRing::fieldRadius);
    return box;
}

// A page on the stage's ground that scrolls, holding `control` in a box with no margins, so
// that a ring cut by the control's container would show; shown and active.
struct Page {
    ColumnPage page;
    QWidget* control;
    QWidget* other = new QPushButton(QStringLiteral("Other"));

    explicit Page(Kind kind) : control(makeControl(kind)) {
        veltoriaStage(&page);
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(control);
        row->addStretch(1);
        page.column()->addSpacing(40);
        page.column()->addWidget(box);
        page.column()->addWidget(other);
        page.column()->addSpacing(2000);
        page.resize(400, 300);
        page.show();
        QApplication::setActiveWindow(&page);
    }

    // The window's pixels at `offset` above the middle of the control's top edge.
    QColor aboveTop(int offset) {
        QCoreApplication::processEvents();
        const QImage picture = page.grab().toImage();
        const QPoint top = control->mapTo(&page, QPoint(control->width() / 2, 0));
        return picture.pixelColor(top.x(), top.y() - offset);
    }
};

} // namespace

class FocusRingTest : public QObject {
    Q_OBJECT

private slots:
    // The warm-white ring inside the edge was 2.7:1 against the orange of primary buttons,
    // checked segments and switches that are on.
    void theRingStandsOutFromEveryFillAndPageItLiesOn_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("behind"); // the page behind the ring, else the control's fill
        using V = Color::Veltoria;
        QTest::newRow("stage") << V::black() << true;
        QTest::newRow("card") << V::graphite() << true;
        QTest::newRow("hovered settings row") << V::graphite().lighter(125) << true;
        QTest::newRow("pressed settings row") << V::graphite().lighter(150) << true;
        QTest::newRow("primary button, switch on, checked segment") << V::signal() << false;
        QTest::newRow("disabled primary button, switch off") << V::unavailable() << false;
        QTest::newRow("secondary button, card, segment") << V::graphite() << false;
        QTest::newRow("combo box") << stagePalette().color(QPalette::Button) << false;
    }
    void theRingStandsOutFromEveryFillAndPageItLiesOn() {
        QFETCH(QColor, colour);
        QFETCH(bool, behind);
        const QColor& inner = FocusRing::innerColor();
        const QColor& outer = FocusRing::outerColor();
        // The two lines stand out from each other, so that one of them stands out from
        // anything beside the ring.
        QVERIFY(contrast(inner, outer) >= 9);
        if (behind) {
            // The outer line is the one the page meets.
            QVERIFY2(contrast(outer, colour) >= 3,
                     qPrintable(QString::number(contrast(outer, colour))));
        } else {
            const double best = std::max(contrast(inner, colour), contrast(outer, colour));
            QVERIFY2(best >= 3, qPrintable(QString::number(best)));
        }
    }

    void theRingGoesRoundTheControlOutsideItsContainerAndFollowsIt_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("primary button") << int(Kind::primaryButton);
        QTest::newRow("combo box") << int(Kind::comboBox);
    }
    void theRingGoesRoundTheControlOutsideItsContainerAndFollowsIt() {
        QFETCH(int, kind);
        Page p(static_cast<Kind>(kind));
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        const QColor ground = p.aboveTop(3);

        p.other->setFocus(Qt::MouseFocusReason); // not the control, which the window focused first
        p.control->setFocus(Qt::ShortcutFocusReason); // as a key press gives it
        QTRY_VERIFY(FocusRing::frameOf(p.control) != nullptr);
        // Dark against the control, light outside it, past the edge of its container.
        QVERIFY(test::colorNear(p.aboveTop(1), FocusRing::innerColor(), 16));
        QVERIFY(test::colorNear(p.aboveTop(3), FocusRing::outerColor(), 16));

        // It scrolls with the page.
        p.page.verticalScrollBar()->setValue(25);
        QVERIFY(test::colorNear(p.aboveTop(3), FocusRing::outerColor(), 16));

        // And goes with the focus.
        p.other->setFocus(Qt::ShortcutFocusReason);
        QTRY_VERIFY(FocusRing::frameOf(p.control) == nullptr);
        QVERIFY(test::colorNear(p.aboveTop(3), ground));
    }

    void aClickGivesNoRing() {
        Page p(Kind::primaryButton);
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        p.page.setAttribute(Qt::WA_KeyboardFocusChange, false);
        p.control->setFocus(Qt::MouseFocusReason);
        QVERIFY(p.control->hasFocus());
        QVERIFY(FocusRing::frameOf(p.control) == nullptr);
    }

    void installingTwiceKeepsOneRing() {
        QComboBox box;
        QVERIFY(!FocusRing::installed(&box));
        FocusRing::install(&box, 2);
        const auto parts = box.children().size();
        FocusRing::install(&box, FocusRing::fieldRadius);
        QVERIFY(FocusRing::installed(&box));
        QCOMPARE(box.children().size(), parts);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FocusRingTest)
#include "focus_ring_test.moc"
