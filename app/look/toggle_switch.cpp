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

constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The height of `text` wrapped to `width`.
int wrappedHeight(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), QWIDGETSIZE_MAX), wrapFlags, text)
        .height();
}

} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Never wider than its text on one line; narrower, the text wraps and the switch grows
    // taller.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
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

int ToggleSwitch::lineHeight() const {
    return std::max(trackSize().height(), fontMetrics().height());
}

QRect ToggleSwitch::trackRect() const {
    const QSize size = trackSize();
    const int content = std::min(height(), heightForWidth(width()));
    const int top = (height() - content) / 2;
    return QRect(QPoint(0, top + (lineHeight() - size.height()) / 2), size);
}

QRect ToggleSwitch::textRect() const {
    const int left = trackSize().width() + textGap;
    const int content = std::min(height(), heightForWidth(width()));
    const int top = (height() - content) / 2 + (lineHeight() - fontMetrics().height()) / 2;
    return QRect(left, top, std::max(0, width() - left), height() - top);
}

QSize ToggleSwitch::sizeHint() const {
    const QSize track = trackSize();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : textGap + metrics.horizontalAdvance(text());
    return {track.width() + textWidth, lineHeight()};
}

QSize ToggleSwitch::minimumSizeHint() const {
    if (text().isEmpty()) {
        return sizeHint();
    }
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    const int width = trackSize().width() + textGap + widest;
    return {width, heightForWidth(width)};
}

int ToggleSwitch::heightForWidth(int width) const {
    if (text().isEmpty()) {
        return lineHeight();
    }
    const QFontMetrics metrics = fontMetrics();
    const int available = width - trackSize().width() - textGap;
    if (available >= metrics.horizontalAdvance(text())) {
        return lineHeight(); // as it is painted: on one line
    }
    const int lines = wrappedHeight(metrics, text(), available);
    return std::max(lineHeight(), lineHeight() - metrics.height() + lines);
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
        const QRect textArea = textRect();
        // On one line whenever it fits: wrapping asks the metrics, which round differently and
        // would break a text that fits exactly.
        const bool oneLine = textArea.width() >= fontMetrics().horizontalAdvance(text());
        painter.drawText(textArea,
                         oneLine ? Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine : wrapFlags,
                         text());
    }
}

void ToggleSwitch::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

} // namespace veltoria
