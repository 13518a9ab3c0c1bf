/*
 * Embeds an oscilloscope window in a panel element and passes the element's record, run-time
 * state, hotkeys and web requests on to it. The settings live in the window's lists and fields,
 * and this class keeps no copy of them. A hotkey or web request first moves a list to its new
 * entry and then calls the window's handler for that list, because the move alone does not apply
 * the setting. LoadState moves the lists without those handlers and applies the two ranges itself.
 */
#include "panel/instruments/FP_Scope.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "engine/TermTable.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/instruments/Oscillograph.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The position in this table is the ActionIndex that HotkeyPressed and HotkeyReleased switch on:
// "= A+" is 1 and "= PRT" is 10. Moving an entry changes what existing hotkeys do.
const char* const HotkeyActionNames[] = {" ---",  "= A+",  "= A-",  "= B+",  "= B-", "= T+",
                                         "= T-",  "= TGS", "= TGD", "= TRG", "= PRT"};
// Must name the same keys as SaveState writes. LoadState's check asks for each of them, so a name
// that is not written makes the check fail.
const char* const StateKeys[] = {"TimebaseIndex", "TriggerSignal", "TriggerPositiv", "RangeAIndex",
                                 "RangeBIndex",   "ToolsVisible",  "Triggervoltage"};

} // namespace

TFP_Scope::TFP_Scope()
{
    SetHint(ByLanguage<AnsiString>("2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"));
    Window = new TOscillograph(this);
    Window->PB_Display->OnDoubleClick = [this] {
        if (userEdit || RuntimeAdjustable)
            EditProperties();
    };
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    Dock(Window);
}

TFP_Scope::~TFP_Scope() = default;

// ---- The record

void TFP_Scope::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // The record holds the size without the frame. With a frame of 2, a width of 200 is stored as
    // 196, and ReadData adds the 4 again.
    const Integer f = FrameWidth();
    WriteRawWord(writer, width() - 2 * f);
    WriteRawWord(writer, height() - 2 * f);
}

void TFP_Scope::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    // The frame is asked for after the base part has been read, so the stored inner size is
    // widened by the frame now in force.
    const Integer f = FrameWidth();
    SetBounds(x(), y(), w + 2 * f, h + 2 * f);
}

// ---- Settings

Integer TFP_Scope::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet();
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption(Translate("Farbe"));
    // The row edits this copy, as the window takes a new style through SetFarbStil.
    Integer style = Window->FarbStil;
    props.AddCombo(Translate("Anzeige"), style, {Translate("Blau"), Translate("Gr\xFCn"), Translate("Gelb")}, 80);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.MaxLength = 200});
    // Runs whatever the dialog returns. The list position is limited to the known styles before
    // the cast to the enum.
    Window->SetFarbStil(static_cast<TFarbStil>(std::clamp<Integer>(style, fsBlue, fsYellow)));
    return result;
}

// ---- Run-time state

void TFP_Scope::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const AnsiString section = StateSection(prefix);
    file.WriteInteger(section, "TimebaseIndex", Window->CB_TimeBase->currentIndex());
    file.WriteInteger(section, "TriggerSignal", Window->TriggerIndex);
    file.WriteBool(section, "TriggerPositiv", Window->TriggerPositiv);
    // The ranges are stored as list positions, not as volts, so the order of the list entries is
    // part of the saved state.
    file.WriteInteger(section, "RangeAIndex", Window->RangeACombo->currentIndex());
    file.WriteInteger(section, "RangeBIndex", Window->RangeBCombo->currentIndex());
    file.WriteBool(section, "ToolsVisible", Window->ToolsVisible);
    file.WriteFloat(section, "Triggervoltage", Window->Threshold);
}

bool TFP_Scope::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // The check changes nothing in the window and wants all the keys. The load below is more
    // lenient: a missing key leaves its setting as it is, and the result is true.
    if (checkOnly)
        return std::all_of(std::begin(StateKeys), std::end(StateKeys),
                           [&](const char* key) { return file.ValueExists(section, key); });
    TOscillograph& w = *Window;
    // Set without the list's handler: a running sweep goes on.
    w.CB_TimeBase->setCurrentIndex(file.ReadInteger(section, "TimebaseIndex", w.CB_TimeBase->currentIndex()));
    w.SetTriggerIndex(file.ReadInteger(section, "TriggerSignal", w.TriggerIndex));
    w.SetTriggerPositiv(file.ReadBool(section, "TriggerPositiv", w.TriggerPositiv));
    w.RangeACombo->setCurrentIndex(file.ReadInteger(section, "RangeAIndex", w.RangeACombo->currentIndex()));
    w.RangeBCombo->setCurrentIndex(file.ReadInteger(section, "RangeBIndex", w.RangeBCombo->currentIndex()));
    w.SetToolsVisible(file.ReadBool(section, "ToolsVisible", w.ToolsVisible));
    w.Threshold = file.ReadFloat(section, "Triggervoltage", w.Threshold);
    // Moving the lists above did not apply the ranges, so the volts are worked out from the new
    // positions and set here.
    w.SetRangeA(TOscillograph::RangeIndexToVolts(w.RangeACombo->currentIndex()));
    w.SetRangeB(TOscillograph::RangeIndexToVolts(w.RangeBCombo->currentIndex()));
    return true;
}

void TFP_Scope::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    for (const char* key : StateKeys)
        keys.Add(StateSection(prefix), {key});
}

