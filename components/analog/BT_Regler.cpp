/*
 * Implements controller blocks that compare a set point with an actual value. The PI, PID and PD
 * blocks work in real time: ResetForStart takes a counter reference, and Calculate waits for the
 * sample period, forms the output from the time since that reference and clamps it to OutputMin
 * and OutputMax. These three share one settings sheet and the handling of the limits, and each
 * reads its record in the order it was written. The two-position block needs no clock and
 * remembers only whether it is on. The integral and the on state can be saved and loaded; the PD
 * block saves neither.
 */
#include "components/analog/BT_Regler.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/StateKeys.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <cmath>

namespace {

// The pins are read by position, so their order is fixed: /RST is input 4 of the PI and input 5 of
// the PID.
const TComponentRow ReglerRowTable[] = {
    {.Class = RowClass<TBT_P_Regler>("TBT_P_Regler"),
     .TypeName = {"P-Regler", "P controller", "Contrôleur-P"_ansi},
     .Designator = "P-",
     .HelpContext = 18844,
     .Inputs = {.Count = 3, .Names = "X+,X-,KP"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBT_PI_Regler>("TBT_PI_Regler"),
     .TypeName = {"PI-Regler", "PI controller", "Contrôleur-PI"_ansi},
     .Designator = "PI-",
     .HelpContext = 18847,
     .HasDialog = true,
     .Inputs = {.Count = 5, .Names = "X+,X-,KP,KI,/RST"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBT_PID_Regler>("TBT_PID_Regler"),
     .TypeName = {"PID-Regler", "PID controller", "Contrôleur-PID"_ansi},
     .Designator = "PID-",
     .HelpContext = 18853,
     .HasDialog = true,
     .Inputs = {.Count = 6, .Names = "X+,X-,KP,KI,KD,/RST"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBT_PD_Regler>("TBT_PD_Regler"),
     .TypeName = {"PD-Regler", "PD controller", "Contrôleur-PD"_ansi},
     .Designator = "PD-",
     .HelpContext = 18850,
     .HasDialog = true,
     .Inputs = {.Count = 4, .Names = "X+,X-,KP,KD"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBT_2_Punkt_Regler>("TBT_2_Punkt_Regler"),
     .TypeName = {"2-Punkt-Regler", "Two-position\rcontroller", "Contrôleur\rdeux-positions"_ansi},
     .Designator = "2HYS-",
     .HelpContext = 18856,
     .Inputs = {.Count = 3, .Names = "X+,X-,HYS"},
     .Outputs = {.Count = 1, .Names = "ON"}},
};

} // namespace

// ---- Shared sheet and record parts

Integer TReglerBT::EditController(TFilter* filter, Extended* start)
{
    // Either argument may be null: the PI passes no filter and the PD no start value, and the
    // matching rows are then left out.
    TSettingsSheet sheet(*this);
    TPropScrollbox& props = sheet.Props();
    SamplePeriod.AddRow(props);
    props.AddCaption(Translate("Ausgang"));
    // The rows edit local texts, which must live until the sheet has closed and are turned back
    // into numbers only then.
    AnsiString minText = ValueToStr(OutputMin);
    AnsiString maxText = ValueToStr(OutputMax);
    props.AddRange(Translate("Grenze") + " [min/max]", minText, maxText, 0, IsValueText);
    // Declared outside the branch because it is read again after the sheet has closed.
    AnsiString initText;
    if (start) {
        props.AddCaption("Integration");
        initText = ValueToStr(*start);
        props.AddNumber("Init", initText, 0, 64, IsValueText);
    }
    if (filter)
        filter->AddRows(props);
    const Integer result = sheet.Show();
    if (filter)
        filter->Apply();
    // The values are applied whatever Show returned.
    OutputMin = FiniteParameter(EditedValue(OutputMin, minText), DefaultOutputMin);
    OutputMax = FiniteParameter(EditedValue(OutputMax, maxText), DefaultOutputMax);
    if (start)
        *start = FiniteParameter(EditedValue(*start, initText), 0.0L);
    SamplePeriod.Apply();
    return result;
}

void TReglerBT::WriteLimits(TWriter& writer)
{
    // Minimum first, as ReadLimits expects; swapping the two would exchange the limits of stored
    // blocks.
    writer.WriteFloat(OutputMin);
    writer.WriteFloat(OutputMax);
}

// A limit that is not a number would hold the output at NaN (max is taken
// when it is not >= the value): it reads as the default.
void TReglerBT::ReadLimits(TReader& reader)
{
    OutputMin = FiniteParameter(reader.ReadFloat(), DefaultOutputMin);
    OutputMax = FiniteParameter(reader.ReadFloat(), DefaultOutputMax);
}

// ---- P

TBT_P_Regler::TBT_P_Regler(const TComponentRow& row) : TAnalogBT(row) {}

void TBT_P_Regler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFramedLines(canvas, {{{-39, -34}, {39, -34}}});
}

// ---- PI

TBT_PI_Regler::TBT_PI_Regler(const TComponentRow& row) : TReglerBT(row, false) {}

void TBT_PI_Regler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFramedLines(canvas, {{{-36, 24}, {-36, -14}, {38, -44}}});
}

void TBT_PI_Regler::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    // The output is not written here, so it keeps its value until the first action.
    Integral = IntegralStart;
}

void TBT_PI_Regler::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    // The reset reloads the integral and the reference, and the step goes on:
    // with "Max" it acts from the start value, with a period it cannot act.
    if (!InputLogic(4)) {
        Integral = IntegralStart;
        LastCount = now;
    }
    // Positive while the actual value X- lies below the set point X+.
    const Extended e = InputValue(0) - InputValue(1);
    const Extended kp = InputValue(2);
    const Extended ki = InputValue(3);
    const Extended dt = CounterSeconds(LastCount, now);
    const Extended ts = SamplePeriod.Seconds();
    const bool continuous = ts <= 0.0L;
    if (!(continuous || dt >= ts))
        return;
    // Clamping the integral as well as the sum stops it from winding up: with limits 0 and 10 and
    // the integral at 10, a lasting positive error (KI positive) adds nothing, and the first
    // negative error lowers it at once.
    Integral = LimitToRange(e * ki * dt + Integral, OutputMin, OutputMax);
    // For e = 2, KP = 3, KI = 0.5, dt = 0.1 and an integral of 1, the integral becomes 1.1 and Y
    // becomes 6 + 1.1 = 7.1, if the limits allow it.
    SetOutputValue(0, LimitToRange(e * kp + Integral, OutputMin, OutputMax));
    if (continuous)
        LastCount = now;
    else
        LastCount += CounterTicks(ts);
}

