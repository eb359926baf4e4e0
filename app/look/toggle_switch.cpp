#include "app/look/toggle_switch.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace veltoria {

namespace {

// Disabled, the switch keeps its colours at this opacity, so its state still shows.
constexpr int disabledAlpha = 110;

QColor dimmed(QColor color, bool enabled) {
    if (!enabled) {
        color.setAlpha(disabledAlpha);
    }
    return color;
}

} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Round the track: the text beside it is no part of the control's shape.
    FocusRing::install(this, [this] {
        const QRectF track(trackRect());
        return FocusRing::Outline{track, track.height() / 2};
    });
}

SwitchColors ToggleSwitch::colors(bool on, bool enabled) {
    using V = Color::Veltoria;
    const QColor& track = on ? V::signal() : V::unavailable();
    const QColor& knob = on ? V::warmWhite() : V::ashLight();
    return {dimmed(track, enabled), dimmed(knob, enabled), enabled ? V::warmWhite() : V::ash()};
}

QSize ToggleSwitch::trackSize() const {
    // As tall as a line of the text with a little air, and a bit under twice as wide.
    const int height = std::max(14, fontMetrics().height() + 2);
    return {height * 9 / 5, height};
}

QRect ToggleSwitch::trackRect() const {
    const QSize size = trackSize();
    return QRect(QPoint(0, (height() - size.height()) / 2), size);
}

QSize ToggleSwitch::sizeHint() const {
    const QSize track = trackSize();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : textGap + metrics.horizontalAdvance(text());
    return {track.width() + textWidth, std::max(track.height(), metrics.height())};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const SwitchColors colors = this->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(trackRect());
    const qreal radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    painter.fillPath(capsule, colors.track);

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    const qreal left = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.knob);
    painter.drawEllipse(QRectF(left, track.top() + inset, knob, knob));

    if (!text().isEmpty()) {
        painter.setPen(colors.label);
        const QRect textArea = rect().adjusted(trackRect().width() + textGap, 0, 0, 0);
        // Elided only when the layout gives less than the natural width: the metrics' own
        // eliding rounds differently and would cut a text that fits exactly.
        const QString shown =
            textArea.width() >= fontMetrics().horizontalAdvance(text())
                ? text()
                : fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void ToggleSwitch::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

} // namespace veltoria
