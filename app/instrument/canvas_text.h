#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace veltoria {

/// A text the instrument's drawings place themselves: the monospaced system font at a size in
/// pixels (the drawings' unit), centred on a point.
struct CanvasText {
    QString text;
    QPointF centre;
    double size = 0;
    QFont::Weight weight = QFont::Normal;
    QColor color;
};

/// The monospaced system font at `size` pixels (rounded, at least 1) and `weight`.
QFont canvasFont(double size, QFont::Weight weight = QFont::Normal);

/// Draws `text` centred on its point. Main thread only.
void drawCanvasText(QPainter& painter, const CanvasText& text);

} // namespace veltoria
