/*
 * A compass widget whose picture comes from `StrikeCompassLayout::make`, given the config, the
 * last hit, the clock and the widget's size. The widget keeps two layouts, `from_` and `to_`, and
 * blends between them by `progress_`. `setStrikes`, driven by the caller's clock, starts an ease
 * when the hit changes and eases over `easeTime` with an OutQuad curve. It then repaints either
 * the disc alone or the whole widget. A resize rebuilds the layout with no ease. Painting blends
 * the disc colour and each marker's scale, colour and arrow, with arrows taken from a pixmap cache
 * keyed by symbol and colour.
 */
#include "app/live/strike_compass.h"

#include "app/live/live_colors.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace veltoria {

namespace {

using Layout = StrikeCompassLayout;
using State = Layout::MarkerState;

constexpr double markerSpacing = 1;  // between a marker's arrow and its label
constexpr double labelWidth = 160;   // room for the longest label, centred on the marker
constexpr double restingDisc = 0.15; // the disc's opacity without a recent undirected strike

// The final return covers a value outside the enumeration's three cases.
QColor stateColor(State state) {
    switch (state) {
    case State::lit:
        return Color::Veltoria::signal();
    case State::active:
        return Color::Veltoria::warmWhite();
    case State::inactive:
        return Color::Veltoria::unavailable();
    }
    return Color::Veltoria::warmWhite();
}

// A disc light fades the signal colour by that amount; without one, the disc rests as a faint
// secondary colour.
QColor discColor(const Layout& layout) {
    return layout.discLight ? faded(Color::Veltoria::signal(), *layout.discLight)
                            : faded(Color::secondary(), restingDisc);
}

QColor mix(const QColor& from, const QColor& to, double t) {
    const auto blend = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

} // namespace

StrikeCompass::StrikeCompass(QWidget* parent) : QWidget(parent) {
    setFixedHeight(pictureHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `paintEvent` fills every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    relayout();
}

void StrikeCompass::setStrikes(const DeviceConfig& config, const std::optional<CompassHit>& hit,
                               double now) {
    // The ease follows the views' clock, which moves with the tick: no timer of its own, and
    // no repaints beyond the tick's.
    if (hit != hit_ && isVisible()) {
        // The new ease starts from the last target, so a hit during an ease jumps from that target
        // rather than from the half-blended picture; while hidden, no ease starts.
        from_ = to_;
        easeStart_ = now;
    }
    config_ = config;
    hit_ = hit;
    now_ = now;
    // The raw fraction is clamped to 0–1, then curved: 0.075 s into a 0.15 s ease gives 0.5, which
    // OutQuad turns into 0.75.
    const double progress =
        easeStart_ ? QEasingCurve(QEasingCurve::OutQuad)
                         .valueForProgress(std::clamp((now - *easeStart_) / easeTime, 0.0, 1.0))
                   : 1.0;
    // A finished ease is cleared, so later calls give 1 without consulting the clock.
    if (progress >= 1) {
        easeStart_.reset();
    }
    Layout next = Layout::make(config_, hit_, now_, width(), height());
    // With the same layout and the same progress, there is nothing new to draw.
    if (next == to_ && progress == progress_) {
        return;
    }
    // With the markers equal and no step of the ease, only the centre's colour or label can
    // differ, so only the disc is repainted.
    const bool centreOnly = next.markers == to_.markers && progress == progress_;
    to_ = std::move(next);
    progress_ = progress;
    if (centreOnly) {
        update(discRect());
    } else {
        update();
    }
}

void StrikeCompass::relayout() {
    // `from_` is set equal to `to_` with progress 1, so any ease in flight is dropped.
    to_ = Layout::make(config_, hit_, now_, width(), height());
    from_ = to_;
    easeStart_.reset();
    progress_ = 1;
}

void StrikeCompass::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

QRect StrikeCompass::discRect() const {
    // One pixel past the radius covers the antialiased edge, and the aligned rectangle rounds
    // outward.
    const double reach = Layout::discDiameter / 2 + 1;
    return QRectF(to_.centre.x - reach, to_.centre.y - reach, 2 * reach, 2 * reach).toAlignedRect();
}

// Pixmaps are cached by name and ARGB colour; an entry made for another pixel ratio is made again,
// one title3 line tall.
const QPixmap& StrikeCompass::symbol(std::string_view name, const QColor& color) {
    const QString key = QString::fromUtf8(name.data(), qsizetype(name.size())) + QLatin1Char('/') +
                        color.name(QColor::HexArgb);
    auto found = symbols_.find(key);
    if (found == symbols_.end() || found->devicePixelRatio() != devicePixelRatioF()) {
        const int side = QFontMetricsF(Typography::font(TextStyle::title3)).height();
        found = symbols_.insert(
            key, IconLibrary::templatePixmap(QString::fromUtf8(name.data(), qsizetype(name.size())),
                                             color, side, devicePixelRatioF()));
    }
    return *found;
}

void StrikeCompass::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color::Veltoria::graphite());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintDisc(painter);
    for (std::size_t i = 0; i < to_.markers.size(); ++i) {
        paintMarker(painter, i);
    }
}

