#include "app/platform/key_repeat.h"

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
    return reply != nullptr && (reply->value & detectable) != 0;
}

} // namespace veltoria
