/*
 * Draws a one-line plain-text label that shortens its text with an ellipsis to the width it is
 * laid out at, while text() keeps the whole text. shownText measures the text against textRect,
 * the area inside the frame and the margin, and painting, isElided and the tip all go through it,
 * so they always agree. sizeHint asks for the whole text's advance plus frameWidthAround, while
 * minimumSizeHint asks only for an ellipsis, so a layout may squeeze the label down to that.
 */
#include "app/look/elided_label.h"

#include "app/look/veltoria_stage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMargins>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace veltoria {

namespace {

const QString ellipsis(QChar(0x2026));

} // namespace

ElidedLabel::ElidedLabel(const QString& text, TextStyle style, const QColor& color, QWidget* parent)
    : QLabel(parent) {
    // A name is never read as markup, and stays on one line.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setText(text);
    Typography::apply(this, style);
    if (color.isValid()) {
        setForeground(this, color);
    }
}

QRect ElidedLabel::textRect() const {
    // Inset by margin() on every side: with a margin of 2, a 100-wide contents rect leaves 96
    // pixels for the text.
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

int ElidedLabel::frameWidthAround() const {
    const QMargins margins = contentsMargins();
    // Frame and margin count on both sides, while the contents margins are added as they are:
    // frame width 1, contents margins 4 and 4, and margin 2 give 2 + 8 + 4 = 14.
    return 2 * frameWidth() + margins.left() + margins.right() + 2 * margin();
}

QString ElidedLabel::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int room = textRect().width();
    // A text that fits is returned unchanged, so isElided compares equal; elidedText is asked only
    // when the text is wider than the room.
    if (metrics.horizontalAdvance(text()) <= room) {
        return text();
    }
    return metrics.elidedText(text(), Qt::ElideRight, room);
}

QString ElidedLabel::tip() const {
    return isElided() ? text() : toolTip();
}

QSize ElidedLabel::sizeHint() const {
    // At least the whole text's advance, so that a label given its size hint shows it whole.
    const QSize label = QLabel::sizeHint();
    return {std::max(label.width(), fontMetrics().horizontalAdvance(text()) + frameWidthAround()),
            label.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(ellipsis) + frameWidthAround(),
            QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent* event) {
    // Only while the text is shortened; otherwise QLabel::event handles the tip, showing the
    // label's own tool tip if one was set.
    if (event->type() == QEvent::ToolTip && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

// Replaces QLabel's painting entirely: the frame first, then the shortened text inside frame and
// margin. visualAlignment mirrors left and right alignment for right-to-left layouts, and
// TextSingleLine keeps line breaks in the text from wrapping it.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), static_cast<int>(align) | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace veltoria
