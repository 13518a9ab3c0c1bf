// The keyboard handed from one of the program's windows to another by the
// program itself, where the window system lets it (X11: a client that holds
// the keyboard may move it between its own windows). A window that goes
// away with the keys leaves them to the window manager, which passes them on
// through a window of its own when it gets round to it: keys typed
// meanwhile reach no window of the program.
#pragma once

class QWidget;

// Moves the keyboard from the top-level window `from` to the top-level
// window `to` at once if `from` has it; returns whether it did. Without X11
// (Wayland, offscreen) nothing happens. Main thread only.
bool HandKeysOver(const QWidget& from, const QWidget& to);
