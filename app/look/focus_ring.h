#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

namespace veltoria {

/// The one ring every keyboard-reachable control of the window shows while it holds the keyboard
/// focus: two lines round the control's outline, a dark one against the control and a light one
/// outside it, so that one of the two stands out from whatever the control and the page behind
/// it are filled with. A frame of its own above the control draws it, so it may lie outside the
/// control's edge; it shows only once the window is driven from the keyboard, as the desktop
/// does for its own controls.
namespace FocusRing {

/// The width of each of the two lines, in points.
inline constexpr double lineWidth = 1.5;
/// How far the ring reaches out from the outline it goes round.
inline constexpr double reach = 2 * lineWidth;
/// The corners of the outline round the toolkit's own fields (combo boxes), as its frames have.
inline constexpr double fieldRadius = 3;

/// The colour of the line against the control.
const QColor& innerColor();
/// The colour of the line outside it.
const QColor& outerColor();

/// The rounded rectangle the ring goes round, in the control's own coordinates.
struct Outline {
    QRectF rect;
    double radius = 0;
};

/// Gives `control` the ring round the outline `outline` returns for it at its present size.
/// Installing again replaces the outline. Main thread only.
void install(QWidget* control, std::function<Outline()> outline);
/// Gives `control` the ring round its whole rectangle, with corners of `radius`.
void install(QWidget* control, double radius);
/// Whether `control` has the ring.
bool installed(const QWidget* control);
/// Moves `control`'s ring to its outline again, after the outline moved within the control
/// without the control moving or changing size (a slider's handle, the current tab). Does
/// nothing without a ring, or while it shows none. Main thread only.
void follow(const QWidget* control);

/// Whether `widget` shows the ring now: it has the focus and its window took a focus change
/// from the keyboard (Tab, a shortcut) since the last click. Main thread only.
bool shown(const QWidget* widget);

/// The frame drawing `control`'s ring while it shows one; null otherwise.
QWidget* frameOf(const QWidget* control);

/// Draws the ring round `outline`, reaching `reach` out of it. Leaves the painter as it found it.
void draw(QPainter& painter, const Outline& outline);

} // namespace FocusRing

} // namespace veltoria
