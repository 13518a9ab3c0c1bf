/*
 * Drives the day and week timers and draws the clock symbol that the alarm clock also uses. The
 * schedule itself belongs to the element: this code only tells it when to resync or check, then
 * copies its OutputState to Q. TickCount divides the slow tick down to one check a second and
 * starts again from zero with each run.
 */
#include "panel/instruments/BT_WochenSchaltuhr.h"

#include "platform/Canvas.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

const TComponentRow WochenSchaltuhrRowTable[] = {
    {.Class = RowClass<TBTWochenSchaltuhr>("TBTTagesSchaltuhr"),
     .TypeName = {"Tagesschaltuhr", "Day timer", "Timer journalier"},
     .Designator = "DTi",
     .HelpContext = 18210,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = "Q"},
     .ElementClass = "TTagesSchaltuhr"},
    {.Class = RowClass<TBTWochenSchaltuhr>("TBTWochenSchaltuhr"),
     .TypeName = {"Wochenschaltuhr", "Week timer", "Timer semaine"},
     .Designator = "WTi",
     .HelpContext = 18215,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = "Q"},
     .ElementClass = "TWochenSchaltuhr"},
};

// The slow tick comes every 50 ms: the clocks act on every 20th.
constexpr Integer TicksPerSecond = 20;

// An arc of the circle about (cx, cy) from one angle to another (degrees,
// counter-clockwise from three o'clock, y downwards).
void Arc(TCanvas& canvas, Integer cx, Integer cy, Integer radius, double from, double to)
{
    // Approximates the arc by eight chords through nine points. From 100 to 150 degrees the points
    // lie 6.25 degrees apart. The sine is subtracted because y grows downwards, so 90 degrees lies
    // above the centre.
    std::vector<TPoint> points;
    constexpr int Pieces = 8;
    for (int i = 0; i <= Pieces; ++i) {
        const double a = (from + (to - from) * i / Pieces) * std::numbers::pi / 180;
        points.push_back({cx + static_cast<Integer>(std::lround(radius * std::cos(a))),
                          cy - static_cast<Integer>(std::lround(radius * std::sin(a)))});
    }
    canvas.Polyline(points);
}

} // namespace

TRowList WochenSchaltuhrRows()
{
    return RowList(WochenSchaltuhrRowTable);
}

void DrawClockSymbol(TCanvas& canvas, Integer cx, Integer cy, TColor colour)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = colour;
    canvas.Pen.Width = 3;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.SetColor(0xFFFFFF);
    canvas.Ellipse(cx - 16, cy - 28, cx + 16, cy + 4);
    // The two bells on the circle of the box (cx-22, cy-34)-(cx+22, cy+10).
    canvas.Pen.Width = 2;
    // The left bell spans 100 to 150 degrees and the right one 30 to 80, which leaves a gap of 20
    // degrees at the top.
    Arc(canvas, cx, cy - 12, 22, 100, 150);
    Arc(canvas, cx, cy - 12, 22, 30, 80);
    canvas.Brush.SetColor(colour);
    canvas.Ellipse(cx - 2, cy - 14, cx + 3, cy - 9);
    // The hands come after the filled face, which would otherwise cover them; they point straight
    // up and to the right, as at three o'clock.
    canvas.Polyline({{cx, cy - 12}, {cx, cy - 24}});
    canvas.Polyline({{cx, cy - 12}, {cx + 10, cy - 12}});
    canvas.Brush.SetColor(0xFFFFFF);
    canvas.Pen.Width = 1;
}

TBTWochenSchaltuhr::TBTWochenSchaltuhr(const TComponentRow& row) : TElementBT(row)
{
    // Calculate is empty, so without the tick the output would keep its state from the start of
    // the run.
    NeedsTimerTick = true;
}

void TBTWochenSchaltuhr::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawClockSymbol(canvas, BodyRect.Left + BodyRect.Width() / 2, BodyRect.Top + BodyRect.Height() / 2,
                    FigureColor());
}

void TBTWochenSchaltuhr::ResetForStart()
{
    TickCount = 0;
    if (TWochenSchaltuhr* timer = Element()) {
        timer->Resync();
        // Q is set at once; waiting for the tick would leave it stale for the first second.
        SetOutputLogic(0, timer->OutputState != 0);
    }
}

void TBTWochenSchaltuhr::TimerTick()
{
    // Nineteen ticks only count; the twentieth does the work and restarts the count.
    if (++TickCount < TicksPerSecond)
        return;
    TickCount = 0;
    if (TWochenSchaltuhr* timer = Element()) {
        timer->InvalidateDisplay();
        // The check must come before OutputState is read, or Q would lag a switching time by one
        // second.
        timer->CheckSchedule();
        SetOutputLogic(0, timer->OutputState != 0);
    }
}
