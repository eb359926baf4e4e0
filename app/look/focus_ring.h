#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

namespace veltoria {

/// The one ring every control of our own draws while it holds the keyboard focus: a thin
/// warm-white line just inside the control's outline, shown only once the window is driven
/// from the keyboard, as the desktop does for its own controls.
namespace FocusRing {

/// The ring's line width, in points.
inline constexpr double width = 1.5;

/// Whether `widget` shows the ring now: it has the focus and its window took a focus change
/// from the keyboard (Tab, a shortcut) since the last click. Main thread only.
bool shown(const QWidget* widget);

/// Strokes the ring along `outline`, which the caller insets so the line stays inside the
/// widget. Leaves the painter's pen and brush as it found them.
void draw(QPainter& painter, const QPainterPath& outline);

/// Strokes the ring as a rounded rectangle `rect` inset by half the line width, corners of
/// `radius`.
void draw(QPainter& painter, const QRectF& rect, double radius);

/// Draws the ring on `widget` when it shows one: a rounded rectangle around the whole widget
/// with corners of `radius`. For widgets whose own painting leaves the focus unmarked.
void paintOver(QWidget* widget, double radius);

} // namespace FocusRing

} // namespace veltoria
