/*
 * Checks MicWaveform's geometry helpers against worked numbers: trace points for a history drawn
 * in a 300 × 100 area, and the level bar's rectangle. A third test renders the widget with an
 * empty history, then checks pixel colours and the accessible name and description.
 */
#include "app/live/mic_waveform.h"
#include "app/look/color.h"
#include "tests/support/widget_pixels.h"

#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(std::vector<float>)

namespace veltoria {

class MicWaveformTest : public QObject {
    Q_OBJECT

private slots:
    void theTraceRunsFromOldestToNewestBetweenTheMargins_data() {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<QPolygonF>("points");
        // In a 300 × 100 picture the margins lie at y = 5 (RMS 0.25 and above) and y = 95.
        QTest::newRow("empty history") << std::vector<float>{} << QPolygonF();
        // A single value sits at x = 0; 0.1 of the 0.25 full scale is 0.4, so y = 95 − 90 × 0.4 =
        // 59.
        QTest::newRow("one value stands at the left edge")
            << std::vector<float>{0.1F} << QPolygonF({{0, 59}});
        // Four values spread at width / 3 apart. 0.3 is clamped to the top margin like 0.25, and
        // −0.1 to the bottom like silence.
        QTest::newRow("silence, full scale, beyond and negative")
            << std::vector<float>{0.0F, 0.25F, 0.3F, -0.1F}
            << QPolygonF({{0, 95}, {100, 5}, {200, 5}, {300, 95}});
    }
    void theTraceRunsFromOldestToNewestBetweenTheMargins() {
        QFETCH(std::vector<float>, samples);
        QFETCH(QPolygonF, points);
        const QPolygonF trace = MicWaveform::trace(samples, QSizeF(300, 100));
        QCOMPARE(trace.size(), points.size());
        // Points are compared within 1e-4 because the trace is computed in floating point.
        for (qsizetype i = 0; i < trace.size(); ++i) {
            QVERIFY2(qAbs(trace[i].x() - points[i].x()) < 1e-4 &&
                         qAbs(trace[i].y() - points[i].y()) < 1e-4,
                     qPrintable(QStringLiteral("point %1").arg(i)));
        }
    }

    void theLevelBarGrowsUpFromTheBottomAtTheRightEdge_data() {
        QTest::addColumn<float>("level");
        QTest::addColumn<QRectF>("bar");
        // The bar is 6 wide at x = 292, leaving 2 pixels at the right; its height is level × 100
        // and its top is 100 minus that, so 0.5 gives top 50 and height 50.
        QTest::newRow("silent") << 0.0F << QRectF(292, 100, 6, 0);
        QTest::newRow("half") << 0.5F << QRectF(292, 50, 6, 50);
        QTest::newRow("beyond full scale is clamped") << 1.5F << QRectF(292, 0, 6, 100);
        QTest::newRow("negative is clamped") << -0.5F << QRectF(292, 100, 6, 0);
    }
    void theLevelBarGrowsUpFromTheBottomAtTheRightEdge() {
        QFETCH(float, level);
        QFETCH(QRectF, bar);
        QCOMPARE(MicWaveform::levelBar(level, QSizeF(300, 100)), bar);
    }

    void anEmptyHistoryDrawsOnlyTheLevelBar() {
        MicWaveform waveform;
        waveform.resize(300, 100);
        waveform.setValues({}, 0.5F, true);
        const QImage image = test::renderWidget(waveform, Qt::black);
        const QColor panel = Color::Veltoria::graphite();
        const QColor bar = test::blend(Color::Veltoria::amber(), panel, MicWaveform::barOpacity);
        // With no history there is no trace, so the middle and the point just above the bottom
        // margin keep the panel colour.
        QVERIFY(test::colorNear(image.pixelColor(150, 50), panel));
        QVERIFY(test::colorNear(image.pixelColor(150, 94), panel));
        // (295, 75) lies inside the half-height bar drawn from y = 50 to 100, and (295, 25) lies
        // above it. The bar colour is amber blended over graphite at barOpacity.
        QVERIFY(test::colorNear(image.pixelColor(295, 75), bar));
        QVERIFY(test::colorNear(image.pixelColor(295, 25), panel));
        QCOMPARE(waveform.accessibleName(), QStringLiteral("Microphone level"));
        QCOMPARE(waveform.accessibleDescription(), QStringLiteral("50 percent"));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MicWaveformTest)
#include "mic_waveform_test.moc"
