/*
 * Shows a component's own input inside its symbol. Calculate stores the input in Value,
 * DrawLiveState compares that with ShownValue and calls Draw only on a difference, and Draw prints
 * the value or the fixed text.
 */
#include "components/analog/BT_TestPunkt.h"

#include "engine/Globals.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const TComponentRow TestpunktRowTable[] = {
    {.Class = RowClass<TBTTestpunkt>("TBTTestpunkt"),
     .TypeName = {"Test", "Test", "Test"},
     .Designator = "TP",
     .HelpContext = 18531,
     .Inputs = {.Count = 1, .Names = ""},
     .Outputs = {.Count = 0}},
};

} // namespace

TBTTestpunkt::TBTTestpunkt(const TComponentRow& row) : TAnalogBT(row) {}

void TBTTestpunkt::Draw(TCanvas& canvas)
{
    for (const TBauteilPin& pin : Inputs)
        DrawPin(canvas, pin, true);
    for (const TBauteilPin& pin : Outputs)
        DrawPin(canvas, pin, false);
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(BodyRect.Left, BodyRect.Top + 20, BodyRect.Right, BodyRect.Bottom - 20);
    const bool live = ShowComponentStates && SimulationRunning;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Style = 0;
    canvas.Font.Height = 25;
    canvas.Font.Color = live ? clRed : clGray;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const AnsiString text = live ? ShortValueText(Value) : AnsiString("TEST");
    // Half the text width and 12, about half the font height of 25, are taken off the centre, so
    // the text stands in the middle.
    canvas.TextOut(CentreX() - canvas.TextWidth(text) / 2, CentreY() - 12, text);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TBTTestpunkt::DrawLiveState(TCanvas& canvas)
{
    if (ShowComponentStates && SimulationRunning && Value != ShownValue) {
        // Draw itself never sets ShownValue, so it has to be noted here, or an unchanged value
        // would be repainted on every call.
        ShownValue = Value;
        Draw(canvas);
    }
    TAnalogBT::DrawLiveState(canvas);
}

TRect TBTTestpunkt::GetBounds() const
{
    // Draw insets the frame by 20 at top and bottom; the two must change together.
    TRect r = TAnalogBT::GetBounds();
    r.Top += 20;
    r.Bottom -= 20;
    return r;
}

TRowList TestpunktRows()
{
    return RowList(TestpunktRowTable);
}
