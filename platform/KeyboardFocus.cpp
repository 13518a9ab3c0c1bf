#include "platform/KeyboardFocus.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

bool HandKeysOver(const QWidget& from, const QWidget& to)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !from.windowHandle() || !to.windowHandle() || !to.isVisible())
        return false;
    // Only keys the program holds: another program's window keeps them.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!focus || focus->focus != xcb_window_t(from.winId()))
        return false;
    // The current time: the program's last event time may lie before the
    // window manager's last hand-over, and the server would ignore the move.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(to.winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
    return true;
}
