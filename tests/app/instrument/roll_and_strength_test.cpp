/*
 * Feeds hand-built readouts and snapshots to the roll readout and the strength trace, then checks
 * their label texts and the geometry from their static picture helpers. Each roll row goes through
 * both setValues and needleEnd, so a text and a needle angle are checked for the same value. The
 * trace tests call StrengthTracePicture::make directly on a 300 by 52 canvas, and one also reads a
 * StrengthTrace widget's labels.
 */
#include "app/instrument/roll_readout.h"
#include "app/instrument/strength_trace.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <numbers>

namespace veltoria {

class RollAndStrengthTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a roll with its total text, its turns-and-remainder text and the needle
    // angle. The needle follows the raw roll, so 359.6 stays 359.6 even though both texts round it
    // to 360, and -360 reads as one turn back with a +0° remainder.
    void theRollReadsAsTotalTurnsAndDial_data() {
        QTest::addColumn<double>("roll");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("turns");
        QTest::addColumn<double>("needle"); // degrees clockwise from straight up
        QTest::newRow("at rest") << 0.0 << "+0°"
                                 << "+0 turns +0°" << 0.0;
        QTest::newRow("one turn and a bit") << 370.0 << "+370°"
                                            << "+1 turn +10°" << 10.0;
        QTest::newRow("two turns back") << -725.0 << "-725°"
                                        << "-2 turns -5°" << -5.0;
        QTest::newRow("just short of a turn") << 359.6 << "+360°"
                                              << "+0 turns +360°" << 359.6;
        QTest::newRow("just back from rest") << -0.4 << "-0°"
                                             << "+0 turns -0°" << -0.4;
        QTest::newRow("one turn back") << -360.0 << "-360°"
                                       << "-1 turn +0°" << 0.0;
        // A NaN roll shows a dash in both labels and points the needle straight up.
        QTest::newRow("not a number") << std::nan("") << "—"
                                      << "—" << 0.0;
    }
    void theRollReadsAsTotalTurnsAndDial() {
        QFETCH(double, roll);
        QFETCH(QString, total);
        QFETCH(QString, turns);
        QFETCH(double, needle);
        ImpulseReadout readout;
        readout.roll = roll;
        RollReadout view([] {});
        view.setValues(readout, UpAxis::plusZ());
        QCOMPARE(view.total()->text(), total);
        QCOMPARE(view.turns()->text(), turns);
        // On a 34-point dial the needle runs 15 points from the centre (17, 17); for 370° the
        // angle is 10°, giving x ≈ 19.60 and y ≈ 2.23.
        const QPointF end = RollReadout::needleEnd(roll, 34);
        const double a = needle * std::numbers::pi / 180;
        QVERIFY(std::abs(end.x() - (17 + 15 * std::sin(a))) < 1e-9);
        QVERIFY(std::abs(end.y() - (17 - 15 * std::cos(a))) < 1e-9);
    }

    void theUpAxisIsNamedAndResetRunsTheAction() {
        int resets = 0;
        RollReadout view([&resets] { ++resets; });
        // A custom up vector reads as the set pose rather than an axis name, and the −X name uses
        // a minus sign, not a hyphen.
        view.setValues({}, UpAxis::custom({0, 0.2, 0.98}));
        QCOMPARE(view.upText()->text(), QStringLiteral("Up Set pose"));
        view.setValues({}, UpAxis::minusX());
        QCOMPARE(view.upText()->text(), QStringLiteral("Up −X"));
        view.resetButton()->click();
        QCOMPARE(resets, 1);
    }

    // On a canvas 52 points high, the usable height is 50 from y = 51 (strength 0) up.
    void theTraceScalesStrengthToFullVelocity_data() {
        QTest::addColumn<double>("fullVelocity");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("y");
        // With fullVelocity 4, strength 1 sits at 51 − 50 / 4 = 38.5, the threshold's height, and
        // strength 10 is held at the top, y = 1.
        QTest::newRow("threshold a quarter up") << 4.0 << 1.0 << 51 - 12.5;
        QTest::newRow("nothing on the floor") << 4.0 << 0.0 << 51.0;
        QTest::newRow("stronger stays at the top") << 4.0 << 10.0 << 1.0;
        // A full velocity of 1 is raised to 1.01, so strength 1 lands at 51 − 50 / 1.01 ≈ 1.495.
        QTest::newRow("full velocity below 1.01 counts as 1.01") << 1.0 << 1.0 << 51 - 50 / 1.01;
    }
    void theTraceScalesStrengthToFullVelocity() {
        QFETCH(double, fullVelocity);
        QFETCH(double, strength);
        QFETCH(double, y);
        ImpulseSettings settings;
        settings.fullVelocityRatio = fullVelocity;
        InstrumentRunner::Snapshot s;
        s.history = {strength};
        s.historyTimes = {100};
        const StrengthTracePicture p = StrengthTracePicture::make(s, settings, QSizeF(300, 52));
        QCOMPARE(p.line.size(), 1);
        QVERIFY(std::abs(p.line[0].y() - y) < 1e-9);
        QCOMPARE(p.line[0].x(), 300.0); // the newest frame at the right edge
        QVERIFY(std::abs(p.thresholdY - (51 - 50 / std::max(1.01, fullVelocity))) < 1e-9);
    }

    void theTraceShowsTheLastThreeSecondsAndEveryStrikeIsCounted() {
        InstrumentRunner::Snapshot s;
        // Times 7 to 10 span the 3-second window over 300 points, 100 points a second, so the
        // samples fall at x = 0, 150 and 300.
        s.history = {0.5, 2, 0.2};
        s.historyTimes = {7, 8.5, 10};
        // The strike at 6.5 s lies before the window yet still yields x = -50, so strike positions
        // are not clipped to the canvas.
        s.strikeTimes = {6.5, 8.5};
        s.strikes = 1; // counted since the start, not only in the window
        StrengthTrace view;
        view.resize(300, 80);
        view.setValues(s, {});
        const StrengthTracePicture p = StrengthTracePicture::make(s, {}, QSizeF(300, 52));
        QCOMPARE(p.line,
                 QPolygonF(
                     {{0, 51 - 0.5 / 4 * 50}, {150, 51 - 2 / 4.0 * 50}, {300, 51 - 0.2 / 4 * 50}}));
        QCOMPARE(p.strikeXs, (std::vector<double>{-50, 150}));
        QCOMPARE(view.count()->text(), QStringLiteral("1 strikes"));
        QCOMPARE(view.accessibleName(),
                 QStringLiteral("Push strength over the last 3 seconds, 1 strikes"));

        const StrengthTracePicture empty = StrengthTracePicture::make({}, {}, QSizeF(300, 52));
        QVERIFY(empty.line.isEmpty());
        QVERIFY(empty.strikeXs.empty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::RollAndStrengthTest)
#include "roll_and_strength_test.moc"
