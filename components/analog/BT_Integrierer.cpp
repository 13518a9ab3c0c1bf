/*
 * Integrates or differentiates an input over time read from the performance counter. Both blocks
 * keep a reference count, LastCount, and compare it with the current count in Calculate. Without a
 * sample period they act on the time elapsed since the reference; with one they act only when a
 * period is due and move the reference by whole periods, so lateness does not shift the grid.
 * ResetForStart has to set the reference before the first Calculate.
 */
#include "components/analog/BT_Integrierer.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/StateKeys.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

namespace {

const TComponentRow IntegriererRowTable[] = {
    {.Class = RowClass<TBTIntegrierer>("TBTIntegrierer"),
     .TypeName = {"Integrierer", "Integral", "Intégrale"_ansi},
     .Designator = "INT",
     .HelpContext = 18485,
     .HasDialog = true,
     .Inputs = {.Count = 2, .Names = "E,/RST"},
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTDifferenzierer>("TBTDifferenzierer"),
     .TypeName = {"Differenzierer", "Differential", "Différentiel"_ansi},
     .Designator = "DIF",
     .HelpContext = 18490,
     .HasDialog = true,
     .Inputs = {.Count = 2, .Names = "X,/RST"},
     .Outputs = {.Count = 1, .Names = "Y"}},
};

// Files before this version carry no filter record behind the differentiator.
constexpr Byte FilterRecordVersion = 40;

} // namespace

// ---- Integrator

TBTIntegrierer::TBTIntegrierer(const TComponentRow& row) : TAbtastBT(row, true) {}

void TBTIntegrierer::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "d(+)", 50, CentreX() - 34, CentreY() - 50);
}

// Takes the present count as reference, so time that passed before the start is not integrated.
void TBTIntegrierer::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    Integral = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTIntegrierer::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    if (!InputLogic(1)) {
        Integral = 0.0L;
        SetOutputValue(0, 0.0L);
        // The reference moves along while the reset is low; otherwise the whole reset time would
        // be added at the first step after it.
        LastCount = now;
        return;
    }
    const Extended ts = SamplePeriod.Seconds();
    if (ts > 0.0L) {
        // On the grid: one period per step, so a block that fell behind
        // catches up over the following steps.
        if (CounterSeconds(LastCount, now) < ts)
            return;
        // Exactly one period is added, with the input as it is now. With a period of 0.1 s and
        // input 2 each action adds 0.2; after a gap of 0.35 s three steps add 0.2 each and 0.05 s
        // stays for the next period.
        Integral = ts * InputValue(0) + Integral;
        SetOutputValue(0, Integral);
        LastCount += CounterTicks(ts);
        return;
    }
    // The present input is taken for the whole time since the last step: input 5 over 0.02 s adds
    // 0.1.
    Integral = InputValue(0) * CounterSeconds(LastCount, now) + Integral;
    SetOutputValue(0, Integral);
    LastCount = now;
}

void TBTIntegrierer::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    SaveValues(ini, section, {{"Value", &Integral}});
}

// The output is written here as well, so the restored value shows before the next Calculate, which
// may wait for its period.
void TBTIntegrierer::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    LoadValues(ini, section, {{"Value", &Integral}});
    SetOutputValue(0, Integral);
}

// Has to name the same key that SaveState and LoadState use.
void TBTIntegrierer::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Value"});
}

// ---- Differentiator

TBTDifferenzierer::TBTDifferenzierer(const TComponentRow& row) : TFilteredAbtastBT(row, FilterRecordVersion) {}

void TBTDifferenzierer::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "dx/dt", 44, CentreX() - 40, CentreY() - 50);
}

// Also runs on each step with the reset low. LastInput starts at 0, so the first action afterwards
// measures the change from 0 and not from the input's present value.
void TBTDifferenzierer::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    PeriodCount = 1;
    LastInput = 0.0L;
    SetOutputValue(0, 0.0L);
    Filter.Reset();
}

void TBTDifferenzierer::Calculate()
{
    if (!InputLogic(1)) {
        ResetForStart();
        return;
    }
    const Extended x = InputValue(0);
    const Int64 now = QueryPerformanceCounter();
    const Extended dt = CounterSeconds(LastCount, now);
    // Filtered on every step, before the period test, so the filter also gets the inputs between
    // two actions.
    const Extended xf = Filter.Filter(x);
    const Extended ts = SamplePeriod.Seconds();
    if (ts > 0.0L) {
        // Due times are counted from the reference, not from the last action: with a period of
        // 0.01 s the third action is due 0.03 s after it. Rounding to counter ticks thus enters
        // once per 1000 periods.
        if (dt < PeriodCount * ts)
            return;
        SetOutputValue(0, (xf - LastInput) / ts);
        LastInput = xf;
        if (++PeriodCount > PeriodWindow) {
            LastCount += CounterTicks(PeriodWindow * ts);
            PeriodCount = 1;
        }
        return;
    }
    // No counter time since the last action (two steps in one tick): the
    // change has no rate yet; the output holds and the next step measures
    // from the same reference.
    if (dt <= 0.0L)
        return;
    // A change from 2 to 5 within 0.5 s gives 6 per second.
    SetOutputValue(0, (xf - LastInput) / dt);
    LastInput = xf;
    LastCount = now;
}

TRowList IntegriererRows()
{
    return RowList(IntegriererRowTable);
}
