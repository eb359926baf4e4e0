#include "app/live/line_chart.h"
#include "app/live/live_colors.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "kit/live/line_chart_plot.h"
#include "tests/support/widget_pixels.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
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

/// Acceleration at 50 Hz from 90 s to 100 s of host time: X flat at zero, then rising; Y
/// swinging and jittering; Z resting at 1 g; the motion data invalid for one frame and one frame
/// missing.
TelemetryModel movingHistory() {
    std::vector<TimedFrame> frames;
    for (int i = 0; i <= 500; ++i) {
        if (i == 300) {
            continue; // a frame lost on the way
        }
        TelemetryFrame frame;
        frame.seq = i;
        frame.timeMs = i * 20;
        frame.flags = i == 150 ? 0 : TelemetryFrame::flagIMUValid;
        const int x = i < 200 ? 0 : (i - 200) * 3;
        const int y = static_cast<int>(std::lround(700 * std::sin(i * 0.07))) + (i % 2 ? 40 : -40);
        frame.accelMg = {x, y, 1000};
        frames.push_back({frame, 90.0 + i * 0.02});
    }
    TelemetryModel model(10, 1200);
    model.apply(frames, 0);
    return model;
}

/// Collects a traced series into a painter path, a dot at every segment start.
struct PathRecorder : ChartPathSink {
    void startSegment(double x, double y) override {
        path.moveTo(x, y);
        path.addEllipse(QRectF(x - 0.75, y - 0.75, 1.5, 1.5));
        path.moveTo(x, y);
    }
    void lineTo(double x, double y) override { path.lineTo(x, y); }
    QPainterPath path;
};

/// The plot as plain painter calls draw it, point by point: the picture the chart must show.
QImage referencePlot(const LineChart& chart, const ChartDefinition& definition,
                     const TelemetryModel& history, double end, double breakAfter,
                     const QPalette& palette) {
    const QSize size = chart.plot()->size();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::graphite());
    painter.drawRoundedRect(QRectF(image.rect()), 10, 10);
    painter.setBrush(Qt::NoBrush);
    const ValueRange range = chart.range();
    const double w = size.width();
    const double h = size.height();
    if (const std::optional<double> zero = LineChartPlot::zeroLineY(range, h)) {
        QColor color = Color::secondary();
        color.setAlphaF(color.alphaF() * 0.4f);
        painter.setPen(QPen(color, 0.5));
        painter.drawLine(QPointF(0, *zero), QPointF(w, *zero));
    }
    for (const ChartSeries& series : definition.series) {
        PathRecorder recorder;
        LineChartPlot::trace(history.points(), series, end, history.window(), breakAfter, range, w,
                             h, recorder);
        QPen pen(chartColor(series.color), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        if (!series.dash.empty()) {
            QList<qreal> pattern;
            for (double length : series.dash) {
                pattern.append(length / 1.5);
            }
            pen.setDashPattern(pattern);
        }
        painter.strokePath(recorder.path, pen);
    }
    painter.setFont(Typography::font(TextStyle::caption2));
    painter.setPen(Color::secondary());
    const QRectF labels = QRectF(image.rect()).adjusted(2, 2, -2, -2);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, chart.upperLabel());
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, chart.lowerLabel());
    return image;
}

/// How two images of one size differ: the largest difference of any 8-bit channel, and how
/// many pixels differ by more than a hairline's rounding (8 levels).
struct Difference {
    int largest = 0;
    int visible = 0;
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int most = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                       std::abs(p.blue() - q.blue())});
            d.largest = std::max(d.largest, most);
            d.visible += most > 8 ? 1 : 0;
        }
    }
    return d;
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

    // However the plot saves work (straight runs joined, the plate's corners kept, the zero
    // line filled as rows, the labels laid out once), it shows what drawing every point does.
    void looksAsDrawingEveryPointDoes() {
        const TelemetryModel history = movingHistory();
        const ChartDefinition definition = SensorCharts::acceleration();
        LineChart chart(definition, history);
        chart.setPalette(stagePalette());
        chart.resize(600, 260);
        for (const double end : {100.0, 100.013}) {
            chart.refresh(end, 0.25);
            const QImage image = test::renderWidget(chart, Color::Veltoria::black());
            const QImage plot = image.copy(chart.plot()->geometry());
            const QImage reference =
                referencePlot(chart, definition, history, end, 0.25, chart.plot()->palette());
            QVERIFY(chart.range().lower < 0); // the zero line is in view
            // Dashes are cut before stroking, so where a jittery line folds back on itself
            // within a gap two dashes may overlap and blend twice: a few pixels a little
            // brighter, nothing a missing or moved stroke would leave.
            const Difference d = difference(plot, reference);
            QCOMPARE_LE(d.largest, 64);
            QCOMPARE_LE(d.visible, plot.width() * plot.height() / 1000);
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LineChartTest)
#include "line_chart_test.moc"
