#include "app/live/line_chart.h"
#include "app/look/color.h"
#include "app/look/veltoria_stage.h"
#include "tests/support/widget_pixels.h"

#include <QTest>

#include <vector>

namespace veltoria {

namespace {

/// Pitch at 90° twice a tenth of a second from 95 s to 99 s of host time, with the motion data
/// invalid in the frame at 97 s.
TelemetryModel tiltedHistory() {
    std::vector<TimedFrame> frames;
    for (int i = 0; i <= 40; ++i) {
        TelemetryFrame frame;
        frame.seq = i;
        frame.timeMs = i * 100;
        frame.flags = i == 20 ? 0 : TelemetryFrame::flagIMUValid;
        frame.pitchCdeg = 9000;
        frames.push_back({frame, 95.0 + i * 0.1});
    }
    TelemetryModel model(10, 1200);
    model.apply(frames, 0);
    return model;
}

} // namespace

class LineChartTest : public QObject {
    Q_OBJECT

private slots:
    void drawsTheSeriesWhereTheirValuesAreAndBreaksWhereTheyAreNot() {
        const TelemetryModel history = tiltedHistory();
        LineChart chart(SensorCharts::orientation(), history);
        chart.setPalette(stagePalette());
        chart.resize(600, 260);
        chart.refresh(100, 0.25);
        QCOMPARE(chart.upperLabel(), QStringLiteral("180"));
        QCOMPARE(chart.lowerLabel(), QStringLiteral("-180"));
        QCOMPARE(chart.legendValue(0), QStringLiteral("90.0"));
        QCOMPARE(chart.accessibleName(), QStringLiteral("Orientation chart, \u00B0"));
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("Pitch 90.0, Roll 0.00"));

        const QImage image = test::renderWidget(chart, Color::Veltoria::black());
        const QRect plot = chart.plot()->geometry();
        // Pitch 90° of ±180° stands a quarter down the plot; x follows host time.
        const auto at = [&](double time) {
            return image.pixelColor(plot.left() + qRound((time - 90) / 10 * plot.width()),
                                    plot.top() + qRound(plot.height() / 4.0));
        };
        // The 1.5-point line straddles two pixel rows, so each is lit, not fully white.
        const auto lit = [](const QColor& c) { return c.lightnessF() > 0.6f; };
        const QColor ground = Color::Veltoria::graphite();
        QVERIFY(lit(at(96.0)));
        QVERIFY(lit(at(98.5)));
        QVERIFY(test::colorNear(at(94.0), ground)); // before the first frame
        QVERIFY(test::colorNear(at(97.0), ground)); // the frame without valid data
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LineChartTest)
#include "line_chart_test.moc"
