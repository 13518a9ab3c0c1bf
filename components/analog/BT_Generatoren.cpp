/*
 * Produces wave forms, pulses, ramps and random values at the outputs of four blocks. The signal
 * and pulse generators add the counter time since LastCount to Time in Calculate, and the ramp
 * measures from StartCount, so their timing does not depend on how often Calculate runs.
 * ResetForStart has to come before the first Calculate of a run, as it takes the fresh counter
 * reading or seed. The random block counts steps instead, and BuildOutputs refits its pins after
 * construction, the dialog and loading.
 */
#include "components/analog/BT_Generatoren.h"

#include "components/analog/TimeBase.h"
#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The order of the names fixes the pin indexes used in the Calculate methods: output 0 of the
// signal generator is DWN and 4 is SIN, input 3 of the ramp is Y0 and 4 is RUN. The 32 outputs
// allowed for the random block leave room above the 17 that BitCount gives for 99999.
const TComponentRow GeneratorRowTable[] = {
    {.Class = RowClass<TBTFktGenerator>("TBTFktGenerator"),
     .TypeName = {"Signalgenerator", "Signal generator", "Générateur\rde signal"_ansi},
     .Designator = "SG",
     .HelpContext = 18445,
     .Inputs = {.Count = 2, .Names = "f,A"},
     .Outputs = {.Count = 5, .Names = "DWN,RUP,TRI,REC,SIN"}},
    {.Class = RowClass<TBTPulse>("TBTPulse"),
     .TypeName = {"Pulsgenerator", "Pulse generator", "Générateur\rde impulsion"_ansi},
     .Designator = "PG",
     .HelpContext = 18296,
     .Inputs = {.Count = 2, .Names = "TH,TL"},
     .Outputs = {.Count = 1, .Names = "CLK"}},
    {.Class = RowClass<TBTRampenGenerator>("TBTRampenGenerator"),
     .TypeName = {"Rampengenerator", "Ramp generator", "Rampe"},
     .Designator = "RG",
     .HelpContext = 18446,
     .Inputs = {.Count = 5, .Names = "Y1,Y2,T,Y0,|RUN"},
     .Outputs = {.Count = 3, .Names = "RUN,T,Y"}},
    {.Class = RowClass<TBTRandom>("TBTRandom"),
     .TypeName = {"Random\rZufallswert", "Random", "Aléatoire"_ansi},
     .Designator = "RND",
     .HelpContext = 18545,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Min = 1, .Max = 32}},
};

// The lowest frequency: zero, negative and unreadable frequencies give it.
constexpr double LowestFrequency = 0.001;

const char* const RandomModes[] = {"Analog", "Digital"};

// The same rows serve the dialog, WriteData and ReadData, so a change here also changes what is
// stored and loaded.
const TSettingField RandomSettings[] = {
    {.Caption = "Ausgang", .Flag = SettingOf<TBTRandom, &TBTRandom::Digital>, .Items = RandomModes, .Width = 90},
    // A range only the spins limit.
    {.Caption = "Bereich", .Unit = " [min]", .Value = SettingOf<TBTRandom, &TBTRandom::RangeMin>,
     .Min = -TBTRandom::MaxRange, .Max = TBTRandom::MaxRange, .Outside = TOutside::Clamp},
    {.Caption = "Bereich", .Unit = " [max]", .Value = SettingOf<TBTRandom, &TBTRandom::RangeMax>,
     .Min = -TBTRandom::MaxRange, .Max = TBTRandom::MaxRange, .Outside = TOutside::Clamp},
};

} // namespace

// ---- Signal generator

TBTFktGenerator::TBTFktGenerator(const TComponentRow& row) : TAnalogBT(row)
{
    // Replaces the row's designator, which is one text for all languages, by one that differs in
    // French.
    Designator = ByLanguage("SG", "SG", "GS");
}

void TBTFktGenerator::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // Each glyph beside its output: offsets from the right edge (the left one
    // when mirrored) and from the top edge (the bottom one when mirrored).
    const Integer x0 = Mirrored ? BodyRect.Left + 30 : BodyRect.Right - 30;
    // d is the distance of the output from the edge. Mirroring moves a glyph but does not flip its
    // shape, so a rising ramp still rises.
    const auto glyph = [&](Integer d, std::initializer_list<TPoint> points) {
        const Integer y = Mirrored ? BodyRect.Bottom - d : BodyRect.Top + d;
        std::vector<TPoint> line;
        for (const TPoint& p : points)
            line.push_back({x0 + p.X, y + p.Y});
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Width = 2;
        canvas.Pen.Color = FigureColor();
        canvas.Polyline(line);
    };
    // From here the glyphs run from output 4 (SIN) to output 0 (DWN), 40 units apart.
    glyph(40, {{-15, 0}, {-13, -4}, {-12, -5}, {-10, -7}, {-8, -8}, {-6, -7}, {-4, -5}, {-2, -2}, {-1, 0}, {0, 2},
               {2, 5}, {4, 7}, {6, 8}, {8, 7}, {10, 5}, {13, 0}});
    glyph(80, {{-15, 0}, {-15, -8}, {-1, -8}, {-1, 8}, {13, 8}, {13, 0}});
    glyph(120, {{-15, 0}, {-8, -8}, {6, 8}, {13, 0}});
    glyph(160, {{-15, 8}, {13, -8}, {13, 8}});
    glyph(200, {{-15, 8}, {-15, -8}, {13, 8}});
}

