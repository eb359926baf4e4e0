// Drawing the Sensors tab's acceleration and rotation charts from ten seconds of a 100 Hz
// stream, 900 × 140 pixels each: afresh with the scanline rasterizer into the plot's picture (as
// after a change of range), afresh with the painter (as every repaint did before the picture),
// and one tick's scroll of the picture. For a moving board and for a noisy one.
#include "app/live/painter_series.h"
#include "app/live/plot_picture.h"
#include "kit/live/line_chart_plot.h"
#include "tests/app/support/moving_board.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace veltoria {
namespace {

constexpr double rate = 100;
constexpr double start = 1000;
constexpr QSize plot(900, 140);

using Board = test::FakeVeltoInstrument::Sensors (*)(double time);

/// Ten seconds and more of frames from `board` at 100 Hz, up to `until`.
TelemetryModel history(Board board, double until) {
    std::vector<TimedFrame> frames;
    for (int i = 0; start + i / rate <= until; ++i) {
        const double time = start + i / rate;
        const auto sensors = board(time);
        TelemetryFrame frame;
        frame.seq = i % 16384;
        frame.timeMs = i * 10;
        frame.flags = sensors.flags;
        frame.accelMg = sensors.accelMg;
        frame.gyroDdps = sensors.gyroDdps;
        frame.pitchCdeg = sensors.pitchCdeg;
        frame.rollCdeg = sensors.rollCdeg;
        frames.push_back({frame, time});
    }
    TelemetryModel model(10, 1200);
    model.apply(frames, 0);
    return model;
}

const std::vector<ChartDefinition>& charts() {
    static const std::vector<ChartDefinition> both = {SensorCharts::acceleration(),
                                                      SensorCharts::rotationRate()};
    return both;
}

ScrollingPlot::View viewOf(const TelemetryModel& model, const ChartDefinition& chart, double end) {
    return {.end = end,
            .window = model.window(),
            .breakAfter = LineChartPlot::breakInterval(rate),
            .range = LineChartPlot::range(model.points(), chart.series, end, model.window(),
                                          chart.minSpan, chart.fixed),
            .width = plot.width(),
            .height = plot.height(),
            .scale = 1};
}

const PlotPicture::Backdrop backdrop{
    .plate = QColor(0x2a, 0x2a, 0x2d), .zeroLine = QColor(255, 255, 255, 60), .zeroWidth = 0.5};

Board boardOf(const benchmark::State& state) {
    return state.range(0) != 0 ? test::noisyBoard : test::movingBoard;
}

void BM_ChartsRedrawPicture(benchmark::State& state) {
    const TelemetryModel model = history(boardOf(state), start + 12);
    std::vector<PlotPicture> pictures(charts().size());
    bool nudged = false;
    for (auto _ : state) {
        // A range different enough each time for the picture to be drawn afresh.
        nudged = !nudged;
        for (std::size_t i = 0; i < charts().size(); ++i) {
            ScrollingPlot::View view = viewOf(model, charts()[i], start + 12);
            view.range.upper += nudged ? (view.range.upper - view.range.lower) / 50 : 0;
            pictures[i].update(model.points(), charts()[i].series, view, backdrop);
        }
    }
}
BENCHMARK(BM_ChartsRedrawPicture)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ChartsRedrawPainter(benchmark::State& state) {
    const TelemetryModel model = history(boardOf(state), start + 12);
    QImage image(plot, QImage::Format_RGB32);
    for (auto _ : state) {
        for (const ChartDefinition& chart : charts()) {
            const ScrollingPlot::View view = viewOf(model, chart, start + 12);
            image.fill(backdrop.plate);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const ChartSeries& series : chart.series) {
                paintSeriesWithPainter(painter, model.points(), series, view.end, view.window,
                                       view.breakAfter, view.range, plot.width(), plot.height());
            }
        }
    }
}
BENCHMARK(BM_ChartsRedrawPainter)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ChartsScrollPicture(benchmark::State& state) {
    // A minute of stream; each iteration shows the next tick's 3 or 4 new points.
    const TelemetryModel whole = history(boardOf(state), start + 70);
    std::vector<PlotPicture> pictures(charts().size());
    TelemetryModel model(10, 1200);
    std::size_t next = 0;
    double end = start + 10;
    // Held, so that only the new strip is drawn.
    std::vector<ValueRange> ranges;
    for (const ChartDefinition& chart : charts()) {
        ranges.push_back(viewOf(whole, chart, start + 12).range);
    }
    const auto feed = [&] {
        std::vector<TimedFrame> frames;
        for (; next < whole.points().size() && whole.points()[next].hostTime <= end; ++next) {
            frames.push_back({whole.points()[next].frame, whole.points()[next].hostTime});
        }
        model.apply(frames, 0);
    };
    for (auto _ : state) {
        end += 1.0 / 30;
        if (end > start + 69) {
            end = start + 10;
            next = 0;
            model.reset();
        }
        feed();
        for (std::size_t i = 0; i < charts().size(); ++i) {
            ScrollingPlot::View view = viewOf(model, charts()[i], end);
            view.range = ranges[i];
            pictures[i].update(model.points(), charts()[i].series, view, backdrop);
        }
    }
}
BENCHMARK(BM_ChartsScrollPicture)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace veltoria
