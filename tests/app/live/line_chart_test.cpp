#include "app/live/line_chart.h"
#include "app/live/live_colors.h"
#include "app/live/plot_picture.h"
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

/// Acceleration at 100 Hz from `from` to `until` s of host time: X swinging, Y jittering, Z
/// resting at 1 g, with a frame missing now and then and one without valid motion data.
std::vector<TimedFrame> jitteryFrames(double from, double until) {
    std::vector<TimedFrame> frames;
    for (auto i = std::lround(from * 100); i <= std::lround(until * 100); ++i) {
        if (i % 170 == 0) {
            continue; // lost on the way
        }
        TelemetryFrame frame;
        frame.seq = static_cast<int>(i % 16384);
        frame.timeMs = static_cast<int>(i * 10 % 2097152);
        frame.flags = i % 230 == 0 ? 0 : TelemetryFrame::flagIMUValid;
        frame.accelMg = {static_cast<int>(std::lround(600 * std::sin(i * 0.031))),
                         static_cast<int>(i * 7919 % 400) - 200, 1000};
        frames.push_back({frame, i / 100.0});
    }
    return frames;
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

/// The plot as plain painter calls draw it, point by point, at `ratio` pixels a point: the
/// picture the chart must show.
QImage referencePlot(const LineChart& chart, const ChartDefinition& definition,
                     const TelemetryModel& history, double end, double breakAfter,
                     const QPalette& palette, qreal ratio) {
    const QSize size = chart.plot()->size();
    QImage image(size * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::graphite());
    const QRectF plate(QPointF(0, 0), QSizeF(size));
    painter.drawRoundedRect(plate, 10, 10);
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
    const QRectF labels = plate.adjusted(2, 2, -2, -2);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, chart.upperLabel());
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, chart.lowerLabel());
    return image;
}

/// The largest difference of any 8-bit channel between two images of one size, each pixel
/// taken as the mean of the square of pixels `radius` around it (3 × 3 for 1), outside
/// `skipped`. Two anti-aliasing rasterizers count the cover of a line folding back on itself
/// within a pixel differently (the one pixel may read half or fully lit); over a few pixels
/// they agree, while a stroke missing, added or a pixel out of place still shows.
int blurredDifference(const QImage& a, const QImage& b, const QRegion& skipped, int radius) {
    const int count = (2 * radius + 1) * (2 * radius + 1);
    int largest = 0;
    for (int y = radius; y + radius < a.height(); ++y) {
        for (int x = radius; x + radius < a.width(); ++x) {
            if (skipped.contains(QPoint(x, y))) {
                continue;
            }
            int sums[3] = {0, 0, 0};
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const QRgb p = a.pixel(x + dx, y + dy);
                    const QRgb q = b.pixel(x + dx, y + dy);
                    sums[0] += qRed(p) - qRed(q);
                    sums[1] += qGreen(p) - qGreen(q);
                    sums[2] += qBlue(p) - qBlue(q);
                }
            }
            for (int sum : sums) {
                largest = std::max(largest, std::abs(sum) / count);
            }
        }
    }
    return largest;
}

/// How much the plot draws over its plate outside `skipped`: the sum over its pixels of how far
/// each channel lies from the plate's.
double ink(const QImage& image, const QRegion& skipped) {
    const QColor plate = Color::Veltoria::graphite();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!skipped.contains(QPoint(x, y))) {
                const QRgb p = image.pixel(x, y);
                sum += std::abs(qRed(p) - plate.red()) + std::abs(qGreen(p) - plate.green()) +
                       std::abs(qBlue(p) - plate.blue());
            }
        }
    }
    return sum;
}

/// Where the range's labels stand on a plot `size`: 2 points in from its top-left and
/// bottom-left corners, as wide as their texts.
QRegion labelAreas(const LineChart& chart, QSize size) {
    const QFontMetrics metrics(Typography::font(TextStyle::caption2));
    const int height = metrics.height();
    return QRegion(2, 2, metrics.horizontalAdvance(chart.upperLabel()), height)
        .united(QRect(2, size.height() - 2 - height, metrics.horizontalAdvance(chart.lowerLabel()),
                      height));
}

/// `region` with each of its rectangles grown by the labels' padding and a pixel more, in
/// pixels of `ratio` a point.
QRegion grown(const QRegion& region, qreal ratio) {
    QRegion bigger;
    for (const QRect& rect : region) {
        const QRectF around = QRectF(rect).adjusted(-3, -3, 3, 3);
        bigger += QRectF(around.topLeft() * ratio, around.size() * ratio).toAlignedRect();
    }
    return bigger;
}

/// The host time the plot's right edge stands on: `end` taken back to a whole pixel of
/// `ratio` a point.
double pixelEnd(const LineChart& chart, const TelemetryModel& history, double end, qreal ratio) {
    const double width = chart.plot()->width() * ratio;
    return ScrollingPlot::edge(end, history.window(), width) * history.window() / width;
}

