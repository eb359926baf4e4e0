#pragma once

#include "kit/platform/launch_message.h"

#include <functional>

class QWidget;

namespace veltoria {

/// Brings a window forward for a launch and hands the launcher's tokens to the window system,
/// so that the desktop lets the window take the focus and ends the launch's busy feedback: the
/// seam between the window and the desktop, so that tests see which tokens a raise used.
struct WindowActivation {
    /// Raises `window` and asks for the focus on behalf of the launch that gave `tokens`. Never
    /// fails; the desktop may still keep the focus elsewhere. Main thread.
    std::function<void(QWidget& window, const LaunchTokens& tokens)> activate;

    /// The desktop's: on X11 the startup notification's "remove" message and an activation
    /// request dated at the launcher's time, on Wayland the activation token through Qt's
    /// xdg-activation, elsewhere a plain raise.
    static WindowActivation desktop();
};

/// The tokens this process was launched with. Call before the application object exists: Qt's
/// X11 platform takes DESKTOP_STARTUP_ID out of the environment as it starts. Any thread.
LaunchTokens launchTokensFromEnvironment();

/// Lets `window`, just shown for the first time, use the activation token of this process's
/// own launch where Qt leaves that to the program: on Wayland, Qt 6.4 takes XDG_ACTIVATION_TOKEN
/// only when a window asks to be activated (on X11 it ends the launch's feedback itself as the
/// first window shows). Elsewhere nothing happens. Main thread.
void activateFirstShown(QWidget& window);

} // namespace veltoria
