// The panel's one-line entry fields (numeric input, text input): an edit line
// with a small RETURN button at its right. The operator types and confirms
// with Return, the button or by leaving the field; until then the field's
// background is the complement of its text colour. Each field decides what
// a confirmed text becomes. On the web the field is a picture and, on its
// detail page, a form whose value reaches WebSetValue.
#pragma once

#include "panel/framework/FP_Element.h"

class TUCLEdit;
class TUCLSpeedButton;

class TEntryField : public TFP_Element {
    ZK_ABSTRACT_CLASS(TEntryField, TFP_Element)
public:
    ~TEntryField() override;

    static constexpr Integer HotkeyCount = 5;
    static constexpr Integer ButtonWidth = 17;

    TColor TextColor = 0xFFFF00;   // "Farbe"
    TUCLEdit* Edit = nullptr;      // child
    TUCLSpeedButton* ReturnButton = nullptr;   // child

    // Takes the edit's text; the field shows its normal colours again.
    virtual void AcceptInput() = 0;
    // The edit's text, accepted or not.
    AnsiString EditText() const;
    void SetEditText(const AnsiString& text);

    // ---- Element
    void SetHintergrundFarbe(TColor color) override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;

protected:
    TEntryField();
    void SizeChanged() override;
    // Return confirms; a field may do more with the other keys.
    virtual void EditKeyDown(Word key);
    void Layout();
    // The edit's background and text colour.
    void ApplyColours();
    // The text changed: the background turns to the complement of the text colour.
    void MarkUnaccepted();
    // A confirmed text the field cannot take: the field stays in its entry
    // with the text kept and marked for correcting, and says why beside the
    // edit; no box, which would hold up a running panel.
    void RefuseInput(const AnsiString& message);
};

