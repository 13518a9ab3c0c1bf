/*
 * Passes the analog input to a pointer meter on the panel. ResetForStart sets the meter and
 * LastValue to the same ResetValue, and Calculate then sends the input on when it differs from
 * LastValue. The symbol in the circuit is a fixed picture, drawn without regard to the value.
 */
#include "panel/elements/BT_Zeiger.h"

#include "engine/AnsiLiteral.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_Meter.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

const TComponentRow Meters[] = {
    {.Class = RowClass<TZeigerBT>("TBTZeiger"),
     .TypeName = {"Zeigerinstrument", "Meter", "Afficheur\ranalogique"},
     .Designator = "M",
     .HelpContext = 18055,
     .Inputs = {.Count = 1, .Names = ""},
     .ElementClass = "TMeter"},
};

constexpr TColor ScaleGrey = 0xC0C0C0;

} // namespace

TRowList ZeigerRows()
{
    return RowList(Meters);
}

void TZeigerBT::ResetForStart()
{
    LastValue = ResetValue;
    if (TMeter* meter = Element())
        meter->SetMWert(static_cast<double>(ResetValue));
}

void TZeigerBT::Calculate()
{
    TMeter* meter = Element();
    if (!meter) [[unlikely]]
        return;
    PushOnChange(LastValue, InputValue(0), [meter](Extended v) { meter->SetMWert(static_cast<double>(v)); });
}

void TZeigerBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    // The case.
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = Selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(Selected ? SelectionColor : clWhite);
    canvas.Rectangle(cx - 32, cy - 34, cx + 32, cy + 6);
    // The scale: the upper part of the ellipse (cx - 25, cy - 22) to
    // (cx + 25, cy + 16), from its right end counter-clockwise to its left
    // end, both at the height cy - 10.
    canvas.Pen.Color = ScaleGrey;
    const double ex = cx, ey = cy - 3, a = 25, b = 19;
    // The ends lie 7 above the ellipse's centre at cy - 3. The angle is about 0.353, which puts
    // the first point 23.46 to the right and 6.56 up, rounded to (cx + 23, cy - 10).
    const double start = std::atan(7 / b);
    std::vector<TPoint> arc;
    for (int i = 0; i <= 24; ++i) {
        // Equal angle steps give 25 points; i = 12 is the top, (cx, cy - 22). The sine is
        // subtracted because y grows downwards.
        const double t = start + (std::numbers::pi - 2 * start) * i / 24;
        arc.push_back({static_cast<Integer>(std::lround(ex + a * std::cos(t))),
                       static_cast<Integer>(std::lround(ey - b * std::sin(t)))});
    }
    canvas.Polyline(arc);
    // The needle.
    canvas.MoveTo(cx, cy + 2);
    canvas.LineTo(cx - 18, cy - 20);
    canvas.Pen.Width = 1;
}