/// The widget drawn over `background` into an image of `ratio` pixels a point.
QImage renderAt(QWidget& widget, const QColor& background, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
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

    void looksAsDrawingEveryPointDoes_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("one pixel a point") << 1.0;
        // Drawn into an image at another scale than the screen's: the picture used to be drawn
        // at the screen's scale and then stretched to the image's.
        QTest::newRow("two pixels a point") << 2.0;
    }

    // However the plot saves work (a picture stroked with another rasterizer and scrolled, the
    // plate's corners kept, the zero line filled as rows, the labels laid out once), it shows
    // what drawing every point with the painter does.
    void looksAsDrawingEveryPointDoes() {
        QFETCH(qreal, ratio);
        const TelemetryModel history = movingHistory();
        const ChartDefinition definition = SensorCharts::acceleration();
        LineChart chart(definition, history);
        chart.setPalette(stagePalette());
        chart.resize(600, 260);
        for (const double end : {100.0, 100.013, 100.05}) {
            chart.refresh(end, 0.25);
            const QImage image = renderAt(chart, Color::Veltoria::black(), ratio);
            const QRect geometry = chart.plot()->geometry(); // laid out by the rendering
            const QImage plot = image.copy(
                QRectF(QPointF(geometry.topLeft()) * ratio, QSizeF(geometry.size()) * ratio)
                    .toAlignedRect());
            // The picture's right edge stands on a whole pixel.
            const QImage reference =
                referencePlot(chart, definition, history, pixelEnd(chart, history, end, ratio),
                              0.25, chart.plot()->palette(), ratio);
            QVERIFY(chart.range().lower < 0); // the zero line is in view
            // The labels stand on the bare plate, which the reference does not leave.
            const QRegion labels = grown(labelAreas(chart, geometry.size()), ratio);
            // Over the pixels of about a point around each.
            QCOMPARE_LE(blurredDifference(plot, reference, labels, qRound(ratio)), 48);
            // As much colour as the reference: lines as wide, within what counting the cover
            // of a jittery line's overlaps differently gives (4 % less here).
            const double share = ink(plot, labels) / ink(reference, labels);
            QVERIFY2(share > 0.93 && share < 1.07, qPrintable(QString::number(share)));
        }
    }

    void scrollingThePictureLooksAsDrawingItAfresh_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("one pixel a point") << 1.0;
        QTest::newRow("one and a half pixels a point") << 1.5;
    }

    // A second of ticks, each shifting the picture and stroking only the new strip, ends in
    // the picture that drawing it all at once makes.
    void scrollingThePictureLooksAsDrawingItAfresh() {
        QFETCH(double, scale);
        const ChartDefinition definition = SensorCharts::acceleration();
        TelemetryModel history(10, 1200);
        history.apply(jitteryFrames(92, 100), 0);
        ScrollingPlot::View view{.end = 100,
                                 .window = 10,
                                 .breakAfter = 0.25,
                                 .range = {-1, 1.2},
                                 .width = 600 * scale,
                                 .height = 140 * scale,
                                 .scale = scale};
        // The zero line lies in the picture too, under the lines.
        const PlotPicture::Backdrop backdrop{.plate = Color::Veltoria::graphite(),
                                             .zeroLine = QColor(255, 255, 255, 100),
                                             .zeroWidth = 0.5 * scale};
        PlotPicture scrolled;
        scrolled.update(history.points(), definition.series, view, backdrop);
        int strips = 0;
        for (int tick = 1; tick <= 30; ++tick) {
            const double end = 100 + tick / 30.0;
            history.apply(jitteryFrames(view.end + 0.01, end), 0);
            view.end = end;
            scrolled.update(history.points(), definition.series, view, backdrop);
            strips += scrolled.lastPlan().kind == ScrollingPlot::Plan::Kind::scroll ? 1 : 0;
        }
        QCOMPARE(strips, 30);
        PlotPicture fresh;
        fresh.update(history.points(), definition.series, view, backdrop);
        const QImage expected = fresh.toImage();
        QCOMPARE(fresh.lastPlan().kind, ScrollingPlot::Plan::Kind::redraw);
        scrolled.update(history.points(), definition.series, view, backdrop);
        const QImage actual = scrolled.toImage();
        QCOMPARE(actual.size(), expected.size());
        int largest = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                largest =
                    std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QCOMPARE_LE(largest, 2);
    }

    // The traces used to run through the range's labels, which made them hard to read.
    void noLineCrossesTheRangeLabels() {
        // Pitch and roll sweeping the whole range, up and down, across the labels' rows.
        std::vector<TimedFrame> frames;
        for (int i = 0; i <= 500; ++i) {
            TelemetryFrame frame;
            frame.seq = i;
            frame.timeMs = i * 20;
            frame.flags = TelemetryFrame::flagIMUValid;
            frame.pitchCdeg = i % 2 == 0 ? 17500 : -17500;
            frame.rollCdeg = i % 3 == 0 ? -17900 : 17000;
            frames.push_back({frame, 90.0 + i * 0.02});
        }
        TelemetryModel crossed(10, 1200);
        crossed.apply(frames, 0);
        const TelemetryModel empty(10, 1200);
        QRegion labels;
        const auto render = [&labels](const TelemetryModel& history) {
            LineChart chart(SensorCharts::orientation(), history);
            chart.setPalette(stagePalette());
            chart.resize(600, 260);
            chart.refresh(100, 0.25);
            const QImage image = test::renderWidget(chart, Color::Veltoria::black());
            const QRect plot = chart.plot()->geometry();
            labels = labelAreas(chart, plot.size()).translated(plot.topLeft());
            return image;
        };
        const QImage lines = render(crossed);
        const QImage bare = render(empty);
        QCOMPARE(labels.rectCount(), 2);
        for (const QRect& label : labels) {
            // Where a label stands, and a pixel around it, the plate stays as bare as without
            // any line...
            const QRect area = label.adjusted(-1, -1, 1, 1);
            QCOMPARE(lines.copy(area), bare.copy(area));
            // ...though lines run at its height just beside it.
            const QRect beside = area.translated(area.width() + 20, 0);
            QVERIFY(lines.copy(beside) != bare.copy(beside));
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LineChartTest)
#include "line_chart_test.moc"
