/*
 * The clocks here flip State and put it on output 0, by two kinds of timing. TBTTaktgeber and
 * TBTTaktgeber_ES count in TimerTick and flip State there, while their Calculate writes it out.
 * TBTHiTakt and TBTVCO do both in Calculate, comparing the performance counter with Reference, so
 * ResetForStart has to set Reference before the first step. The table Clocks ties the classes to
 * their names and pins, and TaktRows hands it out.
 */
#include "components/digital/BT_Takt.h"

#include "dialogs/DLG_Default.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>

namespace {

// HasDialog is set for the two classes that override EditProperties; the other two take their
// frequency from input "f" instead.
const TComponentRow Clocks[] = {
    {.Class = RowClass<TBTTaktgeber>("TBTTaktgeber"),
     .TypeName = {"Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s", "Impulsion\r0,1s...1000s"},
     .Designator = "G",
     .HelpContext = 18270,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = ""}},
    {.Class = RowClass<TBTHiTakt>("TBTHiTakt"),
     .TypeName = {"Taktgenerator\r1Hz...1kHz", "Pulse generator\r1Hz...1kHz", "Impulsion\r1Hz...1kHz"},
     .Designator = "G",
     .HelpContext = 18275,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = ""}},
    {.Class = RowClass<TBTTaktgeber_ES>("TBTTaktgeber_ES"),
     .TypeName = {"Takt, einstellbar\r0,1s...1000s", "Pulse, adjustable\r0,1s...1000s",
                  "Impulsion ajustable\r0,1s...1000s"},
     .Designator = "G",
     .HelpContext = 18285,
     .Inputs = {.Count = 1, .Names = "f"},
     .Outputs = {.Count = 1, .Names = "CLK"}},
    {.Class = RowClass<TBTVCO>("TBTVCO"),
     .TypeName = {"Takt, einstellbar\r0.01Hz...1kHz", "Pulse, adjustable\r0.01Hz...1kHz",
                  "Impulsion ajustable\r0.01Hz...1kHz"},
     .Designator = "VCO",
     .HelpContext = 18290,
     .Inputs = {.Count = 1, .Names = "f"},
     .Outputs = {.Count = 1, .Names = "CLK"}},
};

const TSettingField TaktgeberSettings[] = {
    {.Caption = "Intervall", .Unit = " [x100ms]", .Value = SettingOf<TBTTaktgeber, &TBTTaktgeber::Intervall>,
     .Min = TBTTaktgeber::MinIntervall, .Max = TBTTaktgeber::MaxIntervall,
     .Outside = TOutside::Clamp},   // a time only the spin limits
};

const TSettingField HiTaktSettings[] = {
    {.Caption = "Frequenz", .Unit = " [Hz]", .Value = SettingOf<TBTHiTakt, &TBTHiTakt::Frequency>,
     .Min = TBTHiTakt::MinFrequency, .Max = TBTHiTakt::MaxFrequency,
     .Outside = TOutside::Clamp},   // a frequency only the spin limits; it divides, so never 0
};

// Counter ticks of a span in seconds, rounded half to even.
Int64 CounterTicks(Extended seconds)
{
    // With a counter of 10 MHz, for example, half a period at 1 kHz is 0.0005 s and gives 5000
    // ticks.
    return static_cast<Int64>(std::nearbyint(seconds * PerfFrequency));
}

} // namespace

TRowList TaktRows()
{
    return RowList(Clocks);
}

void TTaktgeber::Draw(TCanvas& canvas)
{
    // The body is drawn first so that the symbol lies on top of it. The wave is centred across the
    // body but hangs from its top edge, so a taller body does not move it down.
    TGrundBT::Draw(canvas);
    const Integer cx = BodyCentre(*this).X;
    const Integer t = BodyRect.Top;
    DrawSymbolLine(canvas, *this,
                   {{cx - 25, t + 20}, {cx - 20, t + 20}, {cx - 20, t + 40}, {cx - 10, t + 40}, {cx - 10, t + 20},
                    {cx, t + 20}, {cx, t + 40}, {cx + 10, t + 40}, {cx + 10, t + 20}, {cx + 20, t + 20},
                    {cx + 20, t + 40}, {cx + 25, t + 40}});
}

// ---- Slow pulse generator

TBTTaktgeber::TBTTaktgeber(const TComponentRow& row) : TTaktgeber(row)
{
    // State changes nowhere but in TimerTick, so the clock stands still without the tick requested
    // here.
    NeedsTimerTick = true;
}

void TBTTaktgeber::TimerTick()
{
    // At or beyond the interval: an interval lowered below the count during
    // a run takes effect at the next tick.
    if (++TickCount >= Intervall) {
        // Calculate brings the new state to the output at the next step. With Intervall = 3, two
        // ticks only count and the third one flips.
        State = !State;
        TickCount = 0;
    }
}

std::span<const TSettingField> TBTTaktgeber::Settings()
{
    return TaktgeberSettings;
}