void StrikeCompass::paintDisc(QPainter& painter) const {
    const QPointF centre(to_.centre.x, to_.centre.y);
    painter.setPen(Qt::NoPen);
    // The disc's colour blends from the previous layout's to the current one by the ease's
    // progress.
    painter.setBrush(mix(discColor(from_), discColor(to_), progress_));
    painter.drawEllipse(centre, Layout::discDiameter / 2, Layout::discDiameter / 2);
    const QFont font = Typography::font(TextStyle::caption, {.monospaced = true});
    painter.setFont(font);
    painter.setPen(Color::Veltoria::warmWhite());
    const double h = QFontMetricsF(font).height();
    // The label is centred in a box as wide as the disc and one line high around the centre.
    painter.drawText(
        QRectF(centre.x() - Layout::discDiameter / 2, centre.y() - h / 2, Layout::discDiameter, h),
        Qt::AlignCenter, QString::fromStdString(to_.centreLabel));
}

void StrikeCompass::paintMarker(QPainter& painter, std::size_t index) {
    const Layout::Marker& from = from_.markers[index];
    const Layout::Marker& to = to_.markers[index];
    const double t = progress_;
    const QFont font = Typography::font(TextStyle::caption2);
    const double labelHeight = QFontMetricsF(font).height();
    const QPixmap arrow =
        symbol(to.symbol, stateColor(to.state)); // a copy: the cache may grow below
    const QSizeF arrowSize = arrow.deviceIndependentSize();
    // The arrow, the spacing and the label stack into one block, centred on the marker.
    const double height = arrowSize.height() + markerSpacing + labelHeight;

    painter.save();
    painter.translate(to.centre.x, to.centre.y);
    // The scale is interpolated: from 1 to 1.2 at t 0.5 gives 1.1.
    const double scale = from.scale() + (to.scale() - from.scale()) * t;
    painter.scale(scale, scale);
    const QPointF arrowAt(-arrowSize.width() / 2, -height / 2);
    if (t < 1 && from.state != to.state) {
        // Cross-fades the arrow's colour while a new strike eases in.
        painter.setOpacity(1 - t);
        // The old arrow is drawn at 1 − t and the new one, below, at t.
        painter.drawPixmap(arrowAt, symbol(from.symbol, stateColor(from.state)));
        painter.setOpacity(t);
    }
    painter.drawPixmap(arrowAt, arrow);
    // The opacity is reset so the label is never faded by the cross-fade.
    painter.setOpacity(1);
    painter.setFont(font);
    painter.setPen(mix(stateColor(from.state), stateColor(to.state), t));
    // The label's box is `labelWidth` wide, centred on the marker, just below the arrow.
    painter.drawText(QRectF(-labelWidth / 2, -height / 2 + arrowSize.height() + markerSpacing,
                            labelWidth, labelHeight),
                     Qt::AlignCenter, QString::fromStdString(to.label));
    painter.restore();
}

} // namespace veltoria
