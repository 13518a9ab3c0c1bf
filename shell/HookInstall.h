// The shell's side of the hooks the lower layers call up through.
#pragma once

class TForm1;
class TMainMenu;

// Installs every hook of engine/ShellHooks.h that the shell serves, in one
// place, and the hardware dialog of the window's commands; the main window
// calls it at start-up.
void InstallShellHooks(TForm1& form, TMainMenu& menu);
// Clears the hooks that reach this main window, which it calls as it goes:
// a board or library freed after it must find them unset, not call into it.
void RemoveShellHooks(const TForm1& form);
// The part of them that needs no main window: devices in hardware components
// (also for the library-file generator, which places device classes).
void InstallHardwareHooks();
