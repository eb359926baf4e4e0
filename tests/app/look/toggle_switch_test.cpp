/*
 * Checks ToggleSwitch's drawing, colours, wrapping layout and input. The knob's two positions are
 * computed from trackRect, half a track height in from either end. Rendering the switch and
 * sampling both positions shows which end holds the knob and what the bare track shows. The other
 * tests read colors() while the switch is disabled, let a layout wrap the label, and change the
 * check state by click, key and syncChecked.
 */
#include "app/look/color.h"
#include "app/look/toggle_switch.h"
#include "app/look/widget_sync.h"
#include "tests/support/widget_pixels.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// The centres of the knob's two places in the track.
QPoint leadingKnob(const ToggleSwitch& toggle) {
    const QRect track = toggle.trackRect();
    // For example, a track starting at x 10 with height 20 gives a leading centre at x 20.
    return {track.left() + track.height() / 2, track.center().y()};
}

QPoint trailingKnob(const ToggleSwitch& toggle) {
    const QRect track = toggle.trackRect();
    // QRect::right is the last pixel inside the track, so the trailing centre sits half a height
    // in from it.
    return {track.right() - track.height() / 2, track.center().y()};
}

} // namespace

class ToggleSwitchTest : public QObject {
    Q_OBJECT

private slots:
    void stateShowsInTheTrackColourAndTheKnobsPlace_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QColor>("track");
        QTest::addColumn<QColor>("knob");
        using V = Color::Veltoria;
        QTest::newRow("on: accent track, knob at the trailing end")
            << true << V::signal() << V::warmWhite();
        QTest::newRow("off: dark track, knob at the leading end")
            << false << V::unavailable() << V::ashLight();
    }

    void stateShowsInTheTrackColourAndTheKnobsPlace() {
        QFETCH(bool, on);
        QFETCH(QColor, track);
        QFETCH(QColor, knob);
        ToggleSwitch toggle(QStringLiteral("Discoverable"));
        toggle.resize(toggle.sizeHint());
        toggle.setChecked(on);

        // A black background keeps unpainted pixels from passing for a light knob.
        const QImage image = test::renderWidget(toggle, Qt::black);
        const QPoint knobAt = on ? trailingKnob(toggle) : leadingKnob(toggle);
        // The end away from the knob shows the bare track colour.
        const QPoint trackAt = on ? leadingKnob(toggle) : trailingKnob(toggle);
        QVERIFY(test::colorNear(image.pixelColor(knobAt), knob));
        QVERIFY(test::colorNear(image.pixelColor(trackAt), track));
    }

    void disabledItStillShowsItsStateDimmed() {
        QWidget container;
        ToggleSwitch on(QStringLiteral("on"), &container);
        ToggleSwitch off(QStringLiteral("off"), &container);
        on.setChecked(true);
        // Disabling the container disables both switches inside it.
        container.setEnabled(false);

        const SwitchColors onColors = on.colors();
        const SwitchColors offColors = off.colors();
        QCOMPARE(onColors.label, Color::Veltoria::ash());
        // When disabled, the on track keeps the signal colour's RGB with an alpha below 255, so it
        // is dimmed but still differs from the off track.
        QVERIFY(onColors.track.alpha() < 255);
        QCOMPARE(onColors.track.rgb(), Color::Veltoria::signal().rgb());
        QVERIFY(onColors.track.rgb() != offColors.track.rgb());
        // The static overload with both flags true gives the full, opaque signal colour.
        QCOMPARE(ToggleSwitch::colors(true, true).track, Color::Veltoria::signal());
    }

    void aLongTextWrapsInsteadOfWideningItsRow() {
        QWidget row;
        auto* column = new QVBoxLayout(&row);
        column->setContentsMargins(0, 0, 0, 0);
        auto* layout = new QHBoxLayout;
        column->addLayout(layout);
        // The stretch below and the stretch beside the switch keep it at its own size instead of
        // filling the row.
        column->addStretch(1);
        auto* toggle = new ToggleSwitch(QStringLiteral("Smaller zones near level (finer control "
                                                       "where the wrist is steadiest)"));
        layout->addWidget(toggle);
        layout->addStretch(1);
        const QSize oneLine = toggle->sizeHint();
        // Half the one-line width forces the label to wrap.
        row.resize(oneLine.width() / 2, 200);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));

        // Used to keep the whole text on one line, holding its row twice as wide.
        QCOMPARE(row.minimumSizeHint().width() <= oneLine.width() / 2, true);
        QCOMPARE(toggle->width(), oneLine.width() / 2);
        QVERIFY(toggle->height() >= 2 * QFontMetrics(toggle->font()).height());
        // Beside the first line, as on one line.
        QCOMPARE(toggle->trackRect().top(), (oneLine.height() - toggle->trackRect().height()) / 2);

        row.resize(oneLine.width() * 2, 200);
        // Delivers the posted layout request so that the wider size reaches the switch.
        QCoreApplication::sendPostedEvents();
        // With room again, the switch returns to its one-line width, and its height for that width
        // is the one-line height.
        QCOMPARE(toggle->size(), QSize(oneLine.width(), toggle->height()));
        QCOMPARE(toggle->heightForWidth(toggle->width()), oneLine.height());
    }

    void aClickAnywhereTogglesAndARefreshDoesNot() {
        ToggleSwitch toggle(QStringLiteral("Connect automatically"));
        toggle.resize(toggle.sizeHint());
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);

        // On the text, then on the track.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 4, 5));
        QVERIFY(toggle.isChecked());
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center());
        QVERIFY(!toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(toggle.isChecked());
        // Each of the two clicks and the Space press toggles once, so toggled is emitted three
        // times.
        QCOMPARE(toggled.count(), 3);

        // syncChecked sets the state without emitting toggled, so the count stays at 3.
        syncChecked(&toggle, false);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggled.count(), 3);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ToggleSwitchTest)
#include "toggle_switch_test.moc"
