#pragma once

class QAbstractButton;

namespace veltoria {

/// Return, and Enter on the keypad, press the app's own buttons, cards and segments as Space
/// does, the way a dialog's buttons take them: the focused control answers the key itself,
/// ahead of any window shortcut for it (Home's default action). As with Space, the control is
/// down while the key is and clicks when the key is let go, so a key held down clicks once, and
/// only after its last repeat. Only the controls given here take the key; text fields keep it
/// for themselves.
namespace ReturnKey {

/// Makes Return and Enter click `button` while it has the keyboard focus. Installing again
/// changes nothing. Main thread only.
void install(QAbstractButton* button);

} // namespace ReturnKey

} // namespace veltoria
