/*
 * Keeps a panel text field's typed text apart from its accepted text, Value, and announces changes
 * through OnSetWert. Confirming, resetting, a hotkey or a web value all end in AcceptInput, which
 * copies the edit's text into Value before it fires. The default text and the two colours belong
 * to the stored record, while Value is saved separately as run-time state. WriteData and ReadData
 * must keep the same field order, because the fields are read back by position.
 */
#include "panel/elements/FP_String_Eingabe.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "ui/controls/UCLEdit.h"

#include <algorithm>

TFP_Str_Edit::TFP_Str_Edit()
{
    resize(160, 21);
    SetHint(ByLanguage<AnsiString>("Texteingabe", "Text input", "Entr\xE9" "e texte"));
    ExtraList = {" ---", "= CLR", "= RST"};
    SetEditText(Vorgabe);
    ApplyColours();
    Layout();
}

void TFP_Str_Edit::FireSetWert()
{
    if (OnSetWert)
        OnSetWert();
}

void TFP_Str_Edit::AcceptInput()
{
    // Value is set before the handler runs, so a handler that asks for AcceptedText gets the new
    // text.
    Value = EditText();
    FireSetWert();
    ApplyColours();
    update();
}

void TFP_Str_Edit::Take(const AnsiString& text)
{
    // OnSetWert fires twice on this path: first while Value still holds the earlier text, then
    // from AcceptInput with the new one. A handler has to bear both calls.
    SetEditText(text);
    FireSetWert();
    AcceptInput();
}

void TFP_Str_Edit::HotkeyPressed(THotkey* hotkey)
{
    // Value is changed before Take, so both announcements carry the new text. Any other action
    // takes the present Value again, which replaces typing that was not confirmed.
    switch (hotkey->ActionIndex) {
    case ToEmpty: Value.clear(); break;
    case ToDefault: Value = Vorgabe; break;
    default: break;
    }
    Take(Value);
}

// ---- Run-time state

void TFP_Str_Edit::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    file.WriteString(StateSection(prefix), "Value", Value);
}

bool TFP_Str_Edit::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    bool answer = true;
    if (checkOnly) {
        answer = file.ValueExists(section, "Value");
    } else {
        Value = file.ReadString(section, "Value", "");
        // The edit must show the loaded text before AcceptInput runs below, since that call reads
        // Value back from the edit.
        SetEditText(Value);
        FireSetWert();
    }
    AcceptInput();
    return answer;
}

void TFP_Str_Edit::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"Value"});
}

// ---- The record

void TFP_Str_Edit::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    writer.WriteString(Vorgabe);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawLong(writer, TextColor);
}

void TFP_Str_Edit::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadExtent(reader);
    const Integer h = ReadExtent(reader);
    SetBounds(x(), y(), w, h);
    Vorgabe = reader.ReadString();
    const TColor background = ReadRawLong(reader);
    const TColor text = ReadRawLong(reader);
    // A colour whose top bit is set is negative as an Integer and is ignored, so the element keeps
    // the colour it had.
    if (static_cast<Integer>(background) >= 0)
        HintergrundFarbe = background;
    if (static_cast<Integer>(text) >= 0)
        TextColor = text;
    // Only the edit shows the default here; Value stays as it is and nothing is announced until a
    // text is accepted.
    SetEditText(Vorgabe);
    ApplyColours();
    // Records older than fvWebPages get a bevel one narrower, never below zero: 2 becomes 1, and 0
    // stays 0.
    if (version < fvWebPages)
        BevelWidth = std::max(BevelWidth - 1, 0);
    Layout();
    update();
}

// ---- Settings

Integer TFP_Str_Edit::EditProperties()
{
    // The text input's component is one of the text components, above
    // this layer: its help page comes from the linked component alone.
    TDefault_Dlg& dlg = SettingsSheet(TRowList{});
    TPropScrollbox& props = *dlg.Props;
    props.AddColor(Translate("Farbe"), TextColor);
    // The dialog works on a copy, so that the chosen colour passes through SetHintergrundFarbe
    // afterwards.
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    props.AddEdit(Translate("Vorgabe"), Vorgabe, 0, 190);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    SetHintergrundFarbe(background);
    update();
    return result;
}
