// A started program's show command on the X11 desktop. A Linux program
// places its windows itself, so its top-level windows are looked for by
// their process (the _NET_WM_PID property the toolkits set) and the window
// manager is asked with the standard hints: hidden is withdrawn, minimised
// iconic, maximised both maximised states. Without an X display (Wayland)
// nothing happens.
#pragma once

#include "platform/SysTypes.h"

#include <cstdint>

// Watches from the main thread's event loop, for some seconds, for the first
// top-level windows of the process pid (or of a process it started) and
// gives them the show command; a show command that shows normally needs
// nothing. Main thread only.
void ShowStartedWindows(std::int64_t pid, Integer showCommand);
