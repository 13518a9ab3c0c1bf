// The numeric, LED and text display components. The numeric display pushes
// its input value (or, with an unformatted format, its input's text) into
// the element when it differs from what the element holds; the LED display
// also sets the lit segments' colour from R, G and B (0..5 V) and switches
// the digits by EN; the text display shows one of 16 texts chosen by E0..E3.
#pragma once

#include "engine/BTFront.h"

class TLEDDisplay;
class TNumDisplay;

class TNumDisplayBT : public TElementBT<TNumDisplay> {
public:
    using TElementBT::TElementBT;

    AnsiString ShownTextCache;   // the element's text last drawn on the symbol

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    void DrawLiveState(TCanvas& canvas) override;

protected:
    // The value (or text) of input i into the element, when it differs.
    void PushInput(Integer i);
};

class TLEDDisplayBT : public TElementBT<TLEDDisplay, TNumDisplayBT> {
public:
    using TElementBT::TElementBT;

    // A colour channel of a level: level / 5 x 255, limited to 0..255,
    // rounded; a level that is no number gives 0.
    static Byte Channel(Extended level);

    void Calculate() override;
};

class TTextDisplayBT : public TElementBT<TNumDisplay> {
public:
    using TElementBT::TElementBT;

    static constexpr Integer TextCount = 16;
    static constexpr std::size_t MaxTextLength = 50;

    AnsiString Texts[TextCount];   // by E0 + 2 E1 + 4 E2 + 8 E3

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
};

// The display symbols: a grey window w x h with a text in it, in the middle
// of the body, but clear of the designator at the bottom of a small body.
void DisplaySymbol(TCanvas& canvas, const TRect& body, Integer w, Integer h, Integer fontHeight, bool selected,
                   TColor ink, const AnsiString& text);

// TBTNumDisplay, TBTLEDDisplay, TBTTextDisplay.
TRowList NumDisplayRows();
