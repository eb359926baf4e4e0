/*
 * Checks the geometry and styling that RingPicture::make derives from a snapshot, preferences and
 * canvas size: ring radius and font size, the strength, threshold and re-arm circles, the push
 * sector and needle, fading and stacked strikes, and which ring's notes are bold and read aloud.
 * The helpers build snapshots that push toward a compass angle, and strikes in a sector or on the
 * ding. Each test calls make once per case and compares fields of the returned picture. Most cases
 * use a 560 × 560 canvas, whose expected ring radius is 278.
 */
#include "app/instrument/instrument_ring.h"
#include "app/look/color.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace veltoria {

using Snapshot = InstrumentRunner::Snapshot;
using V = Color::Veltoria;

namespace {

// A readout with a gravity estimate, pushing toward `angle` (degrees clockwise from north)
// with `strength`.
Snapshot pushing(double angle, double strength, HandpanRing ring = HandpanRing::first) {
    Snapshot s;
    s.readout.gravityValid = true;
    s.readout.strength = strength;
    // Angles run clockwise from north with y taken as the north component, so x takes the sine and
    // y the cosine: 90 degrees at strength 2 gives a push of (2, ~0).
    s.readout.push = {strength * std::sin(angle * std::numbers::pi / 180),
                      strength * std::cos(angle * std::numbers::pi / 180)};
    s.readout.ring = ring;
    return s;
}

InstrumentStrike strike(std::optional<int> sector, double angle = 0, double strength = 1) {
    InstrumentStrike s;
    s.sector = sector;
    s.angle = angle;
    s.strength = strength;
    // A strike without a sector stands for the ding, so its ring is set to match; any sector
    // strike lands on the first ring.
    s.ring = sector ? HandpanRing::first : HandpanRing::ding;
    return s;
}

bool near(QPointF a, QPointF b) {
    // Points built from sin and cos carry rounding, so coordinates need only agree within 1e-9
    // rather than exactly.
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

} // namespace veltoria

// QTest data columns of these types need them registered as metatypes.
Q_DECLARE_METATYPE(veltoria::HandpanRing)
Q_DECLARE_METATYPE(std::optional<int>)

namespace veltoria {

class InstrumentRingTest : public QObject {
    Q_OBJECT

private slots:
    void sizesFollowTheCanvas_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("fontSize");
        // The expected radii all sit two below half the smaller side: 200 × 100 gives 48, and its
        // font floors at 11 since 0.085 × 48 ≈ 4.1. At 560, 0.085 × 278 ≈ 23.6 is capped at 20. At
        // 300 the font is 0.085 × 148 = 12.58, between the limits.
        QTest::newRow("wide and low: the smaller side, the smallest font")
            << QSizeF(200, 100) << 48.0 << 11.0;
        QTest::newRow("the largest ring, the largest font") << QSizeF(560, 560) << 278.0 << 20.0;
        QTest::newRow("in between, in proportion") << QSizeF(300, 300) << 148.0 << 0.085 * 148;
    }
    void sizesFollowTheCanvas() {
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        QFETCH(double, fontSize);
        // With an empty snapshot and default preferences, only the size can affect these fields.
        const RingPicture p = RingPicture::make({}, {}, size);
        QCOMPARE(p.radius, radius);
        QCOMPARE(p.fontSize, fontSize);
        QCOMPARE(p.centre, QPointF(size.width() / 2, size.height() / 2));
    }

