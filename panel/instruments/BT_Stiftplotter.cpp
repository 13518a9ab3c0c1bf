/*
 * Feeds the plotter element from fourteen inputs. Each Calculate first copies position, window and
 * pen settings into the element, then lets it plot, and clears last if |RST has just fallen.
 * Fading runs separately on the timer tick, which the constructor asks for. LastRst carries the
 * reset level from one step to the next, and ResetForStart presets it.
 */
#include "panel/instruments/BT_Stiftplotter.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

const TComponentRow StiftplotterRowTable[] = {
    {.Class = RowClass<TBTStiftplotter>("TBTStiftplotter"),
     .TypeName = {"Stiftplotter", "Pen plotter", "Plotteur"},
     .Designator = "PLOT",
     .HelpContext = 18081,
     .Inputs = {.Count = 14, .Names = "X,Y,OX,OY,RX,RY,D/U,PW,R,G,B,FAD,CRS,|RST"},
     .Outputs = {.Count = 0},
     .ElementClass = "TStiftplotter"},
};

enum TInput : Integer { inX, inY, inOX, inOY, inRX, inRY, inDU, inPW, inR, inG, inB, inFAD, inCRS, inRST };

// A range of 0 (or no number) counts as 1.
Extended Range(Extended v)
{
    // A range of 0 would put both ends of the axis on the same value.
    return v == 0 || std::isnan(v) ? 1.0L : v;
}

} // namespace

TRowList StiftplotterRows()
{
    return RowList(StiftplotterRowTable);
}

TBTStiftplotter::TBTStiftplotter(const TComponentRow& row) : TElementBT(row)
{
    NeedsTimerTick = true;
}

Byte TBTStiftplotter::ByteOfVolts(Extended v, Integer limit)
{
    // Scales 0 to 5 V onto 0 to 255: 2.5 V gives 127.5, which rounds to 128 in the default
    // rounding mode.
    const Extended scaled = std::nearbyint(v / 5 * 255);
    // No number counts as 0 V.
    if (!(scaled > 0))
        return 0;
    // The cap keeps the cast within a byte: 10 V scales to 510 and comes out as the limit.
    return static_cast<Byte>(std::min<Extended>(scaled, limit));
}

void TBTStiftplotter::Calculate()
{
    TStiftplotter* plotter = Element();
    const bool rst = InputLogic(inRST);
    if (plotter) {
        plotter->PenX = InputValue(inX);
        plotter->PenY = InputValue(inY);
        const Extended rx = Range(InputValue(inRX)), ry = Range(InputValue(inRY));
        const Extended ox = InputValue(inOX), oy = InputValue(inOY);
        // The offset is subtracted from both ends, so it moves the window without changing its
        // width. With RX = 2 and OX = 5 the axis runs from -25 to 15.
        plotter->XMin = -10 * rx - ox;
        plotter->XMax = 10 * rx - ox;
        plotter->YMin = -10 * ry - oy;
        plotter->YMax = 10 * ry - oy;
        plotter->PenDown = InputLogic(inDU);
        plotter->Marker->setVisible(InputLogic(inCRS));
        plotter->PenRed = ByteOfVolts(InputValue(inR), 255);
        plotter->PenGreen = ByteOfVolts(InputValue(inG), 255);
        plotter->PenBlue = ByteOfVolts(InputValue(inB), 255);
        plotter->FadeAmount = ByteOfVolts(InputValue(inFAD), 254);
        const Extended width = std::nearbyint(InputValue(inPW));
        // A negative width or NaN fails the comparison and gives 0; anything above 50 is held at
        // 50.
        plotter->PenWidth = width > 0 ? static_cast<Byte>(std::min<Extended>(width, 50)) : 0;
        // Plotting comes after all the settings, so the point uses this step's values, and before
        // the clear, so a reset also removes the point of its own step.
        plotter->PlotCurrentPoint();
        if (LastRst && !rst)
            plotter->Clear();
    }
    // Stored even without an element, so that an edge which passed meanwhile is not acted on once
    // an element is linked.
    LastRst = rst;
}

void TBTStiftplotter::ResetForStart()
{
    if (TStiftplotter* plotter = Element()) {
        plotter->PenX = 0;
        plotter->PenY = 0;
        plotter->PenDown = false;
        plotter->PlotCurrentPoint();
        // Clearing follows the plot call, so nothing that call may draw at the origin stays for
        // the new run.
        plotter->Clear();
        plotter->Exporting = false;
    }
    // With true as the previous level, a |RST input that is already low in the first step counts
    // as a falling edge.
    LastRst = true;
}

void TBTStiftplotter::TimerTick()
{
    if (TStiftplotter* plotter = Element())
        plotter->FadeTrace();
}

void TBTStiftplotter::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 40;
    canvas.Font.Style = fsBold | fsItalic;
    canvas.Font.Color = 0x808080;
    // The clear brush leaves the text without a background and the ellipse below unfilled, so the
    // axes drawn before it stay visible.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx - 30, cy - 119, "X/Y");
    canvas.Font.Style = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    canvas.Pen.Color = FigureColor();
    canvas.Polyline({{cx, cy + 36}, {cx, cy - 70}});
    canvas.Polyline({{cx - 6, cy - 64}, {cx, cy - 70}, {cx + 6, cy - 64}});
    canvas.Polyline({{cx - 48, cy - 14}, {cx + 48, cy - 14}});
    canvas.Polyline({{cx + 42, cy - 8}, {cx + 48, cy - 14}, {cx + 42, cy - 20}});
    canvas.Pen.Color = 0x0000FF;
    canvas.Ellipse(cx - 30, cy - 34, cx + 30, cy + 6);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Pen.Width = 1;
}
