/*
 * Holds the process-wide state and gives it its start values in a single function, ResetGlobals,
 * which runs once during static initialisation and again whenever it is called. Other layers
 * register reset functions of their own, which run after the values here are set.
 */
#include "engine/Globals.h"

#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "engine/ShellHooks.h"
#include "platform/FileHeader.h"

#include <vector>

bool SimulationRunning;
bool RunOnlyMode;
bool ProjectModified;
bool SimSpeedFast;
bool ColourDrawing;
bool LibraryLoading;
bool SaveCompiled;
bool ShowComponentHints;
bool RubberBandsActive;
AnsiString ProjectFolder;
AnsiString CurrentProjectFile;
double PerfFrequency;
double MeasuredStepRate;
Byte LoadedFileVersion;
TShellHooks ShellHooks;

namespace {

// A static inside a function is built on first use, so another file's static initialiser can
// register a reset even if it runs before this file's own.
std::vector<void (*)()>& LayerResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

bool AddGlobalsReset(void (*reset)())
{
    LayerResets().push_back(reset);
    return true;
}
IFrontplatte* PanelWindow = nullptr;

void ResetGlobals()
{
    SimulationRunning = false;
    RunOnlyMode = false;
    ProjectModified = false;
    SimSpeedFast = true;
    ColourDrawing = true;
    LibraryLoading = false;
    SaveCompiled = false;
    ShowComponentHints = true;
    RubberBandsActive = false;
    ProjectFolder.clear();
    CurrentProjectFile.clear();
    PerfFrequency = 1e9;
    MeasuredStepRate = 0.0;
    LoadedFileVersion = FileVersion;
    LanguageIndex = 0;
    ShellHooks = {};
    // Runs in order of registration. The call before main reaches just those resets registered by
    // then.
    for (const auto reset : LayerResets())
        reset();
}

// The start values are those of ResetGlobals, set once before main.
static const bool GlobalsInitialised = (ResetGlobals(), true);
