/*
 * Drives the panel LED elements from logic levels or voltages and draws the matching symbols. The
 * single and two-colour LEDs remember the state last passed on and, separately, the state last
 * drawn, because the step and the repaint run independently of each other. The RGB LED keeps
 * neither and packs its three inputs into one colour. Data also flows back for the single LED,
 * whose sensor outputs report the mouse state of the element.
 */
#include "panel/elements/BT_LED.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/IndicatorElements.h"
#include "platform/Canvas.h"

#include <cmath>

namespace {


const TComponentRow Leds[] = {
    {.Class = RowClass<TSingleLedBT>("TBTLed"),
     .TypeName = {"LED", "LED", "Led"},
     .Designator = "LED",
     .HelpContext = 18005,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = ""},
     // The sensor outputs, none or three.
     .Outputs = {.Count = 0, .Min = 0, .Max = 3, .Names = "S,R,L"},
     .ElementClass = "TPLed"},
    {.Class = RowClass<TDuoLedBT>("TBTDuoLED"),
     .TypeName = {"Duo-LED", "Duo-LED", "Led double"},
     .Designator = "DLED",
     .HelpContext = 18010,
     .Inputs = {.Count = 2, .Names = "L1,L2"},
     .ElementClass = "TDuoLED"},
    {.Class = RowClass<TRGBLedBT>("TBTRGB_LED"),
     .TypeName = {"RGB-LED", "RGB-LED", "Led RGB"},
     .Designator = "RGB",
     .HelpContext = 18012,
     .Inputs = {.Count = 3, .Names = "R,G,B"},
     .ElementClass = "TRGBLED"},
};

} // namespace

TRowList LedRows()
{
    return RowList(Leds);
}

// ---- Shared

TColor TLedBT::LiveFill() const
{
    // Without an element the lamp circle stays grey, as it does while states are hidden.
    return Led() ? Led()->GetLedColor() : clGray;
}

void TLedBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer x = BodyRect.Left + BodyRect.Width() / 2;
    const Integer y = BodyRect.Top + BodyRect.Height() / 2 - 12;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.SetColor(ShowComponentStates ? LiveFill() : clGray);
    canvas.Ellipse(x - 10, y - 10, x + 11, y + 11);
    canvas.Pen.Width = 1;
}

// ---- Single LED

Integer TSingleLedBT::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(GetTypeName());
    dlg.SetHelpContext(HelpContext);
    // The row allows 0 to 3 outputs, but the check box knows just two cases: a count above 0 shows
    // as checked, and the sheet then leaves either three outputs or none.
    bool sensors = OutputCount > 0;
    dlg.Props->AddCheck(Translate("Sensorausgänge"_ansi), sensors);
    const Integer result = dlg.ShowModal();
    SetOutputCount(sensors ? 3 : 0);
    return result;
}

void TSingleLedBT::ResetForStart()
{
    if (ILedElement* led = Led())
        led->SetEingeschaltet(false);
    // Element and copy go to off together; otherwise an input that has the same level as a stale
    // copy would never reach the element.
    LastInput = false;
}

void TSingleLedBT::Calculate()
{
    ILedElement* led = Led();
    if (!led) [[unlikely]]
        return;
    const bool v = InputLogic(0);
    if (v != LastInput) {
        led->SetEingeschaltet(v);
        LastInput = v;
    }
    if (OutputCount > 0) {
        // On a hidden page the flags are cleared before they are read, so a hover or press left
        // from when the page was visible does not stay on the outputs.
        if (led->OnHiddenPage())
            led->ClearMouseFlags();
        // The order must match the row's output names "S,R,L".
        const bool flags[3] = {led->MouseOver(), led->RightPressed(), led->LeftPressed()};
        // The row allows at most three.
        for (Integer o = 0; o < OutputCount; ++o)
            SetOutputLogic(o, flags[o]);
    }
}

void TSingleLedBT::DrawLiveState(TCanvas& canvas)
{
    if (ILedElement* led = Led(); led && led->GetEingeschaltet() != LastShown) {
        LastShown = led->GetEingeschaltet();
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

// ---- Two-colour LED

void TDuoLedBT::ResetForStart()
{
    if (ILedElement* led = Led())
        led->SetEingeschaltet(false);
    LastStatus = 0;
}

void TDuoLedBT::Calculate()
{
    ILedElement* led = Led();
    if (!led) [[unlikely]]
        return;
    // L1 counts 1 and L2 counts 2, so the status is 0 to 3, with 3 for both inputs high.
    const Byte status = static_cast<Byte>((InputLogic(0) ? 1 : 0) + (InputLogic(1) ? 2 : 0));
    if (status != LastStatus) {
        led->SetDuoLEDStatus(status);
        LastStatus = status;
    }
}

void TDuoLedBT::DrawLiveState(TCanvas& canvas)
{
    if (ILedElement* led = Led(); led && led->GetDuoLEDStatus() != LastShown) {
        LastShown = led->GetDuoLEDStatus();
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

// ---- RGB LED

Byte TRGBLedBT::Channel(Extended volts)
{
    Extended c = volts / 5 * 255;
    // Written as a negated test so that a value that is no number, for which each comparison is
    // false, also ends at 0. Both limits must come before the cast, since converting a value
    // outside the range of Byte is undefined.
    if (!(c >= 0))
        c = 0;
    if (c > 255)
        c = 255;
    return static_cast<Byte>(std::nearbyint(c));
}

void TRGBLedBT::Calculate()
{
    ILedElement* led = Led();
    if (!led) [[unlikely]]
        return;
    // Red is the lowest byte and blue the highest: 5 V, 0 V and 2.5 V give 255, 0 and 128, packed
    // as 0x8000FF.
    const TColor colour = Channel(InputValue(0)) | Channel(InputValue(1)) << 8 | Channel(InputValue(2)) << 16;
    led->SetRGBFarbe(colour);
}
