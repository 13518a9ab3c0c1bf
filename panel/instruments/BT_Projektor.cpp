/*
 * Registers the slide projector and turns its one input into a picture index for the element.
 * ResetForStart shows index 0 and sets LastValue to -1, which no clamped input can equal, so the
 * first Calculate of a run passes its value on. After that only a changed input reaches the
 * element.
 */
#include "panel/instruments/BT_Projektor.h"

#include "platform/Canvas.h"

namespace {

const TComponentRow ProjektorRowTable[] = {
    {.Class = RowClass<TBTProjektor>("TBTProjektor"),
     .TypeName = {"Diaprojektor", "Slide projector", "Projecteur\rSlide-Show"},
     .Designator = "PJ",
     .HelpContext = 18085,
     .Inputs = {.Count = 1, .Names = ""},
     .Outputs = {},
     .ElementClass = "TProjektor"},
};

} // namespace

TRowList ProjektorRows()
{
    return RowList(ProjektorRowTable);
}

void DrawPagesSymbol(TCanvas& canvas, const TIOBauteil& component)
{
    const TRect& body = component.BodyRect;
    const Integer cx = body.Left + body.Width() / 2;
    const Integer cy = body.Top + body.Height() / 2;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = 0x808080;
    canvas.Brush.SetColor(0xFFFFFF);
    canvas.Rectangle(cx - 7, cy - 33, cx + 23, cy - 9);
    canvas.Rectangle(cx - 15, cy - 26, cx + 15, cy - 2);
    canvas.Rectangle(cx - 23, cy - 19, cx + 7, cy + 5);
    canvas.Pen.Width = 1;
}

void TBTProjektor::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawPagesSymbol(canvas, *this);
}

void TBTProjektor::ResetForStart()
{
    LastValue = -1;
    if (TProjektor* projector = Element())
        projector->SetPictureIndex(0);
}

void TBTProjektor::Calculate()
{
    Extended v = InputLevel(0);
    if (v > MaxIndex)
        v = MaxIndex;
    // Written as a negation so that NaN, which fails every comparison and slips past the upper
    // limit, also becomes 0 before the cast. The cast truncates: 2.9 selects picture 2.
    if (!(v >= 0))
        v = 0;
    if (v == LastValue)
        return;
    LastValue = v;
    if (TProjektor* projector = Element())
        projector->SetPictureIndex(static_cast<Integer>(v));
}
