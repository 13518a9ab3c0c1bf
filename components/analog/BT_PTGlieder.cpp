/*
 * Steps two lags and a lagged differentiator against the performance counter, so their curves
 * follow real time rather than the number of simulation steps. ResetForStart takes the first
 * reference; Calculate measures from LastCount, waits for the sample period if there is one,
 * computes a new state and moves the reference on. Both lags share one class, in which the order
 * from the row picks the formula, the curve and the saved keys. SaveState, LoadState and
 * DeclareStateKeys must name the same keys.
 */
#include "components/analog/BT_PTGlieder.h"

#include "dialogs/DLG_Default.h"
#include "engine/StateKeys.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>

namespace {

constexpr TPinSide OutputY{.Count = 1, .Names = "Y"};

// /RST must stay the last input, since Calculate finds it at InputCount - 1; Step reads the pins
// before it by fixed position.
const TPTRow Lags[] = {
    {.Component = {.Class = RowClass<TPTGlied>("TBTPT1"),
                   .TypeName = {"PT1", "PT1", "PT1"},
                   .Designator = "PT1-",
                   .HelpContext = 18838,
                   .HasDialog = true,
                   .Inputs = {.Count = 4, .Names = "X,P,1/T1,/RST"},
                   .Outputs = OutputY},
     .Order = 1},
    {.Component = {.Class = RowClass<TPTGlied>("TBTPT2"),
                   .TypeName = {"PT2", "PT2", "PT2"},
                   .Designator = "PT2-",
                   .HelpContext = 18841,
                   .HasDialog = true,
                   .Inputs = {.Count = 5, .Names = "X,P,1/T,D,/RST"},
                   .Outputs = OutputY},
     .Order = 2},
};

// The third pin is the time T1 itself, whereas the lags take its reciprocal.
const TComponentRow DT1[] = {
    {.Class = RowClass<TBTDT1>("TBTDT1"),
     .TypeName = {"DT1", "DT1", "DT1"},
     .Designator = "DT1-",
     .HelpContext = 18842,
     .HasDialog = true,
     .Inputs = {.Count = 3, .Names = "X,KD,T1"},
     .Outputs = OutputY},
};

// Files before this version carry no filter record behind the DT1 element.
constexpr Byte DT1FilterRecordVersion = 45;

// To +-limit; a value that compares with nothing lands on +limit.
Extended Bound(Extended v, Extended limit)
{
    if (!(v <= limit))
        v = limit;
    if (v < -limit)
        v = -limit;
    return v;
}

} // namespace

// ---- PT1 and PT2

TPTGlied::TPTGlied(const TComponentRow& row) : TAbtastBT(row, true), pt_(FamilyRow<TPTRow>(row)) {}

void TPTGlied::Draw(TCanvas& canvas)
{
    if (pt_.Order == 1) {
        DrawFramedCurve(canvas, {{-38, 23}, {-36, -6}, {-32, -21}, {-24, -28}, {-8, -32}, {14, -34}, {38, -34}});
        return;
    }
    DrawFramedCurve(canvas, {{-38, 24}, {-31, -24}, {-27, -33}, {-25, -35}, {-23, -36}, {-20, -35}, {-15, -25},
                             {-13, -23}, {-10, -22}, {-4, -28},  {-1, -30},  {0, -30},   {3, -28},   {6, -25},
                             {8, -24},   {12, -26},  {38, -26}});
}

void TPTGlied::ResetForStart()
{
    // Without a fresh reference the first step would count all the time since the previous run.
    LastCount = QueryPerformanceCounter();
    Rate = 0.0L;
    State = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TPTGlied::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    // Tested before the period, so a low /RST acts in the next step instead of waiting for the
    // grid. Moving the reference along keeps the time spent in reset out of the first action
    // afterwards.
    if (!InputLogic(InputCount - 1)) {
        Rate = 0.0L;
        State = 0.0L;
        SetOutputValue(0, 0.0L);
        LastCount = now;
        return;
    }
    const Extended ts = SamplePeriod.Seconds();
    if (ts > 0.0L) {
        if (CounterSeconds(LastCount, now) < ts)
            return;
        Step(ts, true);
        // Advancing by the period rather than to now keeps the grid: with 0.1 s and a step at 0.13
        // s the next action is due at 0.20 s, not 0.23 s. Periods missed in a pause are made up
        // one per call.
        LastCount += CounterTicks(ts);
        return;
    }
    Step(CounterSeconds(LastCount, now), false);
    LastCount = now;
}

