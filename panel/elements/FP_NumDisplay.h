// The numeric, LED and text displays of the panel. The numeric display
// writes a number through a number format, optionally scaled to an SI
// prefix, digit by digit in cells of one width, followed by a unit, on a
// gradient background; a new value repaints only the cells that changed.
// The LED display shows the same text in the segments of the control
// library's LED label, the text display a free text in its alignment. The
// elements compute nothing: their components push values and texts.
#pragma once

#include "engine/Formats.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/FP_Element.h"
#include "platform/Canvas.h"

#include <QRegion>

class TPropScrollbox;
class TUCLLEDLabel;

class TNumDisplay : public TFP_Element, public ITextDisplayElement {
    ZK_CLASS(TNumDisplay, TFP_Element)
public:
    TNumDisplay();
    ~TNumDisplay() override;

    // The panel alignment as stored.
    enum TAlignment : Integer { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    static constexpr Integer MaxDigits = 12;

    AnsiString NDEinheit = "V";      // the unit after the number
    double NDValue = 0;
    AnsiString DrawnText;            // the number text as last laid out
    AnsiString DrawnUnit;            // the unit as last laid out
    bool NDEingeschaltet = true;
    Integer DigitCellWidth = 0;
    Integer PlusWidth = 0;           // of "+", measured when one is drawn
    AnsiString UserText;             // NDUserText
    bool AutoRange = false;
    double ScaledValue = 0;
    AnsiString RangeUnit;
    bool TextPaintOff = false;       // the base paint draws no text
    AnsiString ShownText;            // the format's text of NDValue
    Integer NDVorKomma = 0;
    Integer NDNachKomma = 0;
    bool TextMode = false;           // the user text in the alignment
    TFormat DisplayFormat;
    Integer Alignment = AlignCenter;
    TFont Font;

    // Stores and lays the display out anew (no comparison).
    void SetNDValue(double value);
    // Cut to 255 characters; the cells are measured and laid out anew.
    void SetNDEinheit(const AnsiString& unit);
    void SetNDFormat(TFormatOptions kind);
    // Above 12 becomes 12; the format is not changed.
    void SetNDVorKomma(Integer digits);
    void SetNDNachKomma(Integer digits);
    void SetNDEingeschaltet(bool on);
    // ---- ITextDisplayElement: the text repaints the element.
    AnsiString NDUserText() const override { return UserText; }
    void SetNDUserText(const AnsiString& text) override;

    // ScaledValue and RangeUnit for NDValue (p, n, µ, m, none, k, M, G).
    void ChooseRange();
    // ShownText anew; invalidates the cells whose character changed (all
    // when the length changed) and the unit area when the unit changed.
    void Reformat();
    // The widest digit (x 1.1) of the font; for hexadecimal formats also the
    // widest of "A" to "F".
    void ComputeDigitCellWidth();
    // The unit shown after the number.
    const AnsiString& ShownUnit() const { return AutoRange ? RangeUnit : NDEinheit; }
    // The area waiting for the display's next repaint.
    const QRegion& PendingRepaint() const { return dirty_; }

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetHintergrundFarbe(TColor color) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The inner area (inside the frame) and a part of it for the display's
    // next repaint.
    QRect InnerArea() const;
    void RequestRepaint(const QRect& area);
    // The sheet's rows of the number: format, unit, AutoRange; the unit
    // edit's text is given back.
    void AddNumberRows(TPropScrollbox& props, AnsiString& unit);

private:
    bool repaintPending_ = false;
    QRegion dirty_;
};

// The LED display: the number (or the text of an unformatted format) with
// its unit in the LED label, "," shown as "."; blanks when switched off.
class TLEDDisplay : public TNumDisplay {
    ZK_CLASS(TLEDDisplay, TNumDisplay)
public:
    TLEDDisplay();

    TUCLLEDLabel* LedLabel = nullptr;   // child, the whole client area
    Byte LedRed = 255;
    Byte LedGreen = 255;
    Byte LedBlue = 255;

    // The label's text for what the display shows now.
    AnsiString LabelText() const;
    TColor ActiveColor() const;
    // The lit segments' colour; the label repaints only on a change.
    void SetActiveColor(TColor colour);

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetHintergrundFarbe(TColor color) override;
    void SetBisteTransparent(bool transparent) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The text display: the user text, "Text" at first.
class TTDisplay : public TNumDisplay {
    ZK_CLASS(TTDisplay, TNumDisplay)
public:
    TTDisplay();
};
