#include "panel/framework/FrontplatteGlobals.h"

#include "engine/Globals.h"
#include "platform/Paths.h"

bool PanelRepaintPending = false;
std::function<void(const AnsiString&)> SettingsLoader;
bool KeepWindowGeometry = false;
AnsiString WebPanelPrefix;
Integer WebClientNumber = 0;
AnsiString WebBaseFolder;
AnsiString WebServerPath;
Integer WebRefreshSeconds = 5;
Integer WebLinkPort = 31234;
Integer WebReadTimeoutMs = 8000;
std::vector<THotkey*> HotkeyReceivers;

AnsiString DefaultWebServerPath()
{
    return ProgramFolder() + WebAddOnFolder + WebAddOnProgramName;
}

void ResetFrontplatteGlobals()
{
    PanelRepaintPending = false;
    SettingsLoader = nullptr;
    KeepWindowGeometry = false;
    WebPanelPrefix.clear();
    WebClientNumber = 0;
    WebBaseFolder.clear();
    WebServerPath.clear();
    WebRefreshSeconds = 5;
    WebLinkPort = 31234;
    WebReadTimeoutMs = 8000;
    HotkeyReceivers.clear();
}

static const bool FrontplatteGlobalsReset = AddGlobalsReset(ResetFrontplatteGlobals);
