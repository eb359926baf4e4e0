#include "app/platform/key_repeat.h"

#include "app/platform/held_keys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
// The keyboard extension's C header names a member "explicit", a keyword of C++.
#define explicit explicit_member
#include <xcb/xkb.h>
#undef explicit

namespace veltoria {

namespace {

// Whether the X server's keyboard holds `key` down now, by its X key code.
bool keyboardHolds(xcb_connection_t* connection, const HeldKeys::Key& key) {
    const std::uint32_t code = key.nativeScanCode;
    if (code == 0 || code > 255) {
        return false;
    }
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    return keymap != nullptr && (keymap->keys[code / 8] & (1U << (code % 8))) != 0;
}

} // namespace

bool repeatHeldKeysAsPressesAlone() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    // Qt's own X connection, on which Qt has already taken the keyboard extension into use.
    xcb_connection_t* connection = x11->connection();
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> reply(
        xcb_xkb_per_client_flags_reply(connection,
                                       xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD,
                                                                detectable, detectable, 0, 0, 0),
                                       nullptr),
        &std::free);
    if (reply == nullptr || (reply->value & detectable) == 0) {
        return false;
    }
    // Every repeat now comes as a press unmarked: marked here, once, for every window.
    new HeldKeys([connection](const HeldKeys::Key& key) { return keyboardHolds(connection, key); },
                 qApp);
    return true;
}

} // namespace veltoria
