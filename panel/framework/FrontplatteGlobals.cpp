/*
 * Holds the state shared by the panel window and its web link, and passes AddGlobalsReset a
 * function that restores the starting values.
 */
#include "panel/framework/FrontplatteGlobals.h"

#include "engine/Globals.h"
#include "platform/Paths.h"

bool PanelRepaintPending = false;
std::function<void(const AnsiString&)> SettingsLoader;
bool KeepWindowGeometry = false;
AnsiString WebPanelPrefix;
Integer WebClientNumber = 0;
AnsiString WebActionKey;
AnsiString WebBaseFolder;
AnsiString WebServerPath;
Integer WebRefreshSeconds = 5;
Integer WebLinkPort = 31234;
Integer WebReadTimeoutMs = 8000;
std::vector<THotkey*> HotkeyReceivers;

AnsiString WebActionKeyField()
{
    // The key is hexadecimal: nothing to escape. Without a link there is
    // none, and the form is as it always was.
    if (WebActionKey.empty())
        return {};
    return "<input type=\"hidden\" name=\"Key\" value=\"" + WebActionKey + "\">";
}

AnsiString DefaultWebServerPath()
{
    // Adds no separator, so ProgramFolder() has to end with one.
    return ProgramFolder() + WebAddOnFolder + WebAddOnProgramName;
}

// Repeats the initial values above; a default changed there must change here too.
void ResetFrontplatteGlobals()
{
    PanelRepaintPending = false;
    SettingsLoader = nullptr;
    KeepWindowGeometry = false;
    WebPanelPrefix.clear();
    WebClientNumber = 0;
    WebActionKey.clear();
    WebBaseFolder.clear();
    // With an empty path, StartWebAddOn falls back to the installed add-on.
    WebServerPath.clear();
    WebRefreshSeconds = 5;
    WebLinkPort = 31234;
    WebReadTimeoutMs = 8000;
    // Drops only the pointers; the hotkeys are not deleted.
    HotkeyReceivers.clear();
}

// The variable exists so that its initializer makes the call.
static const bool FrontplatteGlobalsReset = AddGlobalsReset(ResetFrontplatteGlobals);
