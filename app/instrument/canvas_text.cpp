/*
 * Sizes and paints short texts for the instrument's drawings in the monospaced body font, with the
 * size given in pixels and each text centred on a point.
 */
#include "app/instrument/canvas_text.h"

#include "app/look/typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace veltoria {

QFont canvasFont(double size, QFont::Weight weight) {
    QFont font = Typography::font(TextStyle::body, {.weight = weight, .monospaced = true});
    // Rounds to whole pixels and never goes below 1: a size of 12.5 gives 13, and 0.4 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

void drawCanvasText(QPainter& painter, const CanvasText& text) {
    const QFont font = canvasFont(text.size, text.weight);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text.text);
    // The box is one pixel wider on each side than the text's advance, so the edge glyphs are not
    // clipped. Example: width 20 centred at x 50 gives a box from x 39 to x 61, one font height
    // tall and centred on y.
    const QRectF box(text.centre.x() - width / 2 - 1, text.centre.y() - metrics.height() / 2,
                     width + 2, metrics.height());
    painter.setFont(font);
    painter.setPen(text.color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text.text);
}

} // namespace veltoria
