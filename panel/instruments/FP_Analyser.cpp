/*
 * Puts an analyser window on the panel and connects it to the panel's services: the stored record,
 * settings dialog, run-time state, hotkeys and web page. The methods keep little of their own;
 * they read and set TMyAnalyser through Window, which the constructor creates first. Trigger,
 * clock mode and start can be reached by hotkey and by web page, and both end in the same Window
 * methods. SaveState, LoadState and DeclareStateKeys share one set of key names and must be
 * changed together.
 */
#include "panel/instruments/FP_Analyser.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "engine/TermTable.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/WebThread.h"
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The position is the action number: HotkeyPressed handles 1 to 8 and HotkeyReleased 9, so a name
// inserted in the middle would shift the ones behind it.
const char* const HotkeyActionNames[] = {" ---",  "= T+",  "= T-",  "= SYS", "= TME",
                                         "= EXT", "= TGD", "= TGS", "= TRG", "= PRT"};
// Indexed by clock mode, 0 to 2.
const char* const ClockKeys[] = {"SysClock", "TimeClock", "ExtClock"};

// "ChName" and 3 give "ChName3".
AnsiString Numbered(const char* key, Integer i)
{
    return key + std::to_string(i);
}

} // namespace

TFP_Analyser::TFP_Analyser()
{
    // Created before the background is set, because SetHintergrundFarbe colours the window's
    // display.
    Window = new TMyAnalyser(this);
    Window->OnDisplayDoubleClick = [this] {
        if (userEdit || RuntimeAdjustable)
            EditProperties();
    };
    SetHintergrundFarbe(0x000000);
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    Dock(Window);
}

TFP_Analyser::~TFP_Analyser() = default;

void TFP_Analyser::SetHintergrundFarbe(TColor color)
{
    if (Window) {
        QPalette colours = Window->P_Display->palette();
        colours.setColor(QPalette::Window, ColorToQColor(color));
        Window->P_Display->setPalette(colours);
    }
    TFP_Element::SetHintergrundFarbe(color);
}

// ---- The record

void TFP_Analyser::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // The size is stored without the frame: 412 wide with a frame of 6 is written as 400. ReadData
    // adds the frame in force on loading.
    const Integer f = FrameWidth();
    WriteRawWord(writer, width() - 2 * f);
    WriteRawWord(writer, height() - 2 * f);
}

void TFP_Analyser::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // Records older than fvPages hold no size here and get 400 by 300 inside the frame. For later
    // ones the reads must keep the order of WriteData: base class, width, height.
    Integer w = 400, h = 300;
    if (version >= fvPages) {
        w = ReadRawExtent(reader);
        h = ReadRawExtent(reader);
    }
    const Integer f = FrameWidth();
    SetBounds(x(), y(), w + 2 * f, h + 2 * f);
}

// ---- Settings

Integer TFP_Analyser::EditProperties()
{
    TMyAnalyser& w = *Window;
    TDefault_Dlg& dlg = SettingsSheet();
    TPropScrollbox& props = *dlg.Props;
    // The rows edit these local copies; the window takes them over only after mrOk, so any other
    // result leaves channels and background as they were.
    std::array<AnsiString, TMyAnalyser::ChannelCount> names;
    std::array<TColor, TMyAnalyser::ChannelCount> colours{};
    props.AddCaption(Translate("Name"));
    for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
        names[std::size_t(i)] = w.ChannelName(i);
        // The component's record keeps each name in a field of 30 bytes.
        props.AddEdit(Translate("Kanal") + " " + std::to_string(i), names[std::size_t(i)],
                      TBT_Analyser::NameBlockSize - 1, 120);
    }
    props.AddCaption(Translate("Farbe"));
    for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
        colours[std::size_t(i)] = w.Strips[std::size_t(i)]->Colour;
        props.AddColor(Translate("Kanal") + " " + std::to_string(i), colours[std::size_t(i)]);
    }
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.MaxLength = 200});
    if (result == mrOk) {
        for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
            w.SetChannelName(i, names[std::size_t(i)]);
            w.SetChannelColour(i, colours[std::size_t(i)]);
        }
        SetHintergrundFarbe(background);
    }
    return result;
}

// ---- Run-time state