    void strengthIsDrawnByAreaBetweenTheCentreAndTheScale_data() {
        QTest::addColumn<double>("fullVelocity");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("fraction"); // of the strength scale's radius
        // The fractions fit sqrt(strength / full velocity), so drawn area grows in step with
        // strength: 1 of 4 gives 0.5. Strength at or past full velocity stays on the scale, a
        // negative one sits at the centre, and a full velocity of 1 is raised to 1.01.
        QTest::newRow("threshold at full velocity 4") << 4.0 << 1.0 << 0.5;
        QTest::newRow("full velocity on the scale") << 4.0 << 4.0 << 1.0;
        QTest::newRow("stronger stays on the scale") << 4.0 << 10.0 << 1.0;
        QTest::newRow("negative at the centre") << 4.0 << -1.0 << 0.0;
        QTest::newRow("full velocity below 1.01 counts as 1.01")
            << 1.0 << 1.0 << std::sqrt(1 / 1.01);
    }
    void strengthIsDrawnByAreaBetweenTheCentreAndTheScale() {
        QFETCH(double, fullVelocity);
        QFETCH(double, strength);
        QFETCH(double, fraction);
        InstrumentPrefs prefs;
        prefs.settings.fullVelocityRatio = fullVelocity;
        const RingPicture p = RingPicture::make({}, prefs, QSizeF(560, 560));
        // At 560 × 560 the scale radius is 0.68 × 278 = 189.04, so the 0.5 row expects 94.52.
        QVERIFY(std::abs(p.strengthRadius(strength) - fraction * 0.68 * 278) < 1e-9);
    }

    void theReArmCircleStaysBetweenTheCentreAndTheScale() {
        InstrumentPrefs prefs;
        // A re-arm ratio of 9 is clamped to the scale radius, 0.68 × 278, and a negative one to
        // zero.
        prefs.settings.rearmRatio = 9;
        QCOMPARE(RingPicture::make({}, prefs, QSizeF(560, 560)).rearmRadius, 0.68 * 278);
        prefs.settings.rearmRatio = -0.5;
        QCOMPARE(RingPicture::make({}, prefs, QSizeF(560, 560)).rearmRadius, 0.0);
    }

    void aPushOfAtLeastTheThresholdFillsItsSectorAndTurnsTheNeedle_data() {
        QTest::addColumn<double>("strength");
        QTest::addColumn<bool>("gravity");
        QTest::addColumn<HandpanRing>("ring");
        QTest::addColumn<std::optional<int>>("wedge");
        QTest::addColumn<bool>("dingFilled");
        QTest::addColumn<QColor>("needle"); // invalid: no needle
        // Strength 1 is the threshold: at it wedge 1 fills and the needle is signal-coloured. At
        // 0.99 no wedge fills and the needle turns amber, and at 0.05 no needle is drawn. A ding
        // ring fills the ding instead of a wedge, and without gravity nothing live shows even at
        // strength 2.
        QTest::newRow("at the threshold")
            << 1.0 << true << HandpanRing::first << std::optional(1) << false << V::signal();
        QTest::newRow("just under it")
            << 0.99 << true << HandpanRing::first << std::optional<int>() << false << V::amber();
        QTest::newRow("too weak for a needle")
            << 0.05 << true << HandpanRing::first << std::optional<int>() << false << QColor();
        QTest::newRow("tilted into the ding")
            << 2.0 << true << HandpanRing::ding << std::optional<int>() << true << V::signal();
        QTest::newRow("no gravity estimate: nothing live")
            << 2.0 << false << HandpanRing::ding << std::optional<int>() << false << QColor();
    }
    void aPushOfAtLeastTheThresholdFillsItsSectorAndTurnsTheNeedle() {
        QFETCH(double, strength);
        QFETCH(bool, gravity);
        QFETCH(HandpanRing, ring);
        QFETCH(std::optional<int>, wedge);
        QFETCH(bool, dingFilled);
        QFETCH(QColor, needle);
        // 50 degrees falls in the north-east sector, which is wedge 1 counting clockwise from
        // north as 0.
        Snapshot s = pushing(50, strength, ring); // north-east
        s.readout.gravityValid = gravity;
        // The lean is expected exactly when the gravity estimate is valid, whatever the tilt.
        s.readout.tilt = 20;
        const RingPicture p = RingPicture::make(s, {}, QSizeF(560, 560));
        QCOMPARE(p.pushWedge, wedge);
        QCOMPARE(p.dingFilled, dingFilled);
        QCOMPARE(p.needle.has_value(), needle.isValid());
        if (p.needle) {
            QCOMPARE(p.needle->color, needle);
            // The needle starts 0.11 of the ring radius out from the centre and ends on the
            // strength circle, both along the push angle.
            QVERIFY(near(p.needle->from, RingPicture::polar(p.centre, 50, 0.11 * 278)));
            QVERIFY(
                near(p.needle->to, RingPicture::polar(p.centre, 50, p.strengthRadius(strength))));
        }
        QCOMPARE(p.lean.has_value(), gravity);
    }

