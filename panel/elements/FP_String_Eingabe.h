// The panel's text input: a one-line field whose confirmed text becomes the
// element's Value and is announced through OnSetWert, to which the text entry
// component connects its text output. Text typed but not confirmed is shown
// on the complement of the text colour and is not seen by the circuit.
#pragma once

#include "engine/PanelInterfaces.h"
#include "panel/elements/EntryField.h"

#include <functional>

class TFP_Str_Edit : public TEntryField, public ITextEntryElement {
    ZK_CLASS(TFP_Str_Edit, TEntryField)
public:
    TFP_Str_Edit();

    enum TAction : Integer { NoAction = 0, ToEmpty, ToDefault };

    std::function<void()> OnSetWert;
    AnsiString Vorgabe;   // the default text
    AnsiString Value;     // the accepted text

    // The edit's text becomes Value, OnSetWert fires.
    void AcceptInput() override;
    // The edit shows text, OnSetWert fires, then the text is accepted.
    void Take(const AnsiString& text);

    // ---- ITextEntryElement
    void SetOnSetWert(std::function<void()> handler) override { OnSetWert = std::move(handler); }
    AnsiString AcceptedText() const override { return Value; }

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { Take(Vorgabe); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void WebSetValue(const AnsiString& value) override { Take(value); }

protected:
    void HotkeyPressed(THotkey* hotkey) override;

private:
    void FireSetWert();
};
