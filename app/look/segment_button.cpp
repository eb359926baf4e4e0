/*
 * Paints one checkable segment of a picker itself, coloured by its checked and enabled state, and
 * gives it the focus ring and the Return key.
 */
#include "app/look/segment_button.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/return_key.h"

#include <QPainter>

namespace veltoria {

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QToolButton(parent) {
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::install(this, [this] { return FocusRing::Outline{area(), cornerRadius}; });
    ReturnKey::install(this);
}

QRectF SegmentButton::area() const {
    // A point in on each side, so the antialiased outline, centred on the rectangle's edge, is not
    // clipped; the focus ring follows the same face.
    return QRectF(rect()).adjusted(1, 1, -1, -1);
}

void SegmentButton::paintEvent(QPaintEvent*) {
    using V = Color::Veltoria;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = this->area();
    const bool chosen = isChecked();
    // Checked but disabled, the face turns unavailable and the text ash, instead of black on the
    // accent.
    const QColor fill = chosen ? (isEnabled() ? V::signal() : V::unavailable()) : V::graphite();
    painter.setPen(chosen ? Qt::NoPen : QPen(V::unavailable(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    painter.setPen(chosen && isEnabled() ? V::black() : (isEnabled() ? V::warmWhite() : V::ash()));
    painter.drawText(area, Qt::AlignCenter, text());
}

} // namespace veltoria
