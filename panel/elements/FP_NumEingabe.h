// The panel's number entry field: an edit line with a small RETURN button.
// The operator types a number and confirms it with Return, the button or by
// leaving the field; the element takes the text as its value, shows it again
// in one format and reports it through OnSetWert. Until then the field's
// background is the complement of its text colour. Values also come from
// five hotkeys, a reset, a settings file and the web page's form.
#pragma once

#include "panel/framework/FP_Element.h"

#include <functional>

class TUCLEdit;
class TUCLSpeedButton;

class TNumEingabe : public TFP_Element {
    ZK_CLASS(TNumEingabe, TFP_Element)
public:
    TNumEingabe();
    ~TNumEingabe() override;

    enum TAction : Integer { NoAction = 0, ToZero, ToDefault };
    static constexpr Integer HotkeyCount = 5;
    static constexpr Integer ButtonWidth = 17;

    // Fired whenever a value is accepted; bound by the component.
    std::function<void(TNumEingabe* sender)> OnSetWert;
    TColor TextColor = 0xFFFF00;   // "Farbe"
    bool Fresh = true;             // the text shows an accepted value
    double Value = 0;              // the accepted value
    double DefaultValue = 0;       // "Vorgabe"
    TUCLEdit* Edit = nullptr;      // child
    TUCLSpeedButton* ReturnButton = nullptr;   // child

    // One blank and the value in the general format with 8 digits.
    static AnsiString ShownText(double value);
    // Takes the edit's text as the value (a text that is no number reads as
    // far as it is one), shows it in the uniform format, fires OnSetWert,
    // and the field takes its normal colours again.
    void AcceptInput();
    // The value shown and accepted; one beyond the 64-bit range keeps the
    // accepted value.
    void Take(long double value);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { Take(DefaultValue); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void SetHintergrundFarbe(TColor color) override;
    void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
    // Web: the picture (action 1 refreshes it) and, on the detail page, a
    // form whose value reaches WebSetValue.
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    // The text changed: the background turns to the complement of the text colour.
    void MarkUnaccepted();
    void EditKeyDown(Word key);
    void ApplyColours();
};
