#include "app/platform/window_activation.h"

#include "kit/platform/startup_notification.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace veltoria {

namespace {

const char* const startupIdVariable = "DESKTOP_STARTUP_ID";
const char* const activationTokenVariable = "XDG_ACTIVATION_TOKEN";

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

/// A reply of the X server, freed when it goes.
template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> XReply<Reply> xReply(Reply* reply) {
    return XReply<Reply>(reply, &std::free);
}

/// The window's X connection, its id and its screen's root window.
struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t root = XCB_WINDOW_NONE;

    /// None off X11, or when the server does not know the window.
    static std::optional<X11Window> of(QWidget& widget) {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->connection() == nullptr) {
            return std::nullopt;
        }
        xcb_connection_t* connection = x11->connection();
        const auto window = static_cast<xcb_window_t>(widget.winId());
        const auto geometry = xReply(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (!geometry) {
            return std::nullopt;
        }
        return X11Window{connection, window, geometry->root};
    }

    xcb_atom_t atom(const char* name) const {
        const auto reply = xReply(xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void sendToRoot(const xcb_client_message_event_t& event, std::uint32_t mask) const {
        xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
    }

    /// Asks the window manager to activate the window for a user's action at `time`
    /// (_NET_ACTIVE_WINDOW from an application), which focus-stealing prevention weighs.
    void requestActivation(std::uint32_t time) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1; // the request comes from an application
        event.data.data32[1] = time;
        sendToRoot(event,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    }

    /// Sends `message` as the startup-notification protocol carries it: pieces of 20 bytes to
    /// the root window, the first as _NET_STARTUP_INFO_BEGIN.
    void sendStartupMessage(const std::string& message) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = root;
        event.type = atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = atom("_NET_STARTUP_INFO");
        for (const StartupNotification::Piece& piece : StartupNotification::pieces(message)) {
            std::memcpy(event.data.data8, piece.data(), piece.size());
            sendToRoot(event, XCB_EVENT_MASK_PROPERTY_CHANGE);
            event.type = more;
        }
    }
};

void activateOnX11(QWidget& window, const LaunchTokens& tokens) {
    window.raise();
    const std::optional<X11Window> x11 = X11Window::of(window);
    const auto time = StartupNotification::timestamp(tokens.startupId);
    if (x11 && time) {
        // Qt would date the request at the last event it saw, which may be older than the
        // user's click in the launcher: the window manager could then refuse the focus.
        x11->requestActivation(*time);
    } else {
        window.activateWindow();
    }
    if (x11 && !tokens.startupId.empty()) {
        // Qt ends the feedback only as a window is first shown; this one already was.
        x11->sendStartupMessage(StartupNotification::removeMessage(tokens.startupId));
    }
    if (x11) {
        xcb_flush(x11->connection);
    }
}

void activateOnWayland(QWidget& window, const LaunchTokens& tokens) {
    // Launchers that predate the variable hand the Wayland token over as the startup id.
    const std::string& token =
        tokens.activationToken.empty() ? tokens.startupId : tokens.activationToken;
    if (!token.empty()) {
        qputenv(activationTokenVariable, QByteArray::fromStdString(token));
    }
    window.raise();
    // Qt's xdg-shell activates the window with the token it finds in the environment.
    window.activateWindow();
    // A program started later must not inherit a token meant for this raise.
    qunsetenv(activationTokenVariable);
}

} // namespace

WindowActivation WindowActivation::desktop() {
    return {[](QWidget& window, const LaunchTokens& tokens) {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            activateOnX11(window, tokens);
        } else if (onWayland()) {
            activateOnWayland(window, tokens);
        } else {
            window.raise();
            window.activateWindow();
        }
    }};
}

LaunchTokens launchTokensFromEnvironment() {
    return {qgetenv(startupIdVariable).toStdString(),
            qgetenv(activationTokenVariable).toStdString()};
}

void activateFirstShown(QWidget& window) {
    if (onWayland() && !qEnvironmentVariableIsEmpty(activationTokenVariable)) {
        window.activateWindow();
        qunsetenv(activationTokenVariable);
    }
}

} // namespace veltoria
