/*
 * Samples the voltages A and B into the oscillograph window, sweep by sweep, and carries that
 * window's settings through saving and loading. SetPanelElement and ReadData both push the kept
 * settings into the window, and WriteData first pulls them back. In a run, Calculate waits for the
 * trigger, fixes the time base for the sweep and then stores at most one point a step, timed by
 * the performance counter against Reference. Draw paints the symbol's screen and, when states are
 * shown, lays the window's picture over it.
 */
#include "panel/instruments/BT_Oszillograph.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/instruments/Oscillograph.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

namespace {

const TComponentRow ScopeRowTable[] = {
    {.Class = RowClass<TBT_Scope>("TBT_Scope"),
     .TypeName = {"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"},
     .Designator = "SCP",
     .HelpContext = 18075,
     .HasDialog = false,
     .Inputs = {.Count = 3, .Names = "A,B,Trg"},
     .Outputs = {},
     .ElementClass = "TFP_Scope"},
};

constexpr Integer AInput = 0, BInput = 1, TrgInput = 2;
constexpr Integer SweepPoints = 100;

} // namespace

TRowList ScopeRows()
{
    return RowList(ScopeRowTable);
}

TBT_Scope::TBT_Scope(const TComponentRow& row) : TElementBT<TFP_Scope>(row) {}

TOscillograph* TBT_Scope::Window() const
{
    return Element() ? Element()->Window : nullptr;
}

void TBT_Scope::SetPanelElement(IFP_Element* element)
{
    TElementBT<TFP_Scope>::SetPanelElement(element);
    if (Window()) {
        UpdateWindowCaption();
        RestoreWindowSettings();
    }
}

void TBT_Scope::UpdateWindowCaption()
{
    if (TOscillograph* w = Window())
        w->setWindowTitle(AnsiToQString(
            ByLanguage<AnsiString>("2-Kanal-Scope [", "2-Channel-Scope [", "Oscilloscope 2 canaux [") +
            std::to_string(Number) + "]"));
}

void TBT_Scope::RestoreWindowSettings()
{
    TOscillograph* w = Window();
    if (!w)
        return;
    w->CB_TimeBase->setCurrentIndex(TimebaseIndex);
    w->SetTriggerIndex(TriggerIndex);
    w->SetTriggerPositiv(TriggerPositiv);
    w->Threshold = static_cast<double>(TriggerVoltage);
    w->RangeACombo->setCurrentIndex(RangeAIndex);
    w->RangeBCombo->setCurrentIndex(RangeBIndex);
    w->SetFarbStil(static_cast<TFarbStil>(FarbStil));
    // The volts come from the index the combo box holds after it was set, so the scale agrees with
    // the range shown.
    w->SetRangeA(TOscillograph::RangeIndexToVolts(w->RangeACombo->currentIndex()));
    w->SetRangeB(TOscillograph::RangeIndexToVolts(w->RangeBCombo->currentIndex()));
    w->Layout() = Print;
}

void TBT_Scope::TakeWindowSettings()
{
    const TOscillograph* w = Window();
    // Without a window the members keep what was last loaded or taken, and WriteData saves that.
    if (!w)
        return;
    WindowLeft = w->x();
    WindowTop = w->y();
    WindowWidth = w->width();
    WindowHeight = w->height();
    TimebaseIndex = w->CB_TimeBase->currentIndex();
    TriggerIndex = w->TriggerIndex;
    TriggerPositiv = w->TriggerPositiv;
    TriggerVoltage = w->Threshold;
    RangeAIndex = w->RangeACombo->currentIndex();
    RangeBIndex = w->RangeBCombo->currentIndex();
    FarbStil = w->FarbStil;
    Print = w->Layout();
}

// ---- The record

void TBT_Scope::WriteData(TStream& stream, TWriter& writer)
{
    TElementBT<TFP_Scope>::WriteData(stream, writer);
    TakeWindowSettings();
    // ReadData takes the fields in this order, so a new one can only go at the end and behind a
    // version check, as Print does.
    WriteNamedInteger(writer, "WindowLeft", WindowLeft);
    WriteNamedInteger(writer, "WindowTop", WindowTop);
    WriteNamedInteger(writer, "WindowWidth", WindowWidth);
    WriteNamedInteger(writer, "WindowHeight", WindowHeight);
    writer.WriteInteger(TimebaseIndex);
    writer.WriteInteger(TriggerIndex);
    writer.WriteBoolean(TriggerPositiv);
    writer.WriteFloat(TriggerVoltage);
    writer.WriteInteger(RangeAIndex);
    writer.WriteInteger(RangeBIndex);
    WriteNamedInteger(writer, "ColourScheme", FarbStil);
    Print.Write(writer);
}

void TBT_Scope::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TElementBT<TFP_Scope>::ReadData(stream, reader, version);
    WindowLeft = reader.ReadInteger();
    WindowTop = reader.ReadInteger();
    WindowWidth = reader.ReadInteger();
    WindowHeight = reader.ReadInteger();
    // A timebase or range outside the window's lists damages the record: the
    // window would sample or scale by none of them.
    TimebaseIndex = reader.ReadIntegerWithin(0, TOscillograph::TimebaseCount - 1, [] { return Translate("Zeitbasis"); });
    TriggerIndex = reader.ReadInteger();
    TriggerPositiv = reader.ReadBoolean();
    TriggerVoltage = reader.ReadFloat();
    RangeAIndex = reader.ReadIntegerWithin(0, TOscillograph::RangeCount - 1, [] { return Translate("Bereich") + " A"; });
    RangeBIndex = reader.ReadIntegerWithin(0, TOscillograph::RangeCount - 1, [] { return Translate("Bereich") + " B"; });
    FarbStil = reader.ReadInteger();
    if (version >= fvLooks)
        Print.Read(reader);
    RestoreWindowSettings();
}