void TBTFktGenerator::ResetForStart()
{
    SetOutputValue(0, 0.0L);
    // Without a fresh reading the first step would add all the time since the last run to the
    // phase.
    LastCount = QueryPerformanceCounter();
    Time = 0.0;
}

void TBTFktGenerator::Calculate()
{
    // One reading serves both as the end of this interval and, through LastCount, as the start of
    // the next, so no time is lost between steps.
    const Int64 now = QueryPerformanceCounter();
    Time += static_cast<double>(CounterSeconds(LastCount, now));
    double f = static_cast<double>(InputValue(0));
    const Extended a = InputValue(1);
    if (!(f >= LowestFrequency))
        f = LowestFrequency;
    const double tp = 1.0 / f;
    // One period off per step at most: a frequency above the step rate lets
    // the phase run past 1 until the accumulator catches up.
    if (Time > tp)
        Time -= tp;
    // An infinite frequency has no period; the phase stays at its start.
    const Extended p = tp > 0.0 ? static_cast<Extended>(Time / tp) : 0.0L;
    // p is the phase as a fraction of the period and r the amplitude scaled by it. With f = 2, a =
    // 2 and Time = 0.125, tp is 0.5, p is 0.25 and r is 0.5: SIN gives 2, REC 2, TRI 0, RUP -1 and
    // DWN 1.
    const Extended r = a * p;
    const Extended s = std::sin(2.0L * std::numbers::pi_v<Extended> * p) * a;
    SetOutputValue(4, s);
    // For a positive amplitude the sign of the sine tells the half of the period. TRI climbs from
    // -a to a in the first half and falls back in the second; both formulas give a at p = 0.5, so
    // it does not jump there.
    if (s >= 0.0L) {
        SetOutputValue(3, a);
        SetOutputValue(2, 4.0L * r - a);
    } else {
        SetOutputValue(3, -a);
        SetOutputValue(2, 4.0L * (a - r) - a);
    }
    SetOutputValue(1, 2.0L * r - a);
    SetOutputValue(0, a - 2.0L * r);
    LastCount = now;
}

// ---- Pulse generator

TBTPulse::TBTPulse(const TComponentRow& row) : TAnalogBT(row) {}

void TBTPulse::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // The top edge relative to the centre, which makes t + 20 and t + 40 lie 20 and 40 below that
    // edge whatever the height of the body.
    const Integer t = BodyRect.Top - CentreY();
    DrawLines(canvas,
              {{-25, t + 40}, {-20, t + 40}, {-20, t + 20}, {-10, t + 20}, {-10, t + 40}, {20, t + 40}, {20, t + 20},
               {25, t + 20}},
              FigureColor(), 2);
}

void TBTPulse::ResetForStart()
{
    // A run begins with a low phase, so the first rising edge comes only after TL has passed.
    SetOutputLogic(0, false);
    LastCount = QueryPerformanceCounter();
    Time = 0.0;
    High = false;
}

// Both times are read in every step, so a new value already acts on the running phase. A step
// changes the output once at most, which means that even a phase of length 0 lasts until a later
// step.
void TBTPulse::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    Time += static_cast<double>(CounterSeconds(LastCount, now));
    double th = static_cast<double>(InputValue(0));
    double tl = static_cast<double>(InputValue(1));
    if (th < 0.0)
        th = 0.0;
    if (tl < 0.0)
        tl = 0.0;
    // The time beyond a phase's end is carried into the next phase, so the
    // mean frequency stays 1 / (th + tl).
    if (High) {
        if (Time > th) {
            Time -= th;
            High = false;
            SetOutputLogic(0, false);
        }
    } else if (Time > tl) {
        // With tl = 0.5 and Time = 0.52 the high phase starts with 0.02 s already used.
        Time -= tl;
        High = true;
        SetOutputLogic(0, true);
    }
    LastCount = now;
}

// ---- Ramp generator

TBTRampenGenerator::TBTRampenGenerator(const TComponentRow& row) : TAnalogBT(row) {}

void TBTRampenGenerator::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLines(canvas, {{40, 6}, {30, 6}, {30, -34}, {-30, 6}, {-40, 6}}, FigureColor(), 2);
}

void TBTRampenGenerator::ResetForStart()
{
    SetOutputValue(0, 0.0L);
    StartCount = QueryPerformanceCounter();
    Elapsed = 0.0;
    Running = false;
    // RUN counts as low before the first step, so an input that is low from the beginning starts
    // no ramp; it must go high first.
    LastRun = false;
}

