// The panel's two ASCII text fields: the ASCII display, a read-only terminal
// that the ASCII display component writes one character at a time (a few
// control codes beep, delete, start a line or clear; at most 500 lines stay),
// and the ASCII keyboard, a field the operator types into, which keeps the
// code of the last key and whether a key is held for the keyboard component.
// Both keep a font of their own for the field, the same record and sheet.
#pragma once

#include "panel/framework/FP_Element.h"
#include "platform/Canvas.h"

class QPlainTextEdit;
class TUCLMemo;

class TAsciiField : public TFP_Element {
    ZK_ABSTRACT_CLASS(TAsciiField, TFP_Element)
public:
    static constexpr Integer HotkeyCount = 5;
    enum TAction : Integer { NoAction = 0, ToClear };

    TFont FieldFont;   // the field's font and text colour

    // The field's text is emptied.
    virtual void ClearText() = 0;

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;

protected:
    TAsciiField();
    // The field fills the area inside the frame.
    void LayoutField();
    void SizeChanged() override;
    virtual QWidget* Field() const = 0;
    // The field's font, text colour and background from the element's.
    virtual void ApplyFieldLook() = 0;
    // The colour the record stores after the font's: the field's background.
    virtual TColor FieldColor() const { return HintergrundFarbe; }
    virtual void SetFieldColor(TColor color) { SetHintergrundFarbe(color); }
    void HotkeyPressed(THotkey* hotkey) override;
};

class TASCII_Display : public TAsciiField {
    ZK_CLASS(TASCII_Display, TAsciiField)
public:
    TASCII_Display();
    ~TASCII_Display() override;

    static constexpr Integer MaxLines = 500;

    TUCLMemo* Memo = nullptr;   // child

    // One character from the component: 7 beeps, 8 removes the last
    // character of the line, 10 is ignored, 13 starts a new line (the
    // oldest goes beyond 500), 18 clears; any other code is appended as
    // that byte's own character, so bytes never join into a letter.
    void PutChar(Byte code);
    void ClearText() override;
    // The lines of the text, as the web page shows them.
    std::vector<AnsiString> TextLines() const;
    Integer LineCount() const { return lines_; }
    bool IsEmpty() const;

    // ---- Element
    void SetHintergrundFarbe(TColor color) override;
    void WriteHtmlDetails(THtmlLines& lines) override;

protected:
    void ApplyFieldLook() override;
    TColor FieldColor() const override;
    void SetFieldColor(TColor color) override;
    QWidget* Field() const override;

private:
    // The memo's lines counted by line breaks (its own count follows the
    // wrapped rows); 0 for a memo without any line.
    Integer lines_ = 0;
};

class TTastatur : public TAsciiField {
    ZK_CLASS(TTastatur, TAsciiField)
public:
    TTastatur();
    ~TTastatur() override;

    QPlainTextEdit* Memo = nullptr;   // child
    Byte LastKey = 0;                 // the code of the last key typed ('?' beyond the code page)
    bool KeyDown = false;             // a key is held

    void ClearText() override;

    // ---- Element
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return true; }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void SetHintergrundFarbe(TColor color) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void ApplyFieldLook() override;
    QWidget* Field() const override;

private:
    // A character typed or composed: LastKey and KeyDown.
    void KeyTyped(const QString& typed);
};
