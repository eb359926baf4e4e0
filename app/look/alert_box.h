#pragma once

#include <QMessageBox>
#include <QString>

class QPushButton;
class QWidget;

namespace veltoria {

/// Message boxes in the window's look rather than the widget style's: the stage's palette, a
/// symbol of the application's own in place of the style's icon, and capsule buttons.
namespace AlertBox {

/// What the box's symbol says.
enum class Symbol { warning, question };

/// A message box over `parent`, titled `title`, showing `text` as plain text, with `symbol` and
/// no buttons yet; not open. Main thread only.
QMessageBox* make(QWidget* parent, Symbol symbol, const QString& title, const QString& text);

/// Adds a button to `box` for `role`: a primary capsule for accepting, a secondary one for the
/// rest, its label red for a destructive action. Returns the button, owned by the box.
QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role);

} // namespace AlertBox

} // namespace veltoria
