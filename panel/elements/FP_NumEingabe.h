// The panel's number entry field: an edit line with a small RETURN button.
// The operator types a number and confirms it with Return, the button or by
// leaving the field; the element takes the text as its value, shows it again
// in one format and reports it through OnSetWert. Until then the field's
// background is the complement of its text colour. Values also come from
// five hotkeys, a reset, a settings file and the web page's form.
#pragma once

#include "panel/elements/EntryField.h"

#include <functional>

class TNumEingabe : public TEntryField {
    ZK_CLASS(TNumEingabe, TEntryField)
public:
    TNumEingabe();
    ~TNumEingabe() override;

    enum TAction : Integer { NoAction = 0, ToZero, ToDefault };

    // Fired whenever a value is accepted; bound by the component.
    std::function<void(TNumEingabe* sender)> OnSetWert;
    bool Fresh = true;             // the text shows an accepted value
    double Value = 0;              // the accepted value
    double DefaultValue = 0;       // "Vorgabe"

    // One blank and the value in the general format with 8 digits.
    static AnsiString ShownText(double value);
    // Takes the edit's text as the value, shows it in the uniform format,
    // fires OnSetWert, and the field takes its normal colours again. A text
    // that is not one whole number is refused (RefuseInput): the value
    // stays and nothing is announced.
    void AcceptInput() override;
    // The value announced through OnSetWert, shown and accepted (which
    // announces it again); one beyond the 64-bit range keeps the accepted
    // value.
    void Take(long double value);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { Take(DefaultValue); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    // The first key after an accepted value starts a new number.
    void EditKeyDown(Word key) override;
};
