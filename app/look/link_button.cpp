#include "app/look/link_button.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/return_key.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

namespace veltoria {

namespace {

constexpr qreal cornerRadius = 6;
// Between the icon and the label.
constexpr int iconGap = 4;

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QToolButton(parent) {
    setText(text);
    setAutoRaise(true); // no panel of the style's own, and repaints on hover
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    FocusRing::install(this, cornerRadius);
    ReturnKey::install(this);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    if (isEnabled() && (isDown() || underMouse())) {
        QPainterPath shape;
        shape.addRoundedRect(area, cornerRadius, cornerRadius);
        painter.fillPath(shape, Color::Veltoria::graphite().lighter(isDown() ? 170 : 140));
    }

    // Icon (or disclosure arrow) and label side by side, centred together.
    const bool arrow = arrowType() != Qt::NoArrow;
    const QSize iconArea = icon().isNull() && !arrow ? QSize() : iconSize();
    const int iconWidth = iconArea.isEmpty() ? 0 : iconArea.width() + iconGap;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    int left = (width() - iconWidth - textWidth) / 2;
    if (iconWidth > 0) {
        const QRect iconRect(QPoint(left, (height() - iconArea.height()) / 2), iconArea);
        if (arrow) {
            paintArrow(painter, iconRect);
        } else {
            icon().paint(&painter, iconRect, Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
        left += iconWidth;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(left, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void LinkButton::paintArrow(QPainter& painter, const QRect& area) const {
    QStyleOption option;
    option.initFrom(this);
    option.rect = area;
    const QStyle::PrimitiveElement element = [this] {
        switch (arrowType()) {
        case Qt::UpArrow:
            return QStyle::PE_IndicatorArrowUp;
        case Qt::DownArrow:
            return QStyle::PE_IndicatorArrowDown;
        case Qt::LeftArrow:
            return QStyle::PE_IndicatorArrowLeft;
        default:
            return QStyle::PE_IndicatorArrowRight;
        }
    }();
    style()->drawPrimitive(element, &option, &painter, this);
}

} // namespace veltoria
