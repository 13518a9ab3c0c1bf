/*
 * Describes the pins of the range check and draws its symbol, a rising line that changes colour
 * where it crosses the edges of a grey band. The block keeps no state, and the drawing is laid out
 * in offsets from the block's centre.
 */
#include "components/analog/BT_RangeCheck.h"

#include "engine/AnsiLiteral.h"
#include "platform/Colors.h"
#include "platform/Canvas.h"

namespace {

// Calculate addresses the pins by position, so these names must keep their order.
const TComponentRow RangeCheckRowTable[] = {
    {.Class = RowClass<TBTRangeCheck>("TBTRangeCheck"),
     .TypeName = {"Bereichsprüfung"_ansi, "Range check", "Testeur de limites"},
     .Designator = "RGC",
     .HelpContext = 18416,
     .Inputs = {.Count = 3, .Names = "XH,X,XL"},
     .Outputs = {.Count = 3, .Names = "OL,OK,OH"}},
};

} // namespace

TBTRangeCheck::TBTRangeCheck(const TComponentRow& row) : TAnalogBT(row) {}

// A grey band, a line rising through it (blue below, green inside, red
// above), arrows at the band's edges and a frame.
void TBTRangeCheck::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = CentreX();
    const Integer cy = CentreY();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = clSilver;
    canvas.FillRect({cx - 30, cy - 14, cx + 30, cy + 6});

    canvas.Pen.Width = 2;
    // The pieces meet at the band's edges, cy + 6 and cy - 14; a change of the band's height must
    // move these points too.
    const struct {
        TColor Colour;
        TPoint From, To;
    } pieces[] = {{clBlue, {cx - 28, cy + 24}, {cx - 10, cy + 6}},
                  {clGreen, {cx - 10, cy + 6}, {cx + 10, cy - 14}},
                  {clRed, {cx + 10, cy - 14}, {cx + 28, cy - 32}}};
    for (const auto& piece : pieces) {
        canvas.Pen.Color = piece.Colour;
        canvas.MoveTo(piece.From.X, piece.From.Y);
        canvas.LineTo(piece.To.X, piece.To.Y);
    }

    // Arrows on the centre line pointing at the band's upper and lower edge.
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    for (const Integer edge : {cy - 14, cy + 6}) {
        // Turns the arrowhead's barbs back toward the middle: for the upper edge at cy - 14 they
        // end at cy - 10 and cy - 9.
        const Integer dir = edge < cy ? -1 : 1;
        canvas.MoveTo(cx, cy - 4);
        canvas.LineTo(cx, edge);
        canvas.MoveTo(cx - 3, edge - 4 * dir);
        canvas.LineTo(cx, edge);
        canvas.LineTo(cx + 4, edge - 5 * dir);
    }

    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    // A solid brush would make the frame paint over the figure.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(cx - 30, cy - 34, cx + 30, cy + 26);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

TRowList RangeCheckRows()
{
    return RowList(RangeCheckRowTable);
}
