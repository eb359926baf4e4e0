#pragma once

#include <QKeySequence>
#include <QList>

class QShortcut;
class QWidget;

namespace veltoria {

/// The window's own keys (the back keys, Home's default action): shortcuts that act for the
/// whole window of their owner while the owner is on screen and enabled. A key pressed while a
/// popup is open (a combo box's list, a menu) belongs to that popup alone, so that Escape
/// closes an open list and nothing more: the toolkit's list closes itself while it is asked
/// whether it wants the key without claiming it, which would let a shortcut of the window
/// behind it take the same key press.
namespace WindowShortcut {

/// A shortcut for `keys`, owned by `owner`, for the whole of `owner`'s window. Makes sure that
/// no shortcut of the application takes a key from an open popup. Main thread only, once a
/// QApplication exists.
QShortcut* make(const QKeySequence& keys, QWidget* owner);

/// The keys of one command: `always`, the keys it has on every desktop, then those of
/// `desktop` (the desktop theme's keys for it, `QKeySequence::keyBindings`) not among them yet,
/// since two shortcuts for the same keys would be ambiguous and neither would run.
QList<QKeySequence> withDesktopKeys(QList<QKeySequence> always, const QList<QKeySequence>& desktop);

} // namespace WindowShortcut

} // namespace veltoria
