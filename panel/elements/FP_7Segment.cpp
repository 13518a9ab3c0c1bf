/*
 * Shows a bit pattern as one lit digit by driving a child TLcdDisplay, which does the drawing.
 * Size changes and loading lead to FitDigit, which derives the digit's measures from the element,
 * while SetPattern switches the segments and asks for a throttled repaint. The two segment colours
 * live in the display itself, and both the record and the settings sheet work on them there.
 */
#include "panel/elements/FP_7Segment.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "panel/elements/BT_7Segment.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <algorithm>

T7Segment::T7Segment()
{
    BevelOuter = bvNone;
    BevelWidth = 1;
    Display = new TLcdDisplay(this);
    Display->NumDigits = 1;
    Display->BackgroundColor = 0;
    SetHintergrundFarbe(0);
    BackgroundFollowsPanel = false;
    setMinimumSize(10, 16);
    resize(32, 64);
    // Sizes the digit at once for the 32 x 64 just set.
    FitDigit();
    SetHint(ByLanguage<AnsiString>("7-Segment-Anzeige", "7 segment display", "Afficheur 7 segments"));
}

T7Segment::~T7Segment() = default;

// With a frame width of 0, an element of 32 x 64 gets a digit of 28 x 60 and a line width of 64 /
// 10 + 2 = 8. The measures take effect only through UpdateSegments, so it comes last.
void T7Segment::FitDigit()
{
    const Integer f = FrameWidth();
    Display->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    Display->DigitHeight = height() - 2 * f - 4;
    Display->DigitWidth = width() - 2 * f - 4;
    Display->DigitLineWidth = (height() - 2 * f) / 10 + 2;
    Display->UpdateSegments();
}

void T7Segment::SizeChanged()
{
    FitDigit();
}

void T7Segment::SetPattern(Byte pattern)
{
    // An unchanged pattern costs neither a rebuild nor a repaint.
    if (pattern == Display->Pattern())
        return;
    // Pattern 0x06 has bits 1 and 2 set, so Seg[1] and Seg[2] light and the other five go dark.
    for (Integer i = 0; i < 7; ++i)
        Display->Seg[i] = (pattern >> i & 1) != 0;
    Display->UpdateSegments();
    RequestDisplayRepaint(Display, repaintPending_);
}

void T7Segment::SetHintergrundFarbe(TColor color)
{
    // Display is null until the constructor has created it.
    if (Display && color != Display->BackgroundColor)
        Display->SetBackgroundColor(color);
    TFP_Element::SetHintergrundFarbe(color);
}

// ---- The record

void T7Segment::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    WriteRawLong(writer, Display->LightOnColor);
    WriteRawLong(writer, Display->LightOffColor);
}

void T7Segment::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // The reads follow the order of WriteData exactly; a value added to one must be added at the
    // same place in the other.
    const Integer w = ReadExtent(reader);
    const Integer h = ReadExtent(reader);
    SetBounds(x(), y(), w, h);
    Display->LightOnColor = ReadRawLong(reader);
    Display->SetLightOffColor(ReadRawLong(reader));
    FitDigit();
}

// ---- Settings

Integer T7Segment::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(SevenSegmentRows());
    TPropScrollbox& props = *dlg.Props;
    props.AddColor("Segment [H]", Display->LightOnColor);
    props.AddColor("Segment [L]", Display->LightOffColor);
    const Integer result = ShowSettings(dlg, {}, {.UnderHeading = false});
    // The new colours show at once.
    Display->UpdateSegments();
    return result;
}