void TFP_Analyser::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const TMyAnalyser& w = *Window;
    const AnsiString section = StateSection(prefix);
    file.WriteBool(section, "TriggerPositiv", w.TriggerPositiv);
    file.WriteBool(section, "ToolsVisible", w.ToolsVisible);
    file.WriteInteger(section, "TriggerSignal", w.TriggerIndex);
    // The mode is stored as three flags: mode 1 writes SysClock false, TimeClock true and ExtClock
    // false.
    for (Integer mode = 0; mode < 3; ++mode)
        file.WriteBool(section, ClockKeys[mode], w.ClockMode() == mode);
    file.WriteInteger(section, "SysClockIndex", w.CB_Systemtakt->currentIndex());
    file.WriteInteger(section, "TimeClockIndex", w.CB_TimeBase->currentIndex());
    for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
        file.WriteString(section, Numbered("ChName", i), w.ChannelName(i));
        file.WriteInteger(section, Numbered("ChColour", i), static_cast<Integer>(w.Strips[std::size_t(i)]->Colour));
    }
}

bool TFP_Analyser::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    TMyAnalyser& w = *Window;
    const AnsiString section = StateSection(prefix);
    // A check only asks whether the section holds every key SaveState writes; it changes nothing
    // in the window.
    if (checkOnly) {
        std::vector<AnsiString> keys = {"TriggerPositiv", "ToolsVisible", "TriggerSignal", "SysClock",
                                        "TimeClock",      "ExtClock",     "SysClockIndex", "TimeClockIndex"};
        for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
            keys.push_back(Numbered("ChName", i));
            keys.push_back(Numbered("ChColour", i));
        }
        return std::all_of(keys.begin(), keys.end(), [&](const AnsiString& key) { return file.ValueExists(section, key); });
    }
    // From here on a missing key falls back to the present value.
    w.SetTriggerPositiv(file.ReadBool(section, "TriggerPositiv", w.TriggerPositiv));
    w.SetToolsVisible(file.ReadBool(section, "ToolsVisible", w.ToolsVisible));
    w.SetTriggerIndex(file.ReadInteger(section, "TriggerSignal", w.TriggerIndex));
    // Checked one after the other, as the buttons are: the last one checked wins.
    const Integer mode = w.ClockMode();
    // With SysClock and ExtClock both true the result is 2; with all three false it stays -1, and
    // SetClockMode gets that.
    Integer chosen = -1;
    for (Integer m = 0; m < 3; ++m)
        if (file.ReadBool(section, ClockKeys[m], mode == m))
            chosen = m;
    w.SetClockMode(chosen);
    w.CB_Systemtakt->setCurrentIndex(file.ReadInteger(section, "SysClockIndex", w.CB_Systemtakt->currentIndex()));
    w.CB_TimeBase->setCurrentIndex(file.ReadInteger(section, "TimeClockIndex", w.CB_TimeBase->currentIndex()));
    for (Integer i = 0; i < TMyAnalyser::ChannelCount; ++i) {
        w.SetChannelName(i, file.ReadString(section, Numbered("ChName", i), w.ChannelName(i)));
        w.SetChannelColour(i, static_cast<TColor>(file.ReadInteger(
                                  section, Numbered("ChColour", i), static_cast<Integer>(w.Strips[std::size_t(i)]->Colour))));
    }
    w.FillTriggerList();
    return true;
}

void TFP_Analyser::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    const AnsiString section = StateSection(prefix);
    keys.Add(section, {"TriggerPositiv", "ToolsVisible", "TriggerSignal", "SysClockIndex", "TimeClockIndex"});
    for (const char* key : ClockKeys)
        keys.Add(section, {key});
    keys.AddFamily(section, "ChName", 0, TMyAnalyser::ChannelCount - 1);
    keys.AddFamily(section, "ChColour", 0, TMyAnalyser::ChannelCount - 1);
}

// ---- Hotkeys

