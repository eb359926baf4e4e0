/*
 * Checks how TiltStripPicture::make turns a readout and the two ring angles into zones, labels and
 * a needle on a bar of a given width. It also checks the value text and accessible name TiltStrip
 * shows for a readout. The helpers build readouts with a valid gravity estimate and settings
 * holding only the ring angles, and the vector types are declared as metatypes so data columns can
 * carry them.
 */
#include "app/instrument/tilt_strip.h"

#include <QLabel>
#include <QTest>

#include <vector>

namespace veltoria {

using Zone = TiltStripPicture::Zone;
using Label = TiltStripPicture::Label;

namespace {

// Gravity is marked valid, so the needle and the lit zone appear unless a test clears
// gravityValid.
ImpulseReadout tilted(double tilt, HandpanRing ring, bool upsideDown = false) {
    ImpulseReadout r;
    r.gravityValid = true;
    r.tilt = tilt;
    r.ring = ring;
    r.upsideDown = upsideDown;
    return r;
}

ImpulseSettings rings(double second, double ding) {
    ImpulseSettings s;
    s.ring2Tilt = second;
    s.dingTilt = ding;
    return s;
}

} // namespace

} // namespace veltoria

Q_DECLARE_METATYPE(std::vector<veltoria::TiltStripPicture::Zone>)
Q_DECLARE_METATYPE(std::vector<veltoria::TiltStripPicture::Label>)

namespace veltoria {

class TiltStripTest : public QObject {
    Q_OBJECT

private slots:
    // On a bar 900 points wide a degree is 10 points.
    void theZonesFollowTheRingAngles_data() {
        QTest::addColumn<ImpulseSettings>("settings");
        QTest::addColumn<std::vector<Zone>>("zones");
        QTest::addColumn<std::vector<Label>>("labels");
        using R = HandpanRing;
        // With rings at 30° and 60°, the zones start at 300 and 600 and each is one point narrower
        // than its span, 299. The end labels sit 8 points in from the left and 10 in from the
        // right.
        QTest::newRow("defaults") << rings(30, 60)
                                  << std::vector<Zone>{{R::first, 0, 299, true},
                                                       {R::second, 300, 299, false},
                                                       {R::ding, 600, 299, false}}
                                  << std::vector<Label>{
                                         {"0°", 8}, {"30°", 300}, {"60°", 600}, {"90°", 890}};
        // A ding at 90° leaves no ding zone, the second ring runs 599 points to 899, and the ding
        // label is still listed, at the 90° end.
        QTest::newRow("ding off: two zones, two labels at the end")
            << rings(30, 90)
            << std::vector<Zone>{{R::first, 0, 299, true}, {R::second, 300, 599, false}}
            << std::vector<Label>{{"0°", 8}, {"30°", 300}, {"90°", 890}, {"90°", 890}};
        // A ding at 40° below a second ring at 50° starts the ding zone at 500 with width 399. Its
        // label moves up to 50°, beside the second ring's.
        QTest::newRow("ding below the second ring: no second ring")
            << rings(50, 40)
            << std::vector<Zone>{{R::first, 0, 499, true}, {R::ding, 500, 399, false}}
            << std::vector<Label>{{"0°", 8}, {"50°", 500}, {"50°", 500}, {"90°", 890}};
        // Ring angles past 90° are held at the bar's end, so the three later labels all read 90°
        // at 890.
        QTest::newRow("second ring beyond 90: the first ring fills the bar")
            << rings(120, 130) << std::vector<Zone>{{R::first, 0, 899, true}}
            << std::vector<Label>{{"0°", 8}, {"90°", 890}, {"90°", 890}, {"90°", 890}};
        // The second ring at 32.7° puts the zone edge at 327 points, but its label text is cut to
        // 32°.
        QTest::newRow("fractions are cut, not rounded")
            << rings(32.7, 60)
            << std::vector<Zone>{{R::first, 0, 326, true},
                                 {R::second, 327, 272, false},
                                 {R::ding, 600, 299, false}}
            << std::vector<Label>{{"0°", 8}, {"32°", 327}, {"60°", 600}, {"90°", 890}};
    }
    void theZonesFollowTheRingAngles() {
        QFETCH(ImpulseSettings, settings);
        QFETCH(std::vector<Zone>, zones);
        QFETCH(std::vector<Label>, labels);
        const TiltStripPicture p =
            TiltStripPicture::make(tilted(10, HandpanRing::first), settings, 900);
        QCOMPARE(p.zones.size(), zones.size());
        for (std::size_t i = 0; i < zones.size(); ++i) {
            QCOMPARE(p.zones[i].ring, zones[i].ring);
            QVERIFY(std::abs(p.zones[i].x - zones[i].x) < 1e-9);
            QVERIFY(std::abs(p.zones[i].width - zones[i].width) < 1e-9);
            QCOMPARE(p.zones[i].lit, zones[i].lit);
        }
        QCOMPARE(p.labels.size(), labels.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            QCOMPARE(p.labels[i].text, labels[i].text);
            QVERIFY(std::abs(p.labels[i].x - labels[i].x) < 1e-9);
        }
    }

