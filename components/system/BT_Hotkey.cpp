/*
 * Two components share a base that holds one key combination with its sheet and record. The
 * receiver does no work in the step: it puts its hotkey into a shared list, and the hotkey's
 * callbacks set the output directly. The sender works the other way, turning level changes at its
 * input into key calls on the panel window.
 */
#include "components/system/BT_Hotkey.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

const TComponentRow HotkeyRowTable[] = {
    {.Class = RowClass<TBTHotkey_Senden>("TBTHotkey_Senden"),
     .TypeName = {"Hotkey senden", "Send Hotkey", "Envoi\rtouche raccourci"},
     .Designator = "HKS",
     .HelpContext = 18868,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "|SND"},
     .Outputs = {.Count = 0}},
    {.Class = RowClass<TBTHotkey_Empfangen>("TBTHotkey_Empfangen"),
     .TypeName = {"Hotkey empfangen", "Receive Hotkey", "Réception\rtouche raccourci"_ansi},
     .Designator = "HKR",
     .HelpContext = 18865,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1}},
};

} // namespace

void THotkeyBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "Key", 40, CentreX() - 30, CentreY() - 34);
}

Integer THotkeyBT::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    sheet.Props().AddHotkey(Translate("Hotkey"), Hotkey, {});
    return sheet.Show();
}

void THotkeyBT::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    Hotkey.WriteData(writer);
}

void THotkeyBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    // Follows the order of WriteData, the base record first; another order would misread the
    // stream.
    Hotkey.ReadData(reader);
}

// ---- Receiver

TBTHotkey_Empfangen::TBTHotkey_Empfangen(const TComponentRow& row) : THotkeyBT(row)
{
    // The callbacks keep this and the list keeps the member's address, so the component must stay
    // where it was built while it is registered.
    Hotkey.OnPress = [this](THotkey*) { SetOutputLogic(0, true); };
    Hotkey.OnRelease = [this](THotkey*) { SetOutputLogic(0, false); };
    HotkeyReceivers.push_back(&Hotkey);
}

TBTHotkey_Empfangen::~TBTHotkey_Empfangen()
{
    // Runs before the base class destroys Hotkey, so the list never keeps a pointer to a dead
    // member.
    std::erase(HotkeyReceivers, &Hotkey);
}

void TBTHotkey_Empfangen::OutputsCreated()
{
    NamePins(Outputs, {""});
}

// ---- Sender

TBTHotkey_Senden::TBTHotkey_Senden(const TComponentRow& row) : THotkeyBT(row) {}

// A falling edge presses the key, a rising one releases it; the window takes
// it as a typed key (Escape, F9, function keys, element hotkeys, receivers).
void TBTHotkey_Senden::Calculate()
{
    const bool level = InputLogic(0);
    if (level == LastLevel)
        return;
    // Stored before the window is looked up, so a change without a window is used up. From the
    // initial false, levels 0, 1, 1, 0 give nothing, key up, nothing, key down.
    LastLevel = level;
    auto* panel = dynamic_cast<IPanelOperation*>(PanelWindow);
    if (!panel)
        return;
    if (level)
        panel->FormKeyUp(Hotkey.Key, Hotkey.Shift);
    else
        panel->FormKeyDown(Hotkey.Key, Hotkey.Shift);
}

TRowList HotkeyRows()
{
    return RowList(HotkeyRowTable);
}