// ---- Hotkeys

void TFP_Scope::HotkeyPressed(THotkey* hotkey)
{
    TOscillograph& w = *Window;
    // Plus steps one entry up the list (-1) and minus one entry down. The handler is called even
    // when the list could not step any further.
    switch (hotkey->ActionIndex) {
    case 1: StepList(*w.RangeACombo, -1); w.RangeAComboChange(); break;
    case 2: StepList(*w.RangeACombo, +1); w.RangeAComboChange(); break;
    case 3: StepList(*w.RangeBCombo, -1); w.RangeBComboChange(); break;
    case 4: StepList(*w.RangeBCombo, +1); w.RangeBComboChange(); break;
    case 5: StepList(*w.CB_TimeBase, -1); w.CB_TimeBaseChange(); break;
    case 6: StepList(*w.CB_TimeBase, +1); w.CB_TimeBaseChange(); break;
    case 7:
        // Only this list goes round: when no step down is possible, the first entry is taken. With
        // three entries, position 2 is followed by 0.
        if (!StepList(*w.TriggerCombo, +1))
            w.TriggerCombo->setCurrentIndex(0);
        w.TriggerComboChange();
        break;
    case 8: w.TriggerBtnClick(); break;
    case 9: w.SB_StartClick(); break;
    default: break;
    }
}

void TFP_Scope::HotkeyReleased(THotkey* hotkey)
{
    // Printing starts when the key comes up. HotkeyPressed lets action 10 fall through to its
    // default, so one keystroke prints once.
    if (hotkey->ActionIndex == 10)
        Window->PrintNow();
}

// ---- Web page

void TFP_Scope::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TFP_Scope::WriteHtmlControls(THtmlLines& lines)
{
    TOscillograph& w = *Window;
    WriteInstrumentImageMap(*this, lines, w.TriggerIndex == 1 ? w.SB_Start : nullptr,
                            w.ToolsVisible ? w.TriggerBtn : nullptr, *w.ToolBtn);
}

void TFP_Scope::WriteHtmlDetails(THtmlLines& lines)
{
    // Without run-time adjustment the page gets the plain output and no form.
    if (!RuntimeAdjustable) {
        WriteHtml(lines);
        return;
    }
    TOscillograph& w = *Window;
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back("<form action=\"/Submit\">");
    // The letters T, I, A and B given to the lists here must match the table in WebSetValue, which
    // finds the list by the first character.
    HtmlSelectFromCombo(lines, *w.TriggerCombo, 'T');
    // The input field is one and a half times as wide as the trigger list. Halves round to the
    // even number: 83 gives 124.5 and so 124.
    const auto width = static_cast<long long>(std::nearbyint(w.TriggerCombo->width() * 1.5));
    // Appended piece by piece: gcc 12 at -O3 takes the chain of + for a copy
    // beyond the first piece (a false -Warray-bounds).
    AnsiString threshold = "<input style=\"width:";
    threshold += std::to_string(width);
    // The threshold is sent as a bare number without a leading letter, which is how WebSetValue
    // tells it from a list entry.
    threshold += "px;\" name=\"" + WebFieldName() + "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"";
    threshold += FloatToText(w.Threshold) + "\"> " + QStringToAnsi(w.SchwelleBtn->toolTip()) + "</BR>";
    lines.push_back(threshold);
    HtmlSelectFromCombo(lines, *w.CB_TimeBase, 'I');
    lines.push_back("<HR>");
    HtmlSelectFromCombo(lines, *w.RangeACombo, 'A');
    HtmlSelectFromCombo(lines, *w.RangeBCombo, 'B');
    lines.push_back("<HR>");
    lines.push_back("</BR>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    lines.push_back(WebActionKeyField() + "</form>");
}

void TFP_Scope::WebAction(Byte code)
{
    // Codes other than these three are left to the base class.
    switch (code) {
    case 4: Window->TriggerBtnClick(); break;
    case 6: Window->SB_StartClick(); break;
    case 16: Window->ToolBtnClick(); break;
    default: TFP_Element::WebAction(code); break;
    }
}

void TFP_Scope::WebSetValue(const AnsiString& value)
{
    TOscillograph& w = *Window;
    // Ties a letter to its list and to the window method that applies a change of that list.
    struct TList {
        char Letter;
        QComboBox* List;
        void (TOscillograph::*Handler)();
    };
    const TList lists[] = {{'A', w.RangeACombo, &TOscillograph::RangeAComboChange},
                           {'B', w.RangeBCombo, &TOscillograph::RangeBComboChange},
                           {'I', w.CB_TimeBase, &TOscillograph::CB_TimeBaseChange},
                           {'T', w.TriggerCombo, &TOscillograph::TriggerComboChange}};
    // An empty value matches no row, so value[0] is not read and the text goes on to the threshold
    // branch.
    const auto list = std::find_if(std::begin(lists), std::end(lists),
                                   [&](const TList& l) { return !value.empty() && value[0] == l.Letter; });
    if (list != std::end(lists)) {
        // Without a matching entry, neither the list nor its handler is touched.
        if (const auto index = WebListEntry(value, *list->List)) {
            list->List->setCurrentIndex(*index);
            (w.*list->Handler)();
        }
    } else {
        // The check comes after the cast to double, so it judges the very value that would be
        // stored.
        const double threshold = static_cast<double>(TextToFloat(value));
        if (std::isfinite(threshold))
            w.Threshold = threshold;
    }
    update();
}