void TPTGlied::Step(Extended dt, bool periodic)
{
    const Extended x = InputValue(0);
    const Extended p = InputValue(1);
    const Extended k = InputValue(2);
    if (pt_.Order == 1) {
        // With k = 1/T1, state 0, x = 10, k = 2 and dt = 0.1 give 2. The gain p scales only the
        // output, so a change of P shows at the next action without a lag.
        Extended state = dt * (x - State) * k + State;
        if (!periodic)
            state = Bound(state, PT1StateLimit);
        if (std::isfinite(state))
            State = state;
        SetOutputValue(0, p * state);
        return;
    }
    const Extended d = InputValue(3);
    // Rate holds T y', not y', which is why both lines carry one factor k. From rest, x = p = k =
    // 1 and dt = 0.1 give a rate of 0.1 and then a state of 0.01.
    Extended rate = dt * ((p * x - State) - 2.0L * d * Rate) * k + Rate;
    if (periodic)
        rate = Bound(rate, PT2StateLimit);
    Extended state = dt * rate * k + State;
    if (periodic)
        state = Bound(state, PT2StateLimit);
    // Both are taken or neither, so the stored rate and state come from the same action.
    if (std::isfinite(rate) && std::isfinite(state)) {
        Rate = rate;
        State = state;
    }
    SetOutputValue(0, state);
}

void TPTGlied::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    if (pt_.Order == 1)
        SaveValues(ini, section, {{"Value", &State}});
    else
        SaveValues(ini, section, {{"Value1", &Rate}, {"Value2", &State}});
}

// Y shows the stored state itself until the first action (for PT1 that
// writes P x y).
void TPTGlied::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    if (pt_.Order == 1)
        LoadValues(ini, section, {{"Value", &State}});
    else
        LoadValues(ini, section, {{"Value1", &Rate}, {"Value2", &State}});
    SetOutputValue(0, State);
}

void TPTGlied::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    if (pt_.Order == 1)
        keys.Add(StateSection(section), {"Value"});
    else
        keys.Add(StateSection(section), {"Value1", "Value2"});
}

// ---- DT1

TBTDT1::TBTDT1(const TComponentRow& row) : TFilteredAbtastBT(row, DT1FilterRecordVersion) {}

void TBTDT1::Draw(TCanvas& canvas)
{
    DrawFramedCurve(canvas, {{-38, -26}, {-17, -1}, {-7, 9}, {6, 16}, {19, 20}, {38, 21}});
}

// The last filtered input stays from the previous run, unless it is no
// finite number: then it would keep every later action at NaN.
void TBTDT1::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    State = 0.0L;
    SetOutputValue(0, 0.0L);
    Filter.Reset();
    if (!std::isfinite(LastInput))
        LastInput = 0.0L;
}

void TBTDT1::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    const Extended dt = CounterSeconds(LastCount, now);
    const Extended x = InputValue(0);
    const Extended kd = InputValue(1);
    const Extended t1 = InputValue(2);
    // Filtered in every step, before the period is tested, so the filter also sees the samples
    // between two actions.
    const Extended xf = Filter.Filter(x);
    const Extended ts = SamplePeriod.Seconds();
    // The period decides only when to act; the formula uses the measured time, such as 0.13 s for
    // a period of 0.1 s.
    if (!(dt >= ts || ts == 0.0L))
        return;
    // T1 + dt of zero (T1 = 0 with no counter time since the last action, or
    // T1 = -dt) has no backward-Euler step: the action waits for the next
    // step, which measures from the same reference.
    const Extended denominator = t1 + dt;
    if (denominator == 0.0L)
        return;
    // With T1 = 0.9, KD = 2 and dt = 0.1, an input jump from 0 to 1 gives 2 / 1.0 = 2; the next
    // equal step without a change gives 2 * 0.9 = 1.8, the start of the decay.
    const Extended state = (State * t1 + (xf - LastInput) * kd) / denominator;
    SetOutputValue(0, state);
    if (!std::isfinite(state) || !std::isfinite(xf))
        return;
    State = state;
    LastInput = xf;
    LastCount = now;
}

void TBTDT1::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    SaveValues(ini, section, {{"Value", &State}});
}

void TBTDT1::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    LoadValues(ini, section, {{"Value", &State}});
    SetOutputValue(0, State);
}

void TBTDT1::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Value"});
}

TRowList PTGliederRows()
{
    TRowList rows = RowList(Lags);
    // DT1 is a plain component row without an order, so it is appended separately; the pointer
    // stays valid because the table has static storage.
    rows.push_back(&DT1[0]);
    return rows;
}
