/*
 * Passes one analog input to a bar element on the panel, for two kinds of bar that share a single
 * class. The kinds differ only in their table row, which holds the component's data and the
 * function that paints its symbol. Draw finds that function through the component's Row, so
 * another kind needs a row and a symbol function but no new class.
 */
#include "panel/elements/BT_Balken.h"

#include "engine/SelectionColor.h"
#include "panel/elements/FP_Balken.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

// The symbol inside the body, around its centre.
using TSymbol = void (*)(TCanvas& canvas, Integer cx, Integer cy, bool selected);

// Draw gets from the component's row back to this one, so a TBalkenBT must be registered from a
// table of this type.
struct TBalkenRow {
    TComponentRow Component;
    TSymbol Symbol;
};

// Four LEDs side by side: dark green, dark green, yellow, red.
void LedBarSymbol(TCanvas& canvas, Integer cx, Integer cy, bool selected)
{
    // Colour values hold blue, green, red from the high byte down: 0x0000FF is red.
    constexpr TColor colours[4] = {0x008000, 0x008000, 0x00FFFF, 0x0000FF};
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    for (Integer i = 0; i < 4; ++i) {
        // Centres at -27, -9, 9 and 27: circles 16 wide at steps of 18 leave gaps of 2.
        const Integer x = cx - 27 + 18 * i;
        canvas.Pen.Color = selected ? SelectionColor : clBlack;
        canvas.Brush.SetColor(selected ? SelectionColor : colours[i]);
        canvas.Ellipse(x - 8, cy - 8, x + 8, cy + 8);
    }
}

// A green and a red block side by side.
void LightBarSymbol(TCanvas& canvas, Integer cx, Integer cy, bool selected)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(selected ? SelectionColor : 0x00C000);
    canvas.Rectangle(cx - 34, cy - 8, cx + 10, cy + 8);
    canvas.Brush.SetColor(clRed);
    canvas.Rectangle(cx + 10, cy - 8, cx + 34, cy + 8);
}

const TBalkenRow Bars[] = {
    {{.Class = RowClass<TBalkenBT>("TBTLedBar"),
      .TypeName = {"LED-Bar", "LED bar", "Bar-Graph Led"},
      .Designator = "LB",
      .HelpContext = 18020,
      .Inputs = {.Count = 1, .Names = ""},
      .ElementClass = "TLEDBAR"},
     &LedBarSymbol},
    {{.Class = RowClass<TBalkenBT>("TBTLeuchtbalken"),
      .TypeName = {"Leuchtbalken", "Luminous row", "Rampe lumineuse"},
      .Designator = "LE",
      .HelpContext = 18025,
      .Inputs = {.Count = 1, .Names = ""},
      .ElementClass = "TLeuchtbalken"},
     &LightBarSymbol},
};

} // namespace

TRowList BalkenRows()
{
    return RowList(Bars);
}

void TBalkenBT::ResetForStart()
{
    // Set back with the bar, so that a new run does not compare with the last run's value.
    LastValue = ResetValue;
    if (TBalken* bar = Element())
        bar->EmptyAtOnce();
}

void TBalkenBT::Calculate()
{
    TBalken* bar = Element();
    if (!bar) [[unlikely]]
        return;
    // The value goes on unscaled; an unchanged one is not sent again.
    PushOnChange(LastValue, InputValue(0), [bar](Extended v) { bar->SetWert(v); });
}

void TBalkenBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    // Without a row only the base drawing appears.
    if (Row)
        FamilyRow<TBalkenRow>(*Row).Symbol(canvas, cx, cy, Selected);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}