Integer TBT_PI_Regler::EditProperties()
{
    // No filter is passed, since the PI has no derivative part to smooth.
    return EditController(nullptr, &IntegralStart);
}

void TBT_PI_Regler::WriteData(TStream& stream, TWriter& writer)
{
    TAbtastBT::WriteData(stream, writer);
    WriteLimits(writer);
    writer.WriteFloat(IntegralStart);
}

void TBT_PI_Regler::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAbtastBT::ReadData(stream, reader, version);
    ReadLimits(reader);
    // Read after the limits, as written. A start value that is not finite becomes 0, since
    // ResetForStart copies it straight into the integral.
    IntegralStart = FiniteParameter(reader.ReadFloat(), 0.0L);
}

void TBT_PI_Regler::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    SaveValues(ini, section, {{"Value", &Integral}});
}

void TBT_PI_Regler::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    // Must run after ResetForStart, which would overwrite the loaded integral with the start
    // value. Y follows at the next action.
    LoadValues(ini, section, {{"Value", &Integral}});
}

void TBT_PI_Regler::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Value"});
}

// ---- PID

TBT_PID_Regler::TBT_PID_Regler(const TComponentRow& row) : TReglerBT(row, false) {}

void TBT_PID_Regler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFramedLines(canvas, {{{-36, -52}, {-36, -14}, {38, -44}}});
}

// The last filtered error stays from the previous run, unless it is no
// finite number: then every later derivative part would be NaN.
void TBT_PID_Regler::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    Integral = IntegralStart;
    Filter.Reset();
    if (!std::isfinite(LastError))
        LastError = 0.0L;
}

void TBT_PID_Regler::Calculate()
{
    // Acts in every step while /RST is low, also between two actions. Unlike in the PI, the time
    // reference stays, so the next action integrates from the start value over the usual time.
    if (!InputLogic(5))
        Integral = IntegralStart;
    const Int64 now = QueryPerformanceCounter();
    const Extended e = InputValue(0) - InputValue(1);
    const Extended kp = InputValue(2);
    const Extended ki = InputValue(3);
    const Extended kd = InputValue(4);
    // Runs before the period is tested, so the filter also takes in the samples between two
    // actions.
    const Extended ef = Filter.Filter(e);
    const Extended dt = CounterSeconds(LastCount, now);
    const Extended ts = SamplePeriod.Seconds();
    // A period only delays the action; the formulas below use the time really passed, such as 0.13
    // s for a period of 0.1 s.
    if (!(dt >= ts || ts == 0.0L))
        return;
    // No counter time since the last action (two steps in one tick): the
    // derivative has no rate yet; the output holds until time has passed.
    if (dt <= 0.0L)
        return;
    Integral = LimitToRange(ki * e * dt + Integral, OutputMin, OutputMax);
    // Only the derivative part uses the filtered error. With KP = 2, e = 1, an integral of 3, KD =
    // 0.5, a filtered error rising from 0.8 to 1 and dt = 0.1, the sum is 2 + 3 + 1 = 6 before
    // clamping.
    SetOutputValue(0, LimitToRange(kp * e + Integral + (ef - LastError) * kd / dt, OutputMin, OutputMax));
    // Error and time reference move together and only on an action, because the next derivative
    // divides the change of the one by the span of the other.
    LastError = ef;
    LastCount = now;
}

