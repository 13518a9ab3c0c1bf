/*
 * Couples two character elements on the panel to logic pins: one turns clocked input bits into
 * text, the other turns keys into output bits. Both work on edges by comparing a pin with its
 * level in the previous step, so LastClock and LastClear must be updated on each path that has
 * seen a change. ResetForStart sets the levels from which a run's first comparison starts.
 */
#include "panel/elements/BT_ASCII.h"

#include "engine/AnsiLiteral.h"
#include "engine/SelectionColor.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const TComponentRow AsciiRowTable[] = {
    {.Class = RowClass<TASCII_DisplayBT>("TBTASCII_Display"),
     .TypeName = {"ASCII-Display", "ASCII display", "Afficheur ASCII"},
     .Designator = "ASCII",
     .HelpContext = 18090,
     .Inputs = {.Count = 10, .Names = "D0,D1,D2,D3,D4,D5,D6,D7,CLK,/CLR"},
     .ElementClass = "TASCII_Display"},
    {.Class = RowClass<TTastaturBT>("TBTTastatur"),
     .TypeName = {"ASCII\rEingabe", "ASCII\rInput", "Entr\xE9" "e\rASCII"},
     .Designator = "KB",
     .HelpContext = 18130,
     .Inputs = {.Count = 1, .Names = "/CLR"},
     .Outputs = {.Count = 9, .Names = "CLK,D7,D6,D5,D4,D3,D2,D1,D0"},
     .ElementClass = "TTastatur"},
};

} // namespace

TRowList AsciiRows()
{
    return RowList(AsciiRowTable);
}

// ---- The ASCII display

void TASCII_DisplayBT::Calculate()
{
    TASCII_Display* display = Element();
    if (!display) [[unlikely]]
        return;
    const bool clk = InputLogic(8);
    // The clear wins over the clock. Dropping the latched code keeps a later falling edge from
    // writing a character taken before the clear, and following the clock here keeps a change made
    // during the clear from counting as an edge afterwards.
    if (!InputLogic(9)) {
        if (!display->IsEmpty())
            display->ClearText();
        Latched = 0;
        LastClock = clk;
        return;
    }
    if (clk == LastClock)
        return;
    LastClock = clk;
    if (clk) {
        Byte code = 0;
        // D0 is bit 0: D0 and D6 high give 1 + 64 = 65, the letter A.
        for (Integer bit = 0; bit < 8; ++bit)
            code |= static_cast<Byte>(InputLogic(bit) << bit);
        Latched = code;
    } else if (Latched != 0) {
        display->PutChar(Latched);
    }
}

void TASCII_DisplayBT::ResetForStart()
{
    TASCII_Display* display = Element();
    if (display)
        display->ClearText();
    // A clock that is already high in the first step therefore counts as a rising edge.
    LastClock = false;
    Latched = 0;
}

void TASCII_DisplayBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DisplaySymbol(canvas, BodyRect, 70, 32, 32, Selected, 0xC0C0C0, "TXT");
}

// ---- The ASCII keyboard

void TTastaturBT::Calculate()
{
    TTastatur* keyboard = Element();
    if (!keyboard) [[unlikely]]
        return;
    // Read once, so that the eight data pins come from the same key.
    const Byte key = keyboard->LastKey;
    // The pins run backwards, bit 0 on output 8 and bit 7 on output 1: key 65 sets outputs 8 and
    // 2.
    for (Integer i = 0; i < 8; ++i)
        SetOutputLogic(8 - i, (key >> i) & 1);
    SetOutputLogic(0, keyboard->KeyDown);
    const bool clear = InputLogic(0);
    // LastClear starts true, so a pin that is low from the start clears once.
    if (!clear && LastClear)
        keyboard->ClearText();
    LastClear = clear;
}

void TTastaturBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TRect& body = BodyRect;
    const Integer cx = body.Left + body.Width() / 2, cy = body.Top + body.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = Selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(Selected ? SelectionColor : clWhite);
    canvas.Rectangle(cx - 50, cy - 20, cx + 50, cy + 20);
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 32;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = 0x808080;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx - canvas.TextWidth("ASCII") / 2, cy - canvas.TextHeight("ASCII") / 2, "ASCII");
    canvas.Brush.Style = TBrushStyle::bsSolid;
}