void TFP_Analyser::HotkeyPressed(THotkey* hotkey)
{
    TMyAnalyser& w = *Window;
    // The list that belongs to the chosen clock source; with neither button checked it is null,
    // and actions 1 and 2 do nothing.
    QComboBox* clock = w.RB_System->isChecked() ? w.CB_Systemtakt : w.RB_Time->isChecked() ? w.CB_TimeBase : nullptr;
    switch (hotkey->ActionIndex) {
    case 1:
        if (clock)
            StepList(*clock, +1);
        break;
    case 2:
        if (clock)
            StepList(*clock, -1);
        break;
    // Actions 3, 4 and 5 become clock modes 0, 1 and 2.
    case 3:
    case 4:
    case 5: w.SetClockMode(hotkey->ActionIndex - 3); break;
    case 6: w.TriggerBtnClick(); break;
    case 7:
        // Where StepList reports no step, the list starts again at its first entry, so repeated
        // presses go round. Actions 1 and 2 have no such return.
        if (!StepList(*w.TriggerCombo, +1))
            w.TriggerCombo->setCurrentIndex(0);
        w.TriggerComboChange();
        break;
    case 8: w.SB_StartClick(); break;
    default: break;
    }
}

// Printing waits for the key's release; HotkeyPressed ignores action 9.
void TFP_Analyser::HotkeyReleased(THotkey* hotkey)
{
    if (hotkey->ActionIndex == 9)
        Window->PrintNow();
}

// ---- Web page

void TFP_Analyser::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TFP_Analyser::WriteHtmlControls(THtmlLines& lines)
{
    TMyAnalyser& w = *Window;
    // Start is offered only with trigger index 0 and the trigger button only while the tools are
    // visible; the tool button goes in regardless.
    WriteInstrumentImageMap(*this, lines, w.TriggerIndex == 0 ? w.SB_Start : nullptr,
                            w.ToolsVisible ? w.TriggerBtn : nullptr, *w.ToolBtn);
}

void TFP_Analyser::WriteHtmlDetails(THtmlLines& lines)
{
    // Without run-time adjustment the page gets no form, just the normal output.
    if (!RuntimeAdjustable) {
        WriteHtml(lines);
        return;
    }
    TMyAnalyser& w = *Window;
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back("<form action=\"/Submit\">");
    HtmlSelectFromCombo(lines, *w.TriggerCombo, 'T');
    // A combo 85 pixels wide gives 127.5, rounded to 128.
    const auto width = static_cast<long long>(std::nearbyint(w.TriggerCombo->width() * 1.5));
    lines.push_back("<select style=\"width:" + std::to_string(width) + "px;\" name=\"" + WebFieldName() + "\">");
    const char* const modes[] = {"Sys", "Time", "Ext"};
    for (Integer m = 0; m < 3; ++m)
        lines.push_back("<option VALUE=\"K" + std::to_string(m) + "\"" + (w.ClockMode() == m ? "selected" : "") +
                        ">" + modes[m]);
    lines.push_back("</select> Clock mode</BR>");
    HtmlSelectFromCombo(lines, *w.CB_Systemtakt, 'S');
    HtmlSelectFromCombo(lines, *w.CB_TimeBase, 'I');
    lines.push_back("<HR>");
    lines.push_back("</BR>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    lines.push_back(WebActionKeyField() + "</form>");
}

// These codes are not the hotkey numbers: 4 does what action 6 does, and 6 what action 8 does.
void TFP_Analyser::WebAction(Byte code)
{
    switch (code) {
    case 4: Window->TriggerBtnClick(); break;
    case 6: Window->SB_StartClick(); break;
    case 16: Window->ToolBtnClick(); break;
    default: TFP_Element::WebAction(code); break;
    }
}

void TFP_Analyser::WebSetValue(const AnsiString& value)
{
    TMyAnalyser& w = *Window;
    // An empty value gives a letter that matches nothing, so only the repaint at the end remains.
    const char letter = value.empty() ? '\0' : value[0];
    QComboBox* list = letter == 'I' ? w.CB_TimeBase : letter == 'S' ? w.CB_Systemtakt : letter == 'T' ? w.TriggerCombo
                                                                                                     : nullptr;
    if (list) {
        // A value that names no entry leaves the list as it is.
        if (const auto index = WebListEntry(value, *list)) {
            list->setCurrentIndex(*index);
            if (letter == 'T')
                w.TriggerComboChange();
        }
    } else if (letter == 'K') {
        // K2 sets mode 2; a K without a readable number sets mode 0.
        const std::optional<Integer> mode = WebNumber(value.substr(1));
        w.SetClockMode(mode ? *mode : 0);
    }
    update();
}
