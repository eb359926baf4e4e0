/*
 * Checks RoseCurve's geometry and the trimming of its outline. The first tests cover the radius it
 * fits into a rectangle, the 241-point polyline that closes on itself, the matching painter path,
 * and how a turn in degrees sets the starting point on screen. The last test checks trimmedPath:
 * it cuts a polyline to a share of its length, with out-of-range and NaN progress clamped.
 */
#include "app/look/rose_curve.h"

#include <QLineF>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace veltoria {

namespace {

// Points are near when the distance between them is within the tolerance, 1e-9 unless given.
bool near(QPointF a, QPointF b, double tolerance = 1e-9) {
    return QLineF(a, b).length() <= tolerance;
}

// Sums the lengths of the segments between consecutive points; a polyline with fewer than two
// points gives 0.
double polylineLength(const QPolygonF& polyline) {
    double total = 0;
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        total += QLineF(polyline[i - 1], polyline[i]).length();
    }
    return total;
}

} // namespace

class RoseCurveTest : public QObject {
    Q_OBJECT

private slots:
    void roseStartsAtItsTurnAndEndsWhereItBegan_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("radius");
        // The expected radius is half the shorter side divided by 1.133, times scale. For the
        // square row, 220 × 0.5 / 1.133 ≈ 97.09.
        const double fit = 0.5 / 1.133;
        QTest::newRow("square") << QRectF(0, 0, 220, 220) << 1.0 << 0.0 << 220 * fit;
        QTest::newRow("wide uses the height") << QRectF(0, 0, 300, 200) << 1.0 << 0.0 << 200 * fit;
        QTest::newRow("tall uses the width") << QRectF(0, 0, 150, 400) << 1.0 << 0.0 << 150 * fit;
        // Offsetting the rectangle moves only the centre, to (140, 150); the radius is the
        // square's radius times 0.907.
        QTest::newRow("offset and scaled")
            << QRectF(30, 40, 220, 220) << 0.907 << -3.0 << 220 * fit * 0.907;
        // A scale of 1.133 cancels the divisor, so the radius is exactly half of 220 and the petal
        // tips touch the rectangle.
        QTest::newRow("full scale touches") << QRectF(0, 0, 220, 220) << 1.133 << 0.0 << 110.0;
        QTest::newRow("quarter turn") << QRectF(0, 0, 220, 220) << 1.0 << 90.0 << 220 * fit;
    }

    void roseStartsAtItsTurnAndEndsWhereItBegan() {
        QFETCH(QRectF, rect);
        QFETCH(double, scale);
        QFETCH(double, turn);
        QFETCH(double, radius);
        const RoseCurve rose{scale, turn};
        QVERIFY(qAbs(rose.radius(rect) - radius) < 1e-9);

        const QPolygonF points = rose.points(rect);
        QCOMPARE(points.size(), 241);
        // Degrees to radians. At turn 0 the start is straight above the centre at y − R, since
        // screen y grows downward.
        const double phi = turn * std::numbers::pi / 180;
        const QPointF centre = rect.center();
        const QPointF start(centre.x() + radius * std::sin(phi),
                            centre.y() - radius * std::cos(phi));
        QVERIFY(near(points.front(), start));
        // The last point repeats the first, so the curve's 240 segments close it.
        QVERIFY(near(points.back(), points.front()));

        // Centred and circular in outline: no point lies beyond R, and the petal tips reach it.
        double farthest = 0;
        for (const QPointF& point : points) {
            farthest = std::max(farthest, QLineF(centre, point).length());
        }
        // A farthest distance equal to R shows both that no point lies outside R and that at least
        // one point reaches it.
        QVERIFY(qAbs(farthest - radius) < 1e-9);

        const QPainterPath path = rose.path(rect);
        // The path has one moveTo followed by one lineTo for each remaining point, 241 elements in
        // all.
        QCOMPARE(path.elementCount(), 241);
        QVERIFY(path.elementAt(0).isMoveTo());
        QVERIFY(path.elementAt(240).isLineTo());
    }

    void positiveTurnRotatesClockwiseOnScreen() {
        const QRectF rect(0, 0, 220, 220);
        const double r = RoseCurve{}.radius(rect);
        // Up is y − R; a quarter turn clockwise points right, a negative turn leans left.
        const RoseCurve quarter{1.0, 90};
        const RoseCurve backQuarter{1.0, -90};
        const RoseCurve leaning{0.907, -3};
        // At 90 degrees sin is 1 and cos is 0, so the start lies R to the right of the centre
        // (110, 110).
        QVERIFY(near(quarter.points(rect).front(), QPointF(110 + r, 110), 1e-9));
        QVERIFY(near(backQuarter.points(rect).front(), QPointF(110 - r, 110), 1e-9));
        // sin of −3 degrees is negative, so the start sits just left of x 110.
        QVERIFY(leaning.points(rect).front().x() < 110);
        // The curve itself runs clockwise from its start: the second point is right of the top.
        QVERIFY(RoseCurve{}.points(rect)[1].x() > 110);
    }

    // Progress is clamped to the range 0 to 1, and NaN counts as 0.
    void trimmingKeepsTheGivenShareOfTheLength_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("share");
        QTest::newRow("nothing") << 0.0 << 0.0;
        QTest::newRow("a quarter") << 0.25 << 0.25;
        QTest::newRow("a half") << 0.5 << 0.5;
        QTest::newRow("almost all") << 0.999 << 0.999;
        QTest::newRow("all") << 1.0 << 1.0;
        QTest::newRow("below zero") << -0.5 << 0.0;
        QTest::newRow("beyond one") << 1.5 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }

    void trimmingKeepsTheGivenShareOfTheLength() {
        QFETCH(double, progress);
        QFETCH(double, share);
        const QPolygonF polyline = RoseCurve{}.points(QRectF(0, 0, 220, 220));
        const double total = polylineLength(polyline);
        const QPainterPath trimmed = trimmedPath(polyline, progress);
        // A zero share leaves a path with no elements at all.
        if (share == 0) {
            // Nothing at all, not even a start point a round cap would turn into a dot.
            QVERIFY(trimmed.isEmpty());
            QCOMPARE(trimmed.elementCount(), 0);
            return;
        }
        // The trimmed length must match share × total within a relative 1e-6; for example, a
        // quarter keeps a quarter of the full outline's length.
        QVERIFY(qAbs(trimmed.length() - share * total) < 1e-6 * total);
        QVERIFY(near(trimmed.elementAt(0), polyline.front()));
        if (share == 1) {
            // At a share of 1, all 241 points are kept, and the path ends back at its start.
            QCOMPARE(trimmed.elementCount(), polyline.size());
            QVERIFY(near(trimmed.currentPosition(), polyline.front(), 1e-9));
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::RoseCurveTest)
#include "rose_curve_test.moc"
