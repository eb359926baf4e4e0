#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace veltoria {

/// Where a window's frame, `frame` on the screen, goes when it is larger than `available`: cut to
/// `available`'s size, then moved in by the least. A frame no larger than `available` is returned
/// as it is, wherever it lies, since where a window opens is the window manager's or the user's
/// choice; so is any frame when `available` is empty.
QRect frameFittedIn(const QRect& frame, const QRect& available);

/// Keeps `window`, about to be shown for the first time, from opening larger than its screen's
/// available area. A window opened as large as that area is pushed past it by the title bar and
/// borders that the window manager adds once the window is mapped; so, the first time the
/// window's frame is known, a frame too large is cut and moved in with frameFittedIn, once. A
/// window that is maximized or full screen by then is left to the window manager. Main thread.
void keepFirstFrameOnScreen(QWidget& window);

} // namespace veltoria
