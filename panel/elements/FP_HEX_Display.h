// The one-digit hexadecimal display of the panel: the hex display component
// writes its Stand (0..15), drawn as "0".."9", "A".."F" in bold Arial filling
// the inner height. A value outside 0..15 draws nothing new: the character
// drawn last stays.
#pragma once

#include "panel/framework/FP_Element.h"

// The digit character of a value 0..15; 0 for any other value.
char HexDigitChar(Integer value);

class THexDisplay : public TFP_Element {
    ZK_CLASS(THexDisplay, TFP_Element)
public:
    THexDisplay();

    Integer Stand = 0;
    TColor ZeichenFarbe = 0x00FF00;
    char ShownChar = '0';   // the digit character last drawn

    // Store and repaint; no range check.
    void SetStand(Integer value);
    void SetZeichenFarbe(TColor color);

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    long double GetAspectRatio() const override { return 0; }
};

// The digit of value into shown (kept when value has none), drawn centred
// in the rectangle with the canvas's font; both digit elements paint this way.
void DrawHexDigit(TCanvas& canvas, Integer value, char& shown, Integer x0, Integer y0, Integer w, Integer h);
