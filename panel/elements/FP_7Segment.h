// The seven-segment digit of the panel: one digit whose segments a to g are
// switched one by one. The digit fills the element with a margin of two
// pixels inside the frame; its segments are thicker as the element grows.
#pragma once

#include "panel/elements/LcdDisplay.h"
#include "panel/framework/FP_Element.h"

class T7Segment : public TFP_Element {
    ZK_CLASS(T7Segment, TFP_Element)
public:
    T7Segment();
    ~T7Segment() override;

    TLcdDisplay* Display = nullptr;   // child widget

    // The pattern (bit i = segment a + i): the display is rebuilt and
    // repainted at the display's pace, only when the pattern changed.
    void SetPattern(Byte pattern);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetHintergrundFarbe(TColor color) override;

protected:
    void SizeChanged() override;

private:
    // The digit's size and line width from the element's size.
    void FitDigit();
    bool repaintPending_ = false;
};
