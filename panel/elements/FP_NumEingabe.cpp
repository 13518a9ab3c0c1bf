/*
 * A field for entering one number, which becomes Value and is announced through OnSetWert.
 * AcceptInput parses the field and either refuses the text or takes it over; hotkeys, web values
 * and loaded state set Value and the text first and then pass through it too, so they announce
 * twice. Fresh marks a field that shows an accepted value, which the next key replaces.
 */
#include "panel/elements/FP_NumEingabe.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_NumEingabe.h"
#include "platform/AnsiText.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "platform/VirtualKeys.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <cmath>

TNumEingabe::TNumEingabe()
{
    resize(96, 21);
    Edit->SetText(AnsiToQString(ShownText(0)));
    ApplyColours();
    SetHint(ByLanguage<AnsiString>("Numerische Eingabe", "Numeric input", "Entr\xE9" "e num\xE9rique"));
    Fresh = true;
    ExtraList = {" ---", "= NUL", "= RST"};
    Layout();
}

TNumEingabe::~TNumEingabe() = default;

// Puts a blank before the number, 5 becoming " 5". The text is parsed again with that blank, so
// the parser has to accept it.
AnsiString TNumEingabe::ShownText(double value)
{
    AnsiString text = FloatToText(value);
    text.insert(text.begin(), ' ');
    return text;
}

// ---- Entry

void TNumEingabe::EditKeyDown(Word key)
{
    if (key == VK_RETURN) {
        TEntryField::EditKeyDown(key);
        return;
    }
    // The first key after an accepted value starts a new number.
    if (Fresh) {
        // Empties the field before the key's own character arrives, so typing 7 over " 12" gives
        // "7" and not " 127".
        Edit->SelectAll();
        Edit->ReplaceSelection(QString());
    }
    Fresh = false;
}

// Checks after narrowing to double, so a number too large for a double is refused like a text that
// is no number.
void TNumEingabe::AcceptInput()
{
    const AnsiString text = QStringToAnsi(Edit->GetText());
    const auto typed = static_cast<double>(TextToFloat(text));
    if (!std::isfinite(typed)) {
        // The value stays; nothing is announced.
        Fresh = false;
        RefuseInput(RefusedNumberText(text));
        return;
    }
    Value = typed;
    Edit->SetText(AnsiToQString(ShownText(Value)));
    // Value and the shown text are already new here, so a handler can read either.
    if (OnSetWert)
        OnSetWert(this);
    ApplyColours();
    Fresh = true;
    update();
}

// Sets a value from code rather than typing. One that is not finite leaves Value as it was, and
// the old value is then shown and announced.
void TNumEingabe::Take(long double value)
{
    // Announced as it comes, then once more as the acceptance reads it back
    // from its shown text.
    if (const auto v = static_cast<double>(value); std::isfinite(v))
        Value = v;
    Edit->SetText(AnsiToQString(ShownText(Value)));
    if (OnSetWert)
        OnSetWert(this);
    AcceptInput();
}

void TNumEingabe::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case ToZero: Take(0.0); break;
    case ToDefault: Take(DefaultValue); break;
    // Any other action takes the current value again, which announces it and discards typing not
    // yet confirmed.
    default: Take(Value); break;
    }
}

// ---- Run-time state

void TNumEingabe::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // The text as shown, also one not yet confirmed.
    file.WriteString(StateSection(prefix), "Value", QStringToAnsi(Edit->GetText()));
}

// A check answers whether the key exists and reads nothing from the file into the field; a load
// answers true even without the key, which then counts as "0".
bool TNumEingabe::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    bool answer = true;
    if (checkOnly) {
        answer = file.ValueExists(section, "Value");
    } else {
        Edit->SetText(AnsiToQString(" " + file.ReadString(section, "Value", "0")));
        // A stored text that is no number is no typing to correct: the
        // value stays and shows.
        if (const auto v = static_cast<double>(TextToFloat(QStringToAnsi(Edit->GetText()))); std::isfinite(v))
            Value = v;
        else
            Edit->SetText(AnsiToQString(ShownText(Value)));
        if (OnSetWert)
            OnSetWert(this);
    }
    // Also a check takes what the field holds.
    AcceptInput();
    return answer;
}

void TNumEingabe::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    // Has to name the same section and key that SaveState writes and LoadState reads.
    keys.Add(StateSection(prefix), {"Value"});
}

// ---- The record

void TNumEingabe::WriteData(TStream& stream, TWriter& writer)
{
    // Calls TFP_Element directly, as ReadData does; the two must stay a pair or the fields behind
    // would shift.
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    WriteRawDouble(writer, DefaultValue);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawLong(writer, TextColor);
}

void TNumEingabe::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadExtent(reader);
    const Integer h = ReadExtent(reader);
    const double preset = ReadRawDouble(reader);
    const TColor background = ReadRawLong(reader);
    const TColor text = ReadRawLong(reader);
    SetBounds(x(), y(), w, h);
    // A stored preset that is not finite keeps the present default.
    if (std::isfinite(preset))
        DefaultValue = preset;
    HintergrundFarbe = background;
    TextColor = text;
    // Shows the preset without going through AcceptInput, so loading a record announces nothing.
    Edit->SetText(AnsiToQString(ShownText(DefaultValue)));
    ApplyColours();
    // Older records hold a bevel wider by one: 2 becomes 1, and 0 stays 0. It has to be settled
    // before Layout.
    if (version < fvWebPages)
        BevelWidth = std::max(BevelWidth - 1, 0);
    Layout();
    update();
}

// ---- Settings

Integer TNumEingabe::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(NumEingabeRows());
    TPropScrollbox& props = *dlg.Props;
    TColor text = TextColor, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), text);
    AddBackgroundRow(background);
    // Edited as text and turned back into a number after the dialog; only a finite result replaces
    // the default.
    AnsiString preset = FloatToText(DefaultValue);
    props.AddNumber(Translate("Vorgabe"), preset, 0, 64, IsFloatText);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);

    if (result == 1) {
        TextColor = text;
        HintergrundFarbe = background;
        ApplyColours();
    }
    if (const auto value = static_cast<double>(EditedFloat(DefaultValue, preset)); std::isfinite(value))
        DefaultValue = value;
    update();
    return result;
}

// ---- Web

void TNumEingabe::WebSetValue(const AnsiString& value)
{
    // Uses Take rather than the typing path, so an unreadable value brings the current one back
    // into the field.
    Take(TextToFloat(value));
}