// A change of RUN from 1 to 0 starts a ramp and a change from 0 to 1 stops it. The step that sees
// the change only switches the state; Y and T follow from the next step on.
void TBTRampenGenerator::Calculate()
{
    const bool run = InputLogic(4);
    if (run != LastRun) {
        LastRun = run;
        if (!run) {
            StartCount = QueryPerformanceCounter();
            Running = true;
            SetOutputLogic(0, true);
            // Start, end and duration are latched here, so input changes during the ramp do not
            // bend it.
            StartValue = InputValue(0);
            EndValue = InputValue(1);
            Duration = InputValue(2);
        } else {
            Running = false;
            SetOutputLogic(0, false);
        }
        return;
    }
    if (Running) {
        Elapsed = static_cast<double>(CounterSeconds(StartCount, QueryPerformanceCounter()));
        if (Duration < Elapsed) {
            SetOutputLogic(0, false);
            Running = false;
            // Elapsed has already passed the end, so T is set to the exact duration. The idle
            // branch does not write T, which keeps this value until the next ramp.
            SetOutputValue(1, Duration);
        } else {
            // Linear between the latched values: from 2 to 10 in 4 s, Elapsed = 1 gives 0.25 * 8 +
            // 2 = 4. A duration of 0 gets here only with Elapsed = 0 and takes the end value, as 0
            // / 0 is no number.
            const Extended y =
                Duration == 0.0L ? EndValue : Elapsed / Duration * (EndValue - StartValue) + StartValue;
            SetOutputValue(2, y);
            SetOutputValue(1, Elapsed);
        }
    } else {
        // While no ramp runs, Y follows the Y0 input.
        SetOutputValue(2, InputValue(3));
    }
}

// ---- Random value

TBTRandom::TBTRandom(const TComponentRow& row) : TAnalogBT(row)
{
    // Overrides of this class are not reached while the base constructor runs, so the output names
    // are set from here.
    BuildOutputs();
}

// The number of binary digits of rangeMax: 5 goes to 2 and then 1, two halvings, which gives 3.
// Values of 1 or less, negative ones included, give 1.
Integer TBTRandom::BitCount(Integer rangeMax)
{
    Integer n = 1;
    for (Integer m = rangeMax; m > 1; m /= 2)
        ++n;
    return n;
}

void TBTRandom::BuildOutputs()
{
    const Integer n = Digital ? BitCount(RangeMax) : 1;
    // The names must be renewed even when the count stays: digital mode with a maximum of 1 has
    // one output like analog mode, but it is called B0 and not A.
    if (n != OutputCount)
        SetOutputCount(n);
    else
        OutputsCreated();
}

void TBTRandom::OutputsCreated()
{
    if (!Digital) {
        NamePins(Outputs, {"A"});
        return;
    }
    // The highest bit comes first, so three outputs are B2, B1, B0. Calculate relies on the same
    // order.
    for (Integer i = 0; i < OutputCount; ++i)
        Outputs[i].Name = "B" + std::to_string(OutputCount - 1 - i);
}

void TBTRandom::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "?", 40, CentreX() - 10, CentreY() - 34);
}

void TBTRandom::ResetForStart()
{
    // Every run another sequence; under a fake clock a repeatable one.
    Source.Seed(static_cast<std::uint64_t>(QueryPerformanceCounter()));
    StepCount = 0;
}

void TBTRandom::Calculate()
{
    // The first value of a run comes in the fifth step; in the steps between, the outputs are left
    // as they are.
    if (++StepCount != 5)
        return;
    StepCount = 0;
    const Int64 width = static_cast<Int64>(RangeMax) - RangeMin;
    if (Digital) {
        // The + 1 makes RangeMax itself a possible value: 0 to 1 has width 1 but two values.
        const Int64 v = Source.Below(std::llabs(width + 1)) + RangeMin;
        for (Integer i = 0; i < OutputCount; ++i) {
            const Integer bit = OutputCount - 1 - i;
            // The unsigned cast gives a negative value its two's complement bits, so -1 sets every
            // output.
            SetOutputLogic(i, ((static_cast<std::uint64_t>(v) >> bit) & 1U) != 0);
        }
    } else {
        const double value = Source.Unit() * static_cast<double>(std::llabs(width)) + RangeMin;
        SetOutputValue(0, value);
    }
}

// The outputs follow the mode and range whatever the result.
std::span<const TSettingField> TBTRandom::Settings()
{
    return RandomSettings;
}

Integer TBTRandom::EditProperties()
{
    TSettingsSheet sheet(*this);
    TSettingRows rows(sheet, *this, Settings());
    const Integer result = sheet.Dialog().ShowModal();
    // The settings must be taken over before BuildOutputs, which derives the pin count from them.
    rows.Take();
    BuildOutputs();
    return result;
}

AnsiString TBTRandom::GetHintText()
{
    AnsiString text = TAnalogBT::GetHintText() + CR;
    if (Digital)
        return text + "digital";
    return text + std::to_string(RangeMin) + "..." + std::to_string(RangeMax);
}

void TBTRandom::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTRandom::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
    // The pin count depends on the mode and maximum just read, so this has to come last.
    BuildOutputs();
}

TRowList GeneratorRows()
{
    return RowList(GeneratorRowTable);
}
