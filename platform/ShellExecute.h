// Handing a file, a folder, a web address or a program to the desktop with a
// verb, as the system's shell does it. A replaceable launcher takes every
// request (tests record them); the desktop's own runs programs directly and
// opens everything else with the desktop's opener (xdg-open).
#pragma once

#include "platform/SysTypes.h"

#include <functional>

// Show commands of a started program's window (Windows numbers).
inline constexpr Integer SW_HIDE = 0;
inline constexpr Integer SW_SHOWNORMAL = 1;
inline constexpr Integer SW_SHOWMINIMIZED = 2;
inline constexpr Integer SW_SHOWMAXIMIZED = 3;
inline constexpr Integer SW_MAXIMIZE = 3;
inline constexpr Integer SW_SHOW = 5;
inline constexpr Integer SW_MINIMIZE = 6;
inline constexpr Integer SW_SHOWMINNOACTIVE = 7;
inline constexpr Integer SW_FORCEMINIMIZE = 11;

struct TShellRequest {
    AnsiString Verb;         // "open", "print", "explore" or another; empty: the default action
    AnsiString File;
    AnsiString Parameters;   // for a program: its arguments, split as a shell would
    AnsiString Directory;    // the program's working folder; empty: the current one
    Integer ShowCommand = SW_SHOW;
};

using TShellLauncher = std::function<bool(const TShellRequest&)>;

// Replaces the desktop's launcher while set (tests); an empty one restores it.
void SetShellLauncher(TShellLauncher launcher);
// Fire and forget: true when the request was handed on. Main thread only.
bool ShellExecute(const TShellRequest& request);

// The desktop's launcher: an executable file is started directly with the
// parameters in the folder; "print" hands a document to the print spooler
// (lp); "explore" opens the folder; every other verb opens the file with its
// associated program. A program started directly gets the show command on
// its first windows (platform/StartedWindows.h); what the desktop's opener
// starts is placed by the desktop.
bool DesktopShellExecute(const TShellRequest& request);