    // On a 300-point bar the end labels keep the same insets, at 8 and 300 − 10 = 290.
    void theLabelsStayInsideANarrowBar() {
        const TiltStripPicture p = TiltStripPicture::make({}, {}, 300);
        QCOMPARE(p.labels.front().x, 8.0);
        QCOMPARE(p.labels.back().x, 290.0);
    }

    void theNeedleAndTheLitZoneNeedAGravityEstimate() {
        const ImpulseReadout second = tilted(45, HandpanRing::second);
        TiltStripPicture p = TiltStripPicture::make(second, {}, 900);
        // A tilt of 45° maps to 450 of 900 points, and only the zone of the readout's ring, the
        // second, is lit.
        QCOMPARE(p.needleX, std::optional(450.0));
        QVERIFY(p.zones[1].lit && !p.zones[0].lit && !p.zones[2].lit);
        // Tilted beyond the bar, the needle stays at its end.
        p = TiltStripPicture::make(tilted(100, HandpanRing::ding), {}, 900);
        QCOMPARE(p.needleX, std::optional(900.0));

        // Without a gravity estimate there is no needle and no zone is lit, though the readout
        // still names the second ring.
        ImpulseReadout unknown = second;
        unknown.gravityValid = false;
        p = TiltStripPicture::make(unknown, {}, 900);
        QVERIFY(!p.needleX);
        for (const Zone& zone : p.zones) {
            QVERIFY(!zone.lit);
        }
    }

    void theHeadingAndTheReadingSayTheTilt_data() {
        QTest::addColumn<ImpulseReadout>("readout");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");
        // Tilt rounds half up, 22.5 to 23, and the upside-down flag changes only the reference,
        // from up to from down.
        QTest::newRow("halves round up") << tilted(22.5, HandpanRing::first) << "23° from up"
                                         << "Tilt 23 degrees, Ring 1";
        QTest::newRow("near the end") << tilted(89.5, HandpanRing::ding) << "90° from up"
                                      << "Tilt 90 degrees, Ding";
        QTest::newRow("upside down") << tilted(89.5, HandpanRing::ding, true) << "90° from down"
                                     << "Tilt 90 degrees, Ding";
        ImpulseReadout unknown = tilted(12.4, HandpanRing::second);
        unknown.gravityValid = false;
        // Without gravity the value label is a dash, but the accessible name still reads the
        // rounded tilt, 12.4 as 12, and the ring.
        QTest::newRow("no gravity estimate: a dash, but the number is read")
            << unknown << "—"
            << "Tilt 12 degrees, Ring 2";
    }
    void theHeadingAndTheReadingSayTheTilt() {
        QFETCH(ImpulseReadout, readout);
        QFETCH(QString, value);
        QFETCH(QString, read);
        TiltStrip strip;
        strip.setValues(readout, {});
        QCOMPARE(strip.value()->text(), value);
        QCOMPARE(strip.accessibleName(), read);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::TiltStripTest)
#include "tilt_strip_test.moc"
