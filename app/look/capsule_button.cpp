/*
 * Draws push buttons as capsules in one of two colour styles, sized from the label font, the
 * padding and an optional icon. colors() picks the style's colours for the enabled state and, for
 * an enabled destructive button, replaces the label colour with red. paintEvent and sizeHint share
 * labelFont() and iconSide(), so the painted content matches the measured size. The constructor
 * installs the focus ring and the Return-key helper, and hitButton accepts presses only inside the
 * capsule shape.
 */
#include "app/look/capsule_button.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/return_key.h"
#include "app/look/typography.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace veltoria {

namespace {

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    // Half the height as radius rounds the short sides fully: a 30-point-tall rect gets radius 15.
    const qreal radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

CapsuleColors VeltoriaPrimaryButtonStyle::colors(bool enabled) {
    using V = Color::Veltoria;
    // The default QColor is invalid, so a primary button gets no outline stroke.
    return enabled ? CapsuleColors{V::black(), V::signal(), QColor()}
                   : CapsuleColors{V::ash(), V::unavailable(), QColor()};
}

CapsuleColors VeltoriaSecondaryButtonStyle::colors(bool enabled) {
    using V = Color::Veltoria;
    // Only the label colour follows the enabled state; fill and outline stay the same.
    return {enabled ? V::warmWhite() : V::ash(), V::graphite(), V::unavailable()};
}

CapsuleButton::CapsuleButton(Kind kind, const QString& text, QWidget* parent)
    : QPushButton(text, parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda reads rect() and height() each time it is called, so the ring follows resizes
    // with the capsule's radius.
    FocusRing::install(this, [this] { return FocusRing::Outline{QRectF(rect()), height() / 2.0}; });
    ReturnKey::install(this);
}

void CapsuleButton::setDestructive(bool destructive) {
    if (destructive_ != destructive) {
        destructive_ = destructive;
        update();
    }
}

CapsuleColors CapsuleButton::colors() const {
    CapsuleColors colors = kind_ == Kind::primary
                               ? VeltoriaPrimaryButtonStyle::colors(isEnabled())
                               : VeltoriaSecondaryButtonStyle::colors(isEnabled());
    // A disabled destructive button keeps its style's disabled label colour.
    if (destructive_ && isEnabled()) {
        colors.label = Color::red();
    }
    return colors;
}

int CapsuleButton::iconSide() const {
    // iconSize() counts only once an icon is set, so a button without an icon leaves no gap.
    return icon().isNull() ? 0 : iconSize().height();
}

QFont CapsuleButton::labelFont() const {
    // The primary label is semibold body text; the secondary keeps the surroundings' font.
    return kind_ == Kind::primary ? Typography::semibold(TextStyle::body) : font();
}

QSize CapsuleButton::sizeHint() const {
    const QMargins padding = kind_ == Kind::primary ? VeltoriaPrimaryButtonStyle::padding()
                                                    : VeltoriaSecondaryButtonStyle::padding();
    const QFontMetrics metrics(labelFont());
    const int icon = iconSide();
    // A primary label 60 points wide at font height 17, no icon: width 60 + 32 = 92, height 17 +
    // 14 = 31.
    const int content = metrics.horizontalAdvance(text()) + (icon > 0 ? icon + iconGap : 0);
    const int width = content + padding.left() + padding.right();
    const int height = std::max(metrics.height(), icon) + padding.top() + padding.bottom();
    // Never narrower than tall, so that a short label still gets a capsule, not a pill slice.
    return {std::max(width, height), height};
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    const CapsuleColors colors = this->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill, outline and label all dim together while the button is held down.
    painter.setOpacity(isDown() ? pressedOpacity : 1.0);

    // Inset by half a point so the one-point outline lies centred on the capsule's edge
    // without being cut by the widget's bounds.
    const QPainterPath shape = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The fill uses the full rect so it reaches the widget's edges beneath the inset outline.
    painter.fillPath(capsule(QRectF(rect())), colors.fill);
    if (colors.outline.isValid()) {
        painter.strokePath(shape, QPen(colors.outline, 1.0));
    }
    painter.setFont(labelFont());
    painter.setPen(colors.label);
    const int icon = iconSide();
    // Without an icon, the label is centred in the whole rect.
    if (icon == 0) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // Icon and label side by side, centred together.
    const int textWidth = painter.fontMetrics().horizontalAdvance(text());
    // With width 120, icon 16 and text 60, the group starts at (120 - 16 - 6 - 60) / 2 = 19.
    const int left = (width() - icon - iconGap - textWidth) / 2;
    const QRect iconArea(left, (height() - icon) / 2, icon, icon);
    this->icon().paint(&painter, iconArea, Qt::AlignCenter,
                       isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // A QRect's right() is left + width - 1, hence the +1 before the gap.
    painter.drawText(QRect(iconArea.right() + 1 + iconGap, 0, textWidth, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

bool CapsuleButton::hitButton(const QPoint& pos) const {
    // The half-point offset tests the pixel's centre rather than its top-left corner against the
    // capsule's curve.
    return capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void CapsuleButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // Secondary buttons take their label font from font(), so a font change alters the size hint
    // and the layout must ask again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

} // namespace veltoria
