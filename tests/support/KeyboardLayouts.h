// Keys pressed by their place on a real X server under each keyboard layout a
// user may have. A test calls RunUnderEveryLayout first: under another
// platform it starts an X server of its own (Xvfb) with a window manager and
// runs itself there once per layout, the layout set before the run starts
// (as a user's session has it); under xcb it returns the layout of this run.
// PressKeys presses keys by their X key codes through the XTEST extension, as
// a keyboard does.
#pragma once

#include "support/ChildProcess.h"
#include "support/RealXServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The layouts of the keyboards the program meets: Latin ones with letters
// in other places, and ones without Latin letters, also as the third group
// of three (the run switches to its last group with Caps Lock, as a user
// whose session has "grp:caps_toggle" does).
inline const char* const KeyboardLayouts[] = {"us", "de", "fr", "tr", "ru", "gr", "il", "ara", "us,ru,gr"};

// X key codes of the places (the key of the US layout's letter).
namespace XKey {
constexpr xcb_keycode_t Control = 37, Alt = 64, Escape = 9, CapsLock = 66;
constexpr xcb_keycode_t Q = 24, W = 25, E = 26, I = 31, A = 38, S = 39, D = 40, L = 46, Z = 52, Y = 29, M = 58;
} // namespace XKey

// Shows the window and waits until it has the keyboard: the X server's input
// focus is on it (a key pressed now goes to it) and the toolkit knows it is
// active. A window the toolkit calls active may not have the server's focus
// yet (the window manager, busy on a loaded machine, gives it later): a key
// pressed then goes elsewhere and never comes.
inline bool ShowWithKeyboard(QWidget& window)
{
    window.show();
    window.activateWindow();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.window()->winId());
    return QTest::qWaitFor(
        [&] {
            xcb_get_input_focus_reply_t* focus =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            const bool ours = focus && focus->focus == id;
            std::free(focus);
            return ours && window.isActiveWindow();
        },
        RealXServerBound);
}

// Presses the keys in order and releases them in the reverse order, on the
// X server of this run.
inline void PressKeys(const std::vector<xcb_keycode_t>& keys)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    for (const xcb_keycode_t key : keys)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// nullopt: this run was the parent, which ran the layouts and reported.
inline std::optional<std::string> RunUnderEveryLayout()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const char* layout = std::getenv("ZK_KEYBOARD_LAYOUT");
        const std::string name = layout ? layout : "us";
        for (const char c : name)
            if (c == ',')
                PressKeys({XKey::CapsLock});
        return name;
    }
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty() ||
        QStandardPaths::findExecutable("setxkbmap").isEmpty()) {
        ADD_FAILURE() << "keys by layout need Xvfb, openbox and setxkbmap (scripts/install-deps)";
        return std::nullopt;
    }
    const TRealXServer server;
    if (server.Display().empty())
        return std::nullopt;
    for (const char* layout : KeyboardLayouts) {
        SCOPED_TRACE(layout);
        TChildProcess set("env", {"DISPLAY=" + server.Display(), "setxkbmap", "-layout", layout, "-option",
                                  "grp:caps_toggle"});
        EXPECT_EQ(set.ExitCode(), 0) << "setxkbmap -layout " << layout;
        server.RunTestHere({std::string("ZK_KEYBOARD_LAYOUT=") + layout});
    }
    return std::nullopt;
}

