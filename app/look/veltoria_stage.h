#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace veltoria {

/// The dark palette of the stage: warm white on black, signal as the accent of controls,
/// selections and links, ash for disabled text. Main thread only.
QPalette stagePalette();

/// Makes the stage's palette the application's: every window takes it from there, the windows
/// of their own that a window opens included (combo box lists, menus, tooltips, dialogs,
/// message boxes), which inherit no palette from it. Once, at start, after the style is set;
/// setting it repaints every widget. Main thread only.
void useStagePalette();

/// Dresses a window's root widget once: the dark palette, which every child inherits, and black
/// behind the whole window. Main thread only.
void veltoriaStage(QWidget* root);

/// Puts black behind a full-page screen in place of its own background; on a list, form or
/// other scroll area it also removes the frame and the viewport's own fill. Main thread only.
void veltoriaGround(QWidget* view);

/// Sets the colour a widget and its children draw their text (and tinted icons) in.
void setForeground(QWidget* widget, const QColor& color);

} // namespace veltoria
