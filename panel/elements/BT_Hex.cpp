/*
 * Connects a hex digit with four logic lines in both directions: the display component reads a
 * digit from its inputs, the selector component writes one to its outputs. The display compares
 * with the digit its element holds, while the selector keeps its own copy of the last digit
 * written. Both symbols are built from the same drawing helpers and are redrawn by DrawLiveState
 * when the element's character differs from the cached one.
 */
#include "panel/elements/BT_Hex.h"

#include "engine/AnsiLiteral.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <cstdio>

namespace {

const TComponentRow HexRowTable[] = {
    {.Class = RowClass<THexDisplayBT>("TBTHexDisplay"),
     .TypeName = {"HEX-Display", "HEX display", "Afficheur HEX"},
     .Designator = "HD",
     .HelpContext = 18040,
     .Inputs = {.Count = 4, .Names = "E0,E1,E2,E3"},
     .ElementClass = "THexDisplay"},
    {.Class = RowClass<THexInputBT>("TBTHexInput"),
     .TypeName = {"Einsteller\rhexadezimal", "HEX selector", "S\xE9lecteur HEX"},
     .Designator = "HI",
     .HelpContext = 18120,
     .Outputs = {.Count = 5, .Min = 4, .Max = 5, .Names = "D3,D2,D1,D0"},
     .ElementClass = "THexInput"},
};


// The digit symbol: a grey square with the digit ("F" or, while states are
// shown, the element's digit in green) centred at (cx, cy).
void DigitSymbol(TIOBauteil& component, TCanvas& canvas, Integer cx, Integer cy, Integer w, Integer h, char live)
{
    // The pen stays solid and 1 wide afterwards; the selector's Draw relies on that for its two
    // small rectangles.
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = component.Selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(component.Selected ? SelectionColor : clGray);
    canvas.Rectangle(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    // A zero character means that none has been taken from an element yet, so the sample "F" is
    // drawn even while states are shown.
    const bool showLive = component.ShowComponentStates && live;
    const AnsiString digit(1, showLive ? live : 'F');
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 64;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = showLive ? clLime : 0xC0C0C0;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx - canvas.TextWidth(digit) / 2, cy - canvas.TextHeight(digit) / 2, digit);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void HexLabel(TCanvas& canvas, Integer cx, Integer y, TColor colour)
{
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 32;
    // DigitSymbol leaves a bold font on the canvas, so the style is set back here; the display's
    // Draw calls the two in that order.
    canvas.Font.Style = 0;
    canvas.Font.Color = colour;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx - canvas.TextWidth("HEX") / 2, y, "HEX");
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

TPoint Centre(const TIOBauteil& component)
{
    const TRect& body = component.BodyRect;
    return {body.Left + body.Width() / 2, body.Top + body.Height() / 2};
}

} // namespace

TRowList HexRows()
{
    return RowList(HexRowTable);
}

// ---- The hex display

void THexDisplayBT::Calculate()
{
    THexDisplay* display = Element();
    if (!display) [[unlikely]]
        return;
    // E0 is the lowest bit, so the result lies in 0..15: E0, E2 and E3 high give 1 + 4 + 8 = 13,
    // the digit D.
    const Integer v = InputLogic(0) + 2 * InputLogic(1) + 4 * InputLogic(2) + 8 * InputLogic(3);
    if (v != display->Stand)
        display->SetStand(v);
}

void THexDisplayBT::ResetForStart()
{
    THexDisplay* display = Element();
    // No copy of the digit is kept here: the first step compares with this 0 and writes only if
    // the inputs give another digit.
    if (display)
        display->SetStand(0);
}

void THexDisplayBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = Centre(*this);
    DigitSymbol(*this, canvas, c.X, c.Y - 12, 52, 52, ShownCharCache);
    HexLabel(canvas, c.X, c.Y + 16, FigureColor());
}

void THexDisplayBT::DrawLiveState(TCanvas& canvas)
{
    const THexDisplay* display = Element();
    if (display && display->ShownChar != ShownCharCache) {
        // Draw passes the cached character to DigitSymbol, so it must be updated before the call.
        ShownCharCache = display->ShownChar;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

// ---- The hex selector

void THexInputBT::OutputsCreated()
{
    // The row names only D3..D0; the optional fifth output gets its name here.
    if (OutputCount > 4)
        Outputs[4].Name = "$";
}

void THexInputBT::Calculate()
{
    const THexInput* input = Element();
    if (!input) [[unlikely]]
        return;
    const Integer a = input->Stand;
    // After a start LastValue is -1, which no digit equals, so the first step writes the outputs
    // even for digit 0.
    if (a == LastValue)
        return;
    if (OutputCount > 4) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(a));
        SetOutputString(4, text);
    }
    // The outputs run from the highest bit down, so bit 0 belongs to output 3. Digit 10 gives the
    // text "A", D3 and D1 high, D2 and D0 low.
    SetOutputLogic(3, a & 1);
    SetOutputLogic(2, a & 2);
    SetOutputLogic(1, a & 4);
    SetOutputLogic(0, a & 8);
    LastValue = a;
}

void THexInputBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = Centre(*this);
    HexLabel(canvas, c.X, c.Y - 66, clGray);
    DigitSymbol(*this, canvas, c.X, c.Y, 52, 62, ShownCharCache);
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(Selected ? SelectionColor : 0x800000);   // dark blue
    canvas.Rectangle(c.X - 24, c.Y + 36, c.X - 4, c.Y + 48);
    canvas.Brush.SetColor(Selected ? SelectionColor : 0x000080);   // dark red
    canvas.Rectangle(c.X + 4, c.Y + 36, c.X + 24, c.Y + 48);
}

void THexInputBT::DrawLiveState(TCanvas& canvas)
{
    const THexInput* input = Element();
    if (input && input->ShownChar != ShownCharCache) {
        ShownCharCache = input->ShownChar;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}