// ---- The run

void TBT_Scope::ResetForStart()
{
    Position = 0;
    Reference = QueryPerformanceCounter();
    TOscillograph* w = Window();
    if (!w)
        return;
    w->SetAufnahme(false);
    // Both channels are set to zero over all points without drawing, so a sweep starts from an
    // empty record.
    for (Integer i = 0; i < TOscillograph::PointCount; ++i) {
        w->StoreSample(i, 0, false, 0);
        w->StoreSample(i, 1, false, 0);
    }
}

void TBT_Scope::Calculate()
{
    TOscillograph* w = Window();
    if (!w)
        return;
    const Extended a = InputValue(AInput);
    const Extended b = InputValue(BInput);
    // A running sweep skips the trigger; LastTrigger then stays at the value that was compared
    // last.
    bool start = w->Aufnahme;
    if (!start) {
        const Integer trigger = w->TriggerIndex;
        // Index 2 watches A, 3 watches B and 4 watches Trg for a crossing of the threshold. Rising
        // at 2.5, a last value of 2.4 and a new one of 2.5 start the sweep.
        if (trigger >= 2 && trigger <= 4) {
            const Extended v = trigger == 2 ? a : trigger == 3 ? b : InputValue(TrgInput);
            const Extended threshold = w->Threshold;
            start = w->TriggerPositiv ? v >= threshold && LastTrigger < threshold
                                      : v <= threshold && LastTrigger >= threshold;
            // Kept in each waiting step. After a rising start it lies at or above the threshold,
            // so the next sweep needs a waiting step below it first.
            LastTrigger = v;
        } else {
            // Index 1 starts one sweep each time it is armed; any other index runs freely, sweep
            // after sweep.
            start = trigger == 1 ? w->TriggerArmed : true;
        }
        if (start) {
            MsPerDivision = w->GetTimebaseMs();
            // A frequency of 0 would make SampleTicks 0, and each step would then store a point
            // whatever the time base.
            const double frequency = PerfFrequency > 0 ? PerfFrequency : 1e9;
            // Ten points make a division: 50 ms per division is 5 ms a point, or 5,000,000 ticks
            // at 1e9 per second, and the 100 points take 500 ms.
            SampleTicks = static_cast<Int64>(std::nearbyint(MsPerDivision / 10000.0 * frequency));
            w->SetAufnahme(true);
            w->TriggerArmed = false;
            Position = 0;
            // Fixed at the start of the sweep: an input that is not connected then stores no
            // points until the next one.
            w->DrawA = Inputs[AInput].Connected;
            w->DrawB = Inputs[BInput].Connected;
        }
    }
    const Int64 now = QueryPerformanceCounter();
    if (!w->Aufnahme) {
        // Reference follows the clock while waiting, so the first point is timed from the last
        // waiting step and the wait leaves no backlog to catch up.
        Reference = now;
        return;
    }
    if (now - Reference < SampleTicks)
        return;
    // A fixed rate: late steps catch up one point a step.
    Reference += SampleTicks;
    // Above 20 ms per division each point is drawn as it is stored; faster sweeps are stored
    // unseen and painted once at their end.
    const bool drawNow = MsPerDivision > 20;
    if (w->DrawA)
        w->StoreSample(Position, 0, drawNow, static_cast<double>(a));
    if (w->DrawB)
        w->StoreSample(Position, 1, drawNow, static_cast<double>(b));
    if (++Position >= SweepPoints) {
        w->SetAufnahme(false);
        Position = 0;
        if (!drawNow)
            w->RepaintScreen();
    }
}

// ---- Symbol

void TBT_Scope::Draw(TCanvas& canvas)
{
    // The live screen lies on the symbol's grey screen: the states come last.
    const bool states = ShowComponentStates;
    // This is a global setting, so it must be put back right after the base has drawn, before
    // anything else reads it.
    ShowComponentStates = false;
    TGrundBT::Draw(canvas);
    ShowComponentStates = states;
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Pen.Color = 0x000000;
    canvas.Pen.Width = 1;
    canvas.Brush.SetColor(0x808080);
    canvas.Rectangle(cx - 38, cy - 52, cx + 38, cy + 24);
    canvas.Pen.Color = 0xFFFFFF;
    canvas.MoveTo(cx - 36, cy - 14);
    // The zero line lies midway between the frame's edges: cy - 52 and cy + 24 give cy - 14.
    canvas.LineTo(cx + 36, cy - 14);
    if (states)
        DrawLiveState(canvas);
}

void TBT_Scope::DrawLiveState(TCanvas& canvas)
{
    if (const TOscillograph* w = Window()) {
        const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
        const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
        // The picture lies 2 inside the frame on each side, so the frame drawn by Draw stays
        // visible.
        w->DrawScreen(canvas, Rect(cx - 36, cy - 50, cx + 36, cy + 22), false);
    }
    // The base's states come last and so lie on top of the picture; with no window they are all
    // that is drawn.
    TElementBT<TFP_Scope>::DrawLiveState(canvas);
}
