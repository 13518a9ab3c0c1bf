#include "shell/HookInstall.h"

#include "dialogs/DLG_Default.h"
#include "engine/Globals.h"
#include "engine/Platine.h"
#include "engine/ShellHooks.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DLG_Hardware.h"
#include "hardware/framework/DLG_Hersteller.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/IO_Interface.h"
#include "shell/MainForm.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"

void InstallHardwareHooks()
{
    ShellHooks.CreateHardwareByLegacyName = TBTHardware::CreateByLegacyName;
    ShellHooks.CreateHardwareHolding = TBTHardware::CreateHolding;
    // The maker's links of a device (the library's information mark, the
    // board's "Weitere Informationen..."); only the framework's devices have them.
    ShellHooks.ShowMakerLinks = [](IDevice& device) {
        if (auto* driver = dynamic_cast<TIOInterface*>(&device))
            ShowMakerLinks(*driver);
    };
}

namespace {
// The window the hooks below reach.
const TForm1* HookedForm = nullptr;
} // namespace

void InstallShellHooks(TForm1& form, TMainMenu& menu)
{
    HookedForm = &form;
    InstallHardwareHooks();
    // The progress window may come and go (the program makes one after the
    // main window): each call goes to the one that exists.
    ShellHooks.Progress.Start = [](const AnsiString& title, bool show) {
        if (ProgressWindow)
            ProgressWindow->Start(title, show);
    };
    ShellHooks.Progress.SetTitle = [](const AnsiString& title) {
        if (ProgressWindow)
            ProgressWindow->SetTitle(title);
    };
    ShellHooks.Progress.SetPosition = [](Integer percent) {
        if (ProgressWindow)
            ProgressWindow->SetPosition(percent);
    };
    ShellHooks.Progress.Close = [] {
        if (ProgressWindow)
            ProgressWindow->Close();
    };
    ShellHooks.Progress.Yield = [&form] { return form.YieldToWindows(); };
    ShellHooks.Progress.PutDown = [&menu](const std::function<void()>& step) { menu.Commands.PutDown(step); };
    // Macros and macro pins edit their names in the shared property sheet.
    ShellHooks.TextRowDialog = EditTextRow;
    ShellHooks.TextLabelDialog = EditTextLabel;
    // The settings dialog's pin button opens the devices' pins-and-ports form.
    InstallPinPortDialogLink();
    // A component's close request: the front panel's close ends the run; a
    // run-only copy has only its main window, whose close ends the program.
    ShellHooks.RequestStop = [&form] {
        if (RunOnlyMode)
            form.close();
        else
            form.StopRequest();
    };
    // The board stops the web link while it deletes (the link's pages read
    // the elements) and starts it again afterwards.
    ShellHooks.PanelWebLink.Stop = [&form] {
        if (form.Frontplatte)
            form.Frontplatte->StopWebLink();
    };
    ShellHooks.PanelWebLink.Start = [&form] {
        if (form.Frontplatte)
            form.Frontplatte->StartWebLink();
    };
    ShellHooks.TakeSnapshot = [&form] {
        if (form.CurrentBoard)
            form.CurrentBoard->TakeSnapshot();
    };
    menu.Commands.HardwareDialog = EditHardwareIni;
    menu.UpdateCommandStates();
}

void RemoveShellHooks(const TForm1& form)
{
    if (HookedForm != &form)
        return;
    HookedForm = nullptr;
    ShellHooks.Progress.Yield = nullptr;
    ShellHooks.Progress.PutDown = nullptr;
    ShellHooks.RequestStop = nullptr;
    ShellHooks.PanelWebLink.Stop = nullptr;
    ShellHooks.PanelWebLink.Start = nullptr;
    ShellHooks.TakeSnapshot = nullptr;
}
