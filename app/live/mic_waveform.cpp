/*
 * Draws the microphone test's RMS history and peak level on a rounded graphite panel. setValues
 * stores what it is given and schedules a repaint only when the samples or the level differ; it
 * updates the accessibility description on every call. paintEvent maps the stored values through
 * trace and levelBar, which are static, so their geometry depends only on their arguments.
 */
#include "app/live/mic_waveform.h"

#include "app/look/color.h"
#include "kit/base/format.h"

#include <QPainter>

#include <algorithm>

namespace veltoria {

namespace {

constexpr qreal topMargin = 0.05;
constexpr qreal traceSpan = 0.9;
/// The RMS drawn at the top margin: quiet speech sits well inside the picture.
constexpr qreal fullScaleRms = 0.25;

} // namespace

MicWaveform::MicWaveform(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("Microphone level"));
    setAccessibleDescription(accessibilityValue(0, false));
}

void MicWaveform::setValues(const std::vector<float>& samples, float level, bool on) {
    // The description depends on `on`, which is not stored, so it is checked before the early
    // return below.
    const QString value = accessibilityValue(level, on);
    if (accessibleDescription() != value) {
        setAccessibleDescription(value);
    }
    if (samples == samples_ && level == level_) {
        return;
    }
    samples_ = samples;
    level_ = level;
    update();
}

QString MicWaveform::accessibilityValue(float level, bool on) {
    return on ? QString::fromStdString(cformat("%.0f percent", level * 100.0))
              : QStringLiteral("off");
}

QPolygonF MicWaveform::trace(const std::vector<float>& samples, QSizeF size) {
    QPolygonF points;
    const auto n = static_cast<qsizetype>(samples.size());
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qreal x =
            n > 1 ? static_cast<qreal>(i) * size.width() / static_cast<qreal>(n - 1) : 0;
        const qreal s = samples[static_cast<std::size_t>(i)];
        // For example, an RMS of 0.1 gives height 0.4, so y is the picture height times (0.05 +
        // 0.9 × 0.6), that is 0.59 of the height.
        const qreal height = s > 0 ? std::min<qreal>(1, s / fullScaleRms) : 0;
        points << QPointF(x, size.height() * (topMargin + traceSpan * (1 - height)));
    }
    return points;
}

QRectF MicWaveform::levelBar(float level, QSizeF size) {
    const qreal extent = std::clamp<qreal>(level, 0, 1) * size.height();
    // The left side lies barInset from the right edge, so the 6-point bar stops 2 points short of
    // that edge.
    return {size.width() - barInset, size.height() - extent, barWidth, extent};
}

QSize MicWaveform::sizeHint() const {
    return {QWidget::sizeHint().width(), idealHeight};
}

void MicWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::Veltoria::graphite());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    const QSizeF area = size();
    const QPolygonF points = trace(samples_, area);
    if (points.size() > 1) {
        QPen pen(Color::Veltoria::amber(), lineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    }
    const QRectF bar = levelBar(level_, area);
    if (!bar.isEmpty()) {
        QColor fill = Color::Veltoria::amber();
        fill.setAlphaF(barOpacity);
        painter.fillRect(bar, fill);
    }
}

} // namespace veltoria
