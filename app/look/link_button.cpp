/*
 * Draws a tool button as its icon or arrow and its label alone, with a rounded graphite fill while
 * it is pressed or under the pointer. The label's elision is worked out from QToolButton's own
 * size hint: padding is whatever that hint leaves beyond the icon-plus-gap and the label, and
 * shownText cuts the label to the width left after those. Both event and tip compare shownText
 * with the whole label, so a shortened label shows in full as the tool tip. Construction installs
 * the focus ring and the Return key handling.
 */
#include "app/look/link_button.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/return_key.h"

#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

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

void LinkButton::setElidesText(bool elides) {
    if (elides != elides_) {
        elides_ = elides;
        // A tool button keeps its size hint's width unless its policy lets it shrink.
        QSizePolicy policy = sizePolicy();
        // Fixed holds the button at its size hint; Preferred lets the layout shrink it down to
        // minimumSizeHint.
        policy.setHorizontalPolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        setSizePolicy(policy);
        updateGeometry();
        update();
    }
}

QSize LinkButton::iconArea() const {
    const bool arrow = arrowType() != Qt::NoArrow;
    return icon().isNull() && !arrow ? QSize() : iconSize();
}

int LinkButton::iconWidth() const {
    const QSize area = iconArea();
    return area.isEmpty() ? 0 : area.width() + iconGap;
}

int LinkButton::labelWidth() const {
    // Measured as the tool button measures it for its size hint.
    return fontMetrics().size(Qt::TextShowMnemonic, text()).width();
}

int LinkButton::padding() const {
    // With a size hint of 100, an icon of 16 plus the 4 gap, and a label of 60, the padding is 100
    // - 20 - 60 = 20.
    return std::max(0, QToolButton::sizeHint().width() - iconWidth() - labelWidth());
}

QString LinkButton::shownText() const {
    const int room = width() - iconWidth() - padding();
    // In that example, a width of 70 leaves 70 - 20 - 20 = 30 for a 60-wide label, so the label is
    // cut to 30 pixels ending in an ellipsis.
    if (!elides_ || labelWidth() <= room) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QString LinkButton::tip() const {
    return shownText() != text() ? text() : toolTip();
}

QSize LinkButton::minimumSizeHint() const {
    const QSize least = QToolButton::minimumSizeHint();
    if (!elides_) {
        return least;
    }
    const int ellipsis = fontMetrics().horizontalAdvance(QString(QChar(0x2026)));
    // U+2026 is the horizontal ellipsis; with the example's numbers and an 8-pixel ellipsis, the
    // least width is 20 + 20 + 8 = 48, unless the tool button asks for less.
    return {std::min(least.width(), iconWidth() + padding() + ellipsis), least.height()};
}

bool LinkButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QToolButton::event(event);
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
    const QSize image = iconArea();
    const int imageWidth = iconWidth();
    const QString label = shownText();
    const int textWidth = fontMetrics().horizontalAdvance(label);
    // With a width of 100, an icon width of 20 and a label of 50, the icon starts at 15 and the
    // label at 35.
    int left = (width() - imageWidth - textWidth) / 2;
    if (imageWidth > 0) {
        const QRect iconRect(QPoint(left, (height() - image.height()) / 2), image);
        if (arrowType() != Qt::NoArrow) {
            paintArrow(painter, iconRect);
        } else {
            icon().paint(&painter, iconRect, Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
        left += imageWidth;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(left, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

void LinkButton::paintArrow(QPainter& painter, const QRect& area) const {
    QStyleOption option;
    option.initFrom(this);
    option.rect = area;
    // paintEvent calls this only when there is an arrow, so the default branch serves RightArrow.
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
