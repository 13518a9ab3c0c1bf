/*
 * Turns operator movements on two panel elements into output signals. The joystick component
 * copies the element's present state in each step and keeps nothing itself. The thumbwheel
 * component is a small state machine over the element's event queue: PulseHigh and Wait stretch
 * each queued event into a pulse that following components can follow step by step.
 */
#include "panel/elements/BT_Joystick.h"

#include "panel/elements/FP_Joystick.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

// In the registration order.
const TComponentRow Sticks[] = {
    {.Class = RowClass<TRaendelBT>("TBTRaendel"),
     .TypeName = {"Einstellrad", "Thumbwheel", "Molette"},
     .Designator = "RDL",
     .HelpContext = 18135,
     .Outputs = {.Count = 2, .Names = "|CLK,U/D"},
     .ElementClass = "TFPRaendel"},
    {.Class = RowClass<TJoystBT>("TBTJoyst"),
     .TypeName = {"Joystick\r(virt.)", "Joystick\r(virt.)", "Joystick\r(virt.)"},
     .Designator = "JST",
     .HelpContext = 18175,
     .Outputs = {.Count = 3, .Names = "MOV,Y,X"},
     .ElementClass = "TFPJoystick"},
};

// A knob on a cross, for both.
void StickSymbol(const TIOBauteil& component, TCanvas& canvas)
{
    const Integer cx = component.BodyRect.Left + component.BodyRect.Width() / 2;
    const Integer cy = component.BodyRect.Top + component.BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = component.FigureColor();
    canvas.Pen.Width = 3;
    canvas.Brush.SetColor(clWhite);
    canvas.Ellipse(cx - 18, cy - 32, cx + 18, cy + 4);
    canvas.Pen.Width = 1;
    // The cross is drawn after the circle, so its lines run over the white fill; both are centred
    // at (cx, cy - 14).
    canvas.MoveTo(cx - 36, cy - 14);
    canvas.LineTo(cx + 36, cy - 14);
    canvas.MoveTo(cx, cy + 22);
    canvas.LineTo(cx, cy - 50);
}

} // namespace

TRowList JoystRows()
{
    return RowList(Sticks);
}

// ---- The joystick

void TJoystBT::Calculate()
{
    TFPJoystick* stick = Element();
    if (!stick) [[unlikely]]
        return;
    // Read twice: a web press that ends between the reads gives X of the
    // pressed position and Y of the returned one.
    Integer x = 0, y = 0;
    stick->GetValues(x, y);
    SetOutputValue(2, x);
    stick->GetValues(x, y);
    SetOutputValue(1, y);
    SetOutputLogic(0, stick->MouseHeld);
}

void TJoystBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    StickSymbol(*this, canvas);
}

// ---- The thumbwheel

void TRaendelBT::ResetForStart()
{
    // Both fields go back together with the queue: a PulseHigh left set would make the first step
    // with Wait at 0 drop a new event without a pulse for it.
    PulseHigh = false;
    Wait = 0;
    if (TFPRaendel* wheel = Element())
        wheel->Events.clear();
}

void TRaendelBT::Calculate()
{
    TFPRaendel* wheel = Element();
    if (!wheel) [[unlikely]]
        return;
    // One event takes twelve steps: "|CLK" goes high in step 1, steps 2 to 6 count Wait from 5
    // down to 0, step 7 writes low, steps 8 to 12 wait again, and step 13 can start the next
    // pulse.
    if (Wait > 0) {
        --Wait;
        return;
    }
    if (PulseHigh) {
        // The event stays at the front while its pulse is high and is removed only here. The queue
        // is tested again because it may have been emptied since.
        if (!wheel->Events.empty())
            wheel->Events.pop_front();
        SetOutputLogic(0, false);
        PulseHigh = false;
        Wait = HoldSteps;
        return;
    }
    if (wheel->Events.empty())
        return;
    SetOutputLogic(0, true);
    SetOutputLogic(1, wheel->Events.front().Up);
    PulseHigh = true;
    Wait = HoldSteps;
}

void TRaendelBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    StickSymbol(*this, canvas);
}