void TBTTaktgeber::WriteData(TStream& stream, TWriter& writer)
{
    // The base data go first and the settings after them; ReadData relies on the same order.
    TIOBauteil::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTTaktgeber::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TTaktgeber::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
}

Integer TBTTaktgeber::EditProperties()
{
    TSettingsSheet dialog(*this);
    // The dialog works on the same Settings list as the stored record, so a field added to the
    // table turns up in both.
    return ShowSettingRows(dialog, *this, Settings());
}

AnsiString TBTTaktgeber::GetHintText()
{
    // An Intervall of 25 reads "T = 2500 ms": two half periods of 25 ticks of 50 ms.
    return TTaktgeber::GetHintText() + CR + "T = " + std::to_string(Intervall * 100) + " ms";
}

// ---- Fixed clock

void TBTHiTakt::Calculate()
{
    // Toggle number n is due n / (2 * Frequency) seconds after Reference, at 1000 Hz after 0.5 ms,
    // 1.0 ms and so on. After a late step the missed toggles follow one per step, because Toggle
    // rises by one each time.
    const double elapsed = static_cast<double>(QueryPerformanceCounter() - Reference) / PerfFrequency;
    if (Toggle / (2.0 * Frequency) > elapsed)
        return;
    State = !State;
    SetOutputLogic(0, State);
    if (++Toggle >= ToggleWindow) {
        // The reference moves to the due time of the toggle just made, number 999, so the next one
        // becomes number 1 without a shift. At 1000 Hz that is 499.5 ms, and 0.5 ms more gives the
        // same 500 ms that toggle 1000 had before.
        Reference += CounterTicks((ToggleWindow - 1) / (2.0L * Frequency));
        Toggle = 1;
    }
}

void TBTHiTakt::ResetForStart()
{
    // A reference left from an earlier run would make toggles due at once. The output is set here
    // because Calculate writes it only on a toggle.
    Reference = QueryPerformanceCounter();
    State = false;
    SetOutputLogic(0, false);
    Toggle = 1;
}

std::span<const TSettingField> TBTHiTakt::Settings()
{
    return HiTaktSettings;
}

void TBTHiTakt::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTHiTakt::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TTaktgeber::ReadData(stream, reader, version);
    // Within its limits: the frequency divides, a damaged 0 must not reach the step.
    ReadSettingFields(*this, Settings(), reader);
}

Integer TBTHiTakt::EditProperties()
{
    TSettingsSheet dialog(*this);
    return ShowSettingRows(dialog, *this, Settings());
}

AnsiString TBTHiTakt::GetHintText()
{
    return TTaktgeber::GetHintText() + CR + "f = " + std::to_string(Frequency) + " Hz";
}

// ---- Slow clock

TBTTaktgeber_ES::TBTTaktgeber_ES(const TComponentRow& row) : TTaktgeber(row)
{
    NeedsTimerTick = true;
}

void TBTTaktgeber_ES::TimerTick()
{
    // TickLimit comes from the input at each step. An input of 1.0 gives 10, so the eleventh tick
    // flips the state.
    if (++TickCount > TickLimit) {
        State = !State;
        TickCount = 0;
    }
}

// ---- Voltage-controlled clock

void TBTVCO::Calculate()
{
    // One reading serves the whole step, so that the phase shift and the due check use the same
    // instant.
    const Int64 now = QueryPerformanceCounter();
    const Extended f = InputValue(0);
    // The result stays within the two limits, so the divisions below never meet a 0. An input that
    // is not a number fails both comparisons and gives MinFrequency.
    const Extended working = f > MaxFrequency ? MaxFrequency : f >= MinFrequency ? f : MinFrequency;
    if (working != Frequency) {
        // The phase moves to the new frequency: the last toggle's time by the
        // old half period, then the first new half period that reaches now
        // steps back once.
        Reference -= CounterTicks(1.0L / (2.0L * Frequency));
        // At least 1, because it is the divisor in the next step.
        const Int64 half = std::max<Int64>(CounterTicks(1.0L / (2.0L * working)), 1);
        if (Reference < now)
            Reference += (now - Reference + half - 1) / half * half;
        // Reference now lies at most one new half period before now. In counter ticks: last toggle
        // 900, old half 500, now 1000 and new half 350 give 400, then 1100, then 750, so the next
        // toggle is due at 1100.
        Reference -= half;
        Frequency = working;
    }
    const double elapsed = static_cast<double>(now - Reference) / PerfFrequency;
    if (1.0L / (2.0L * Frequency) > elapsed)
        return;
    // Below the lowest frequency the timing runs on without toggling.
    if (f >= MinFrequency) {
        State = !State;
        SetOutputLogic(0, State);
    }
    // Adding the half period instead of taking the current time keeps the delay of a late step
    // from piling up.
    Reference += CounterTicks(1.0L / (2.0L * Frequency));
}

void TBTVCO::ResetForStart()
{
    // If the first step reads another frequency than the one kept in Frequency, the phase shift in
    // Calculate comes first, and the first toggle need not be a full half period after the start.
    Reference = QueryPerformanceCounter();
    State = false;
    SetOutputLogic(0, false);
}
