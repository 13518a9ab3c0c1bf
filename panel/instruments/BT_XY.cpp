/*
 * Records points on an X/Y element on falling edges of |Add, and also whenever the element asks
 * for one through OnAddPoint. Both ways go through AddCurrentPoint, which reads the inputs at that
 * moment. The callback is hooked up in ResetForStart and removed by ReleaseElement before the link
 * changes or the component goes.
 */
#include "panel/instruments/BT_XY.h"

#include "panel/instruments/BT_Graf.h"

#include "panel/instruments/FP_XY.h"
#include "platform/Canvas.h"

namespace {

const TComponentRow XYRowTable[] = {
    {.Class = RowClass<TBTXY>("TBTXY"),
     .TypeName = {"X/Y-Schreiber", "X/Y plotter", "Plotteur X/Y"},
     .Designator = "XY",
     .HelpContext = 18070,
     .HasDialog = false,
     .Inputs = {.Count = 4, .Min = 3, .Max = 4, .Names = "Xin,Yin,|Add,|RST"},
     .Outputs = {},
     .ElementClass = "TFPXY"},
};

constexpr Integer XInput = 0, YInput = 1, AddInput = 2, RstInput = 3;

} // namespace

TRowList XYRows()
{
    return RowList(XYRowTable);
}

TBTXY::TBTXY(const TComponentRow& row) : TElementBT(row)
{
    NeedsTimerTick = true;
}

TBTXY::~TBTXY()
{
    // The callback holds a bare this pointer, so an element that outlives the component must not
    // keep it.
    ReleaseElement();
}

void TBTXY::ReleaseElement()
{
    if (Element())
        Element()->OnAddPoint = nullptr;
}

void TBTXY::SetPanelElement(IFP_Element* element)
{
    // Has to run before the base call, while Element() still returns the old element.
    ReleaseElement();
    TElementBT::SetPanelElement(element);
}

void TBTXY::AddCurrentPoint()
{
    if (Element())
        Element()->AddPoint(static_cast<double>(InputValue(XInput)), static_cast<double>(InputValue(YInput)));
}

void TBTXY::ResetForStart()
{
    if (Element())
        Element()->OnAddPoint = [this] { AddCurrentPoint(); };
    // With false as the previous level, inputs that are low at the start cause no edge.
    LastAdd = LastRst = false;
}

void TBTXY::Calculate()
{
    const bool add = InputLogic(AddInput);
    // |RST is optional: with three inputs there is no input 3 to read, and the reset counts as
    // low.
    const bool rst = InputCount > RstInput && InputLogic(RstInput);
    // Clearing before adding lets a point stored in the same step survive as the first of the new
    // plot.
    if (LastRst && !rst && Element())
        Element()->Clear();
    if (LastAdd && !add)
        AddCurrentPoint();
    LastAdd = add;
    LastRst = rst;
}

void TBTXY::TimerTick()
{
    if (Element())
        Element()->MovePenMarker(static_cast<double>(InputValue(XInput)), static_cast<double>(InputValue(YInput)));
}

void TBTXY::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TBTFront::ReadData(stream, reader, version);
    // Done after the base has read the record, since the count to check is the one it stored.
    if (InputCount < 4)
        SetInputCount(4);
}

void TBTXY::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    DrawRecorderSymbol(canvas, {"X/Y", 40, -26, -75, 22}, cx, cy, FigureColor());
    canvas.Pen.Color = 0x00FFFF;
    canvas.Polyline({{cx - 26, cy + 15}, {cx - 6, cy + 15}, {cx + 9, cy - 25}});
    canvas.Pen.Width = 1;
}
