// State the front-panel window owns and other parts read: the repaint after
// run mode, the loader of settings files for the settings list element, the
// geometry lock while that element loads, the web-server link's values stored
// in the window block, and the components that receive keys in run mode.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <vector>

class THotkey;

// Set whenever the window leaves run mode; the root container repaints on the
// next mouse release and clears it.
extern bool PanelRepaintPending;
// The window's settings-file loader (a full file name), installed at creation.
extern std::function<void(const AnsiString&)> SettingsLoader;
// While set, loading a settings file leaves the window's geometry alone.
extern bool KeepWindowGeometry;
// The prefix of web ids: the root container's name.
extern AnsiString WebPanelPrefix;
// The number the web-server add-on gave this program (in every page link).
extern Integer WebClientNumber;
// What this program's own action links and forms carry for the add-on to
// take the action (platform/WebLinkKey.h); markup a project put into a page
// never gets it. Empty while no link is proven.
extern AnsiString WebActionKey;
// The hidden field of the key, for the program's own forms.
AnsiString WebActionKeyField();
// The add-on's folder as it named it, ending with a separator; pictures and
// help copies are written below it.
extern AnsiString WebBaseFolder;
// The web-server add-on's executable or start file (a project stores it).
extern AnsiString WebServerPath;
// Where the add-on is installed: its folder and program below the program's
// folder, its settings file beside it. The program starts with it, and
// projects older than the stored path get it.
inline constexpr const char* WebAddOnFolder = "WebServer/";
inline constexpr const char* WebAddOnProgramName = "zentrika-webserver";
inline constexpr const char* WebAddOnSettingsName = "WebServer.ini";
AnsiString DefaultWebServerPath();
extern Integer WebRefreshSeconds;
// The number of the add-on's link, which names its socket and key in the
// runtime folder (tests choose a free one), and how long a read of its
// lines waits.
extern Integer WebLinkPort;
extern Integer WebReadTimeoutMs;
// The hotkeys of the hotkey receiver components, in the order they were added.
extern std::vector<THotkey*> HotkeyReceivers;

void ResetFrontplatteGlobals();