    void theLastStrikeFadesAfterOneAndAHalfSecondsOfFrames_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("fresh");
        // The strike lands at host time 100 and the latest frame at 100 + age. At 1.49 s the wedge
        // is still fresh, from 1.5 s it is drawn faded, and in both cases it stays.
        QTest::newRow("1.49 s") << 1.49 << true;
        QTest::newRow("1.5 s") << 1.5 << false;
    }
    void theLastStrikeFadesAfterOneAndAHalfSecondsOfFrames() {
        QFETCH(double, age);
        QFETCH(bool, fresh);
        Snapshot s;
        s.lastStrike = strike(3);
        s.lastStrikeHostTime = 100;
        // Age is counted from frame times, so a one-sample history puts the latest frame at 100 +
        // age.
        s.history = {0};
        s.historyTimes = {100 + age};
        const RingPicture p = RingPicture::make(s, {}, QSizeF(560, 560));
        QCOMPARE(p.strikeWedge, std::optional(RingPicture::StrikeWedge{3, fresh}));
        QVERIFY(!p.dingStruck);
    }

    void aStrikeOnTheDingOutlinesItWithoutFading() {
        Snapshot s;
        s.lastStrike = strike(std::nullopt);
        s.lastStrikeHostTime = 0;
        // The ding stays outlined a thousand seconds after its strike; ding strikes do not fade.
        s.historyTimes = {1000};
        s.history = {0};
        const RingPicture p = RingPicture::make(s, {}, QSizeF(560, 560));
        QVERIFY(p.dingStruck);
        QVERIFY(!p.strikeWedge);
    }

    void recentStrikesGrowMoreOpaqueAndDingStrikesAreLeftOut() {
        Snapshot s;
        // The ding strike is dropped and the three sector strikes keep their order, with opacity
        // rising 0.45, 0.65, 0.85. Strength 1 under the default full velocity lands halfway out,
        // at 0.5 × 0.68 × 278, which puts that default at 4. Strengths 4 and 10 sit on the scale.
        s.recentStrikes = {strike(0, 0, 1), strike(std::nullopt), strike(2, 90, 4),
                           strike(4, 180, 10)};
        const RingPicture p = RingPicture::make(s, {}, QSizeF(560, 560));
        QCOMPARE(p.recentStrikes.size(), std::size_t(3));
        const double opacities[] = {0.45, 0.65, 0.85};
        const QPointF centres[] = {RingPicture::polar(p.centre, 0, 0.5 * 0.68 * 278),
                                   RingPicture::polar(p.centre, 90, 0.68 * 278),
                                   RingPicture::polar(p.centre, 180, 0.68 * 278)};
        for (std::size_t i = 0; i < 3; ++i) {
            QVERIFY(std::abs(p.recentStrikes[i].opacity - opacities[i]) < 1e-9);
            QVERIFY(near(p.recentStrikes[i].centre, centres[i]));
        }

        // A list of ding strikes alone leaves nothing to draw.
        s.recentStrikes = {strike(std::nullopt), strike(std::nullopt)};
        QVERIFY(RingPicture::make(s, {}, QSizeF(560, 560)).recentStrikes.empty());
    }

