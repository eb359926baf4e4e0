#pragma once

class QWidget;

namespace veltoria {

/// Moves `group` and every control inside it that Tab reaches to right after `anchor` in the
/// Tab order, keeping their order among themselves. For a part placed into a page after the
/// page was built, which the toolkit otherwise puts after everything else the window holds.
/// Both must be in the same window; `anchor` must take the focus from Tab. Main thread only.
void placeInTabOrderAfter(QWidget* anchor, QWidget* group);

} // namespace veltoria
