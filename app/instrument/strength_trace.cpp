/*
 * Keeps a copy of the last snapshot and impulse settings. When either changes, it updates the
 * strike count and accessible name and schedules a canvas repaint. On each paint the canvas asks
 * for `picture()`. `StrengthTracePicture::make` builds it from the stored values and the current
 * canvas size: times map to x across a window that ends at the newest sample, and push values map
 * to y. A dashed line marks ratio 1, amber lines mark strikes, and the history is drawn as a
 * polyline.
 */
#include "app/instrument/strength_trace.h"

#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "kit/base/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

using V = Color::Veltoria;

QString strikesText(std::int64_t strikes) {
    // Always the plural, also for one strike.
    return QString::fromStdString(cformat("%lld strikes", static_cast<long long>(strikes)));
}

} // namespace

StrengthTracePicture StrengthTracePicture::make(const InstrumentRunner::Snapshot& snapshot,
                                                const ImpulseSettings& settings, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    // With no history, the window ends at time 0.
    const double newest = snapshot.historyTimes.empty() ? 0 : snapshot.historyTimes.back();
    const double oldest = newest - window;
    // At least 1.01 keeps the threshold at ratio 1 below the top edge. A `fullVelocityRatio` of 2
    // puts the threshold at half height; 0.5 uses 1.01.
    const double top = std::max(1.01, settings.fullVelocityRatio);
    // `oldest` maps to 0 and `newest` to w; anything older than the window gets a negative x and
    // falls off the left edge.
    const auto x = [&](double t) { return (t - oldest) / window * w; };
    // Clamps values to `top`. With h = 60, 0 maps to 59 and `top` or more maps to 1, one point
    // inside each edge.
    const auto y = [&](double v) { return h - 1 - std::min(v, top) / top * (h - 2); };

    StrengthTracePicture p;
    p.thresholdY = y(1);
    for (const double t : snapshot.strikeTimes) {
        p.strikeXs.push_back(x(t));
    }
    // Uses the shorter of the two lists, so every value pairs with a time even if their lengths
    // differ.
    const std::size_t n = std::min(snapshot.history.size(), snapshot.historyTimes.size());
    for (std::size_t i = 0; i < n; ++i) {
        p.line << QPointF(x(snapshot.historyTimes[i]), y(snapshot.history[i]));
    }
    return p;
}

class StrengthTrace::Canvas : public QWidget {
public:
    explicit Canvas(StrengthTrace* trace) : trace_(trace) {
        setFixedHeight(static_cast<int>(StrengthTracePicture::height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Built from the current size on every paint, so a resize redraws correctly without a new
        // `setValues`.
        const StrengthTracePicture p = trace_->picture();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(V::unavailable(), 1));
        // The half-point inset puts the 1-point border on pixel centres inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

        QPen threshold(V::ashLight(), 1, Qt::SolidLine, Qt::FlatCap);
        threshold.setDashPattern({4, 3});
        painter.setPen(threshold);
        painter.drawLine(QPointF(0, p.thresholdY), QPointF(width(), p.thresholdY));
        QColor mark = V::amber();
        mark.setAlphaF(0.7f);
        painter.setPen(QPen(mark, 1));
        for (const double x : p.strikeXs) {
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
        painter.setPen(QPen(V::warmWhite(), 1));
        // The trace is drawn last, on top of the threshold and strike marks.
        painter.drawPolyline(p.line);
    }

private:
    StrengthTrace* trace_;
};

StrengthTrace::StrengthTrace(QWidget* parent)
    : QWidget(parent), count_(Typography::label(strikesText(0), TextStyle::caption, V::ash())),
      canvas_(new Canvas(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    QLabel* title =
        Typography::label(QStringLiteral("Push, last 3 s"), TextStyle::caption, V::ashLight());
    title->setFont(Typography::semibold(TextStyle::caption));
    title->setWordWrap(false);
    heading->addWidget(title);
    heading->addStretch(1);
    count_->setFont(Typography::monospaced(TextStyle::caption));
    count_->setWordWrap(false);
    heading->addWidget(count_);
    column->addLayout(heading);
    column->addWidget(canvas_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Uses the same wording `setValues` builds, so the name stays constant until the count
    // changes.
    setAccessibleName(QStringLiteral("Push strength over the last 3 seconds, ") + strikesText(0));
}

void StrengthTrace::setValues(const InstrumentRunner::Snapshot& snapshot,
                              const ImpulseSettings& settings) {
    // Equal snapshot and settings skip the label work and the repaint entirely.
    if (snapshot == snapshot_ && settings == settings_) {
        return;
    }
    snapshot_ = snapshot;
    settings_ = settings;
    syncText(count_, strikesText(snapshot_.strikes));
    const QString name =
        QStringLiteral("Push strength over the last 3 seconds, ") + strikesText(snapshot_.strikes);
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    canvas_->update();
}

StrengthTracePicture StrengthTrace::picture() const {
    // Uses the canvas size, not the whole widget, because the heading row takes part of the
    // height.
    return StrengthTracePicture::make(snapshot_, settings_, canvas_->size());
}

} // namespace veltoria