    void theNotesOfTheRingTiltedIntoAreBoldAndRead_data() {
        QTest::addColumn<HandpanRing>("ring");
        QTest::addColumn<QString>("firstNorth"); // the first ring's note in the north, as drawn
        QTest::addColumn<bool>("firstBold");
        QTest::addColumn<bool>("secondBold");
        QTest::addColumn<bool>("dingBold");
        QTest::addColumn<QString>("read");
        const QString first = "Strike directions: N A3, NE B♭3, E C4, SE D4, S E4, SW F4, W G4, "
                              "NW A4";
        QTest::newRow("first ring")
            << HandpanRing::first << "A3" << true << false << false << first;
        QTest::newRow("second ring")
            << HandpanRing::second << "A3" << false << true << false
            << "Strike directions: N B♭4, NE C5, E D5, SE E5, S F5, SW G5, W A5, NW B♭5";
        // Tilting into the ding bolds only the ding's name, and the first ring's notes are still
        // read aloud.
        QTest::newRow("ding: the first ring is read")
            << HandpanRing::ding << "A3" << false << false << true << first;
    }
    void theNotesOfTheRingTiltedIntoAreBoldAndRead() {
        QFETCH(HandpanRing, ring);
        QFETCH(QString, firstNorth);
        QFETCH(bool, firstBold);
        QFETCH(bool, secondBold);
        QFETCH(bool, dingBold);
        QFETCH(QString, read);
        Snapshot s;
        s.readout.ring = ring;
        // Only the ring changes between rows; the drawn notes stay the same.
        const RingPicture p = RingPicture::make(s, {}, QSizeF(560, 560));
        // Per sector: its name, the first ring's note, the second ring's.
        QCOMPARE(p.labels.size(), std::size_t(24));
        // Labels come three per sector with north first, so eight sectors give 24, and indexes 0
        // to 2 belong to north.
        const RingPicture::Text& name = p.labels[0];
        const RingPicture::Text& firstNote = p.labels[1];
        const RingPicture::Text& secondNote = p.labels[2];
        QCOMPARE(name.text, QStringLiteral("N"));
        QCOMPARE(firstNote.text, firstNorth);
        // The first ring's note sits 0.855 × 278 ≈ 237.69 above the centre (280, 280), since y
        // grows downward.
        QVERIFY(near(firstNote.at, QPointF(280, 280 - 0.855 * 278)));
        QCOMPARE(firstNote.size, 20.0);
        // Second-ring notes are drawn at 0.62 of the 20-point first-ring size, which is 12.4.
        QCOMPARE(secondNote.size, 0.62 * 20);
        QCOMPARE(firstNote.weight == QFont::DemiBold, firstBold);
        QCOMPARE(firstNote.color, firstBold ? V::warmWhite() : V::ash());
        QCOMPARE(secondNote.weight == QFont::DemiBold, secondBold);
        // The ding's name is D3 in every row; only its weight follows the ring.
        QCOMPARE(p.dingName.text, QStringLiteral("D3"));
        QCOMPARE(p.dingName.weight == QFont::DemiBold, dingBold);
        QCOMPARE(p.accessibleName, read);
    }

    void theThresholdIsLabelledBesideItsCircle() {
        const RingPicture p = RingPicture::make({}, {}, QSizeF(560, 560));
        // Two labels are expected: the threshold in g, and a velocity written as v127.
        QCOMPARE(p.thresholdLabels.size(), std::size_t(2));
        QCOMPARE(p.thresholdLabels[0].text, QStringLiteral("0.60 g"));
        // The labels sit 8 pixels outside the threshold circle, 22.5 degrees round from straight
        // down toward the right.
        const double out = p.thresholdRadius + 8;
        QVERIFY(near(p.thresholdLabels[0].at, QPointF(280 + out * std::sin(std::numbers::pi / 8),
                                                      280 + out * std::cos(std::numbers::pi / 8))));
        QCOMPARE(p.thresholdLabels[1].text, QStringLiteral("v127"));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::InstrumentRingTest)
#include "instrument_ring_test.moc"