Integer TBT_PID_Regler::EditProperties()
{
    return EditController(&Filter, &IntegralStart);
}

void TBT_PID_Regler::WriteData(TStream& stream, TWriter& writer)
{
    TAbtastBT::WriteData(stream, writer);
    WriteLimits(writer);
    writer.WriteFloat(IntegralStart);
    Filter.WriteTo(writer);
}

void TBT_PID_Regler::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAbtastBT::ReadData(stream, reader, version);
    ReadLimits(reader);
    IntegralStart = FiniteParameter(reader.ReadFloat(), 0.0L);
    // The filter's part comes last in the record, behind the start value.
    Filter.ReadFrom(reader);
}

void TBT_PID_Regler::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    SaveValues(ini, section, {{"Value", &Integral}});
}

void TBT_PID_Regler::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    LoadValues(ini, section, {{"Value", &Integral}});
}

void TBT_PID_Regler::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Value"});
}

// ---- PD

TBT_PD_Regler::TBT_PD_Regler(const TComponentRow& row) : TReglerBT(row, false) {}

void TBT_PD_Regler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFramedLines(canvas, {{{-36, -52}, {-36, 6}, {38, 6}}});
}

void TBT_PD_Regler::ResetForStart()
{
    LastCount = QueryPerformanceCounter();
    Filter.Reset();
    // As in the PID, the last error outlives the run unless it is not finite.
    if (!std::isfinite(LastError))
        LastError = 0.0L;
}

void TBT_PD_Regler::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    const Extended dt = CounterSeconds(LastCount, now);
    const Extended e = InputValue(0) - InputValue(1);
    const Extended kp = InputValue(2);
    const Extended kd = InputValue(3);
    const Extended ef = Filter.Filter(e);
    const Extended ts = SamplePeriod.Seconds();
    if (!(dt >= ts || ts == 0.0L))
        return;
    if (dt <= 0.0L)   // as the PID: no rate without counter time
        return;
    // Without an integral, a constant error leaves just KP times e: 3 * 2 gives 6 for as long as
    // the error lasts.
    SetOutputValue(0, LimitToRange(kp * e + (ef - LastError) * kd / dt, OutputMin, OutputMax));
    LastError = ef;
    LastCount = now;
}

Integer TBT_PD_Regler::EditProperties()
{
    // No start value is passed, since the PD has no integral.
    return EditController(&Filter, nullptr);
}

void TBT_PD_Regler::WriteData(TStream& stream, TWriter& writer)
{
    TAbtastBT::WriteData(stream, writer);
    WriteLimits(writer);
    // Follows the limits directly; unlike the PID record, this one has no start value in between.
    Filter.WriteTo(writer);
}

void TBT_PD_Regler::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAbtastBT::ReadData(stream, reader, version);
    ReadLimits(reader);
    Filter.ReadFrom(reader);
}

// ---- Two-position

TBT_2_Punkt_Regler::TBT_2_Punkt_Regler(const TComponentRow& row) : TAnalogBT(row) {}

void TBT_2_Punkt_Regler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // The lower level runs to 10 and the upper one starts at -10; the two verticals close this
    // overlap to the hysteresis loop.
    DrawFramedLines(canvas, {{{-39, 6}, {10, 6}}, {{-10, -34}, {39, -34}}, {{-10, -34}, {-10, 6}}, {{10, -34}, {10, 6}}});
}

void TBT_2_Punkt_Regler::Calculate()
{
    const Extended setPoint = InputValue(0);
    const Extended actual = InputValue(1);
    const Extended hys = InputValue(2);
    // With a set point of 20 and a hysteresis of 2 it turns on below 19 and off above 21; in
    // between, the last state holds. The output is written only on a change.
    if (!On && actual < setPoint - hys / 2.0L) {
        On = true;
        SetOutputLogic(0, true);
    }
    if (On && actual > setPoint + hys / 2.0L) {
        On = false;
        SetOutputLogic(0, false);
    }
}

void TBT_2_Punkt_Regler::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteBool(StateSection(section), "Status", On);
}

void TBT_2_Punkt_Regler::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    // A missing key reads as off. The output must be set here, because Calculate writes it only
    // when the state changes.
    On = ini.ReadBool(StateSection(section), "Status", false);
    SetOutputLogic(0, On);
}

void TBT_2_Punkt_Regler::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Status"});
}

TRowList ReglerRows()
{
    return RowList(ReglerRowTable);
}
