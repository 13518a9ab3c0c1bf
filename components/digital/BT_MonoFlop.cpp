/*
 * Times pulses and delays. The two monoflops share Run, which their Calculate calls in every step
 * to catch a falling edge, reset the pulse or end it once the elapsed time is due; here stand
 * their drawing, their records and the saving of a running pulse. The switch delay splits its work
 * instead: Calculate notes an input edge in PendingOn and sets TickCount back to 0, and TimerTick
 * counts and writes the output when the delay is up. Its settings table serves the dialog and the
 * record alike.
 */
#include "components/digital/BT_MonoFlop.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/StateKeys.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

// Run reads "|E" as input 0 and the reset as the last input, so a further input belongs between
// the two. WritePulse likewise counts on "/Q" being output 0 and "Q" output 1.
const TMonoFlopRow MonoFlops[] = {
    {.Component = {.Class = RowClass<TBTMonoFlop>("TBTMonoFlop"),
                   .TypeName = {"MonoFlop", "Mono-flop", "Monoflop"},
                   .Designator = "MF",
                   .HelpContext = 18280,
                   .HasDialog = true,
                   .Inputs = {.Count = 2, .Names = "|E,/RST"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .PulseBase = 0},
    {.Component = {.Class = RowClass<TBTMonoFlopDyn>("TBTMonoFlopDyn"),
                   .TypeName = {"MonoFlop, einstellbar", "Mono-flop", "Monoflop ajustable"},
                   .Designator = "MFD",
                   .HelpContext = 18281,
                   .HasDialog = true,
                   .Inputs = {.Count = 3, .Names = "|E,T,/RST"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .PulseBase = 40},
};

const TComponentRow OnOffDelay{.Class = RowClass<TBTOnOffDelay>("TBTOnOffDelay"),
                               .TypeName = {"Schaltverzögerung"_ansi, "Switch delay", "Interrupteur\rtemporisé"_ansi},
                               .Designator = "DLY",
                               .HelpContext = 18295,
                               .HasDialog = true,
                               .Inputs = {.Count = 1, .Names = "In"},
                               .Outputs = {.Count = 1, .Names = "Out"}};

// Older files keep the monoflop's duration in ticks of 50 ms.
constexpr Extended TickSeconds = 0.05L;

// The record is written and read through this table, so changing its rows changes the file format.
// A value of 20 is 1 s; the greatest, 9999, is 499.95 s.
const TSettingField OnOffDelaySettings[] = {
    {.Caption = "Einschaltverzögerung"_ansi, .Unit = " [x 50ms]",
     .Value = SettingOf<TBTOnOffDelay, &TBTOnOffDelay::OnDelay>, .Max = TBTOnOffDelay::MaxDelay,
     .Outside = TOutside::Clamp},   // a time only the spin limits
    {.Caption = "Ausschaltverzögerung"_ansi, .Unit = " [x 50ms]",
     .Value = SettingOf<TBTOnOffDelay, &TBTOnOffDelay::OffDelay>, .Max = TBTOnOffDelay::MaxDelay,
     .Outside = TOutside::Clamp},   // a time only the spin limits
};

} // namespace

// ---- Monoflops

TRowList MonoFlopRows()
{
    // Added by itself because its row is a bare TComponentRow, while the table above holds
    // TMonoFlopRow entries.
    TRowList rows = RowList(MonoFlops);
    rows.push_back(&OnOffDelay);
    return rows;
}

TMonoFlopBase::TMonoFlopBase(const TComponentRow& row)
    : TGrundBT(row), pulseBase_(FamilyRow<TMonoFlopRow>(row).PulseBase)
{
}

void TMonoFlopBase::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    // The base line lies at the body's top + 40 for the monoflop, 40 above
    // the centre for the one with a duration input.
    const Integer base = pulseBase_ == 0 ? BodyRect.Top + 40 : c.Y - pulseBase_;
    const Integer top = base - 16;
    DrawSymbolLine(canvas, *this,
                   {{c.X - 15, base}, {c.X - 8, base}, {c.X - 8, top}, {c.X + 8, top}, {c.X + 8, base},
                    {c.X + 15, base}});
    // The falling-edge mark is drawn at input 0; on a mirrored body it sits at the right edge and
    // points left, still inwards.
    if (InputCount > 0) {
        const Integer y = Inputs[0].Y;
        const Integer edge = Mirrored ? BodyRect.Right : BodyRect.Left;
        const Integer d = Mirrored ? -16 : 16;
        DrawSymbolLine(canvas, *this, {{edge, y - 12}, {edge + d, y}, {edge, y + 12}});
    }
}

void TMonoFlopBase::ResetForStart()
{
    Triggered = false;
    WritePulse(false);
}

void TMonoFlopBase::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteBool(StateSection(section), "Triggered", Triggered);
}

void TMonoFlopBase::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    // A restored pulse runs for a full duration again.
    Triggered = ini.ReadBool(StateSection(section), "Triggered", false);
    WritePulse(Triggered);
    // A counter value from an earlier session is no base for elapsed time, so only the flag is
    // saved and the time is taken from now.
    PulseStart = QueryPerformanceCounter();
}

void TMonoFlopBase::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // Must name the same keys as SaveState writes.
    keys.Add(StateSection(section), {"Triggered"});
}

void TBTMonoFlop::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    // Fills the place of the old tick count, which ReadData still reads first whatever the
    // version.
    WriteNamedInteger(writer, "Ticks", 0);
    writer.WriteBoolean(Retrigger);
    writer.WriteFloat(Duration);
}

void TBTMonoFlop::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    // In a file before version 40 this is the final value: 20 ticks give 1 s, and Retrigger keeps
    // its present value. From 40 on the seconds read below replace it.
    Duration = reader.ReadInteger() * TickSeconds;
    if (version >= DurationVersion) {
        Retrigger = reader.ReadBoolean();
        Duration = reader.ReadFloat();
    }
    // A pulse of no duration never ends: read as none.
    if (std::isnan(Duration))
        Duration = 0.0L;
}

Integer TBTMonoFlop::EditProperties()
{
    TSettingsSheet dialog(*this);
    AnsiString duration = ValueToStr(Duration);
    dialog.Props().AddNumber(Translate("Dauer") + " [s]", duration, 0, 64, IsValueText);
    dialog.Props().AddCheck("Retrigger", Retrigger);
    const Integer result = dialog.Show();
    if (result == 1)
        Duration = EditedValue(Duration, duration);
    return result;
}

AnsiString TBTMonoFlop::GetHintText()
{
    return TMonoFlopBase::GetHintText() + CR + FormatGeneral(Duration, 15, 0) + " s";
}

void TBTMonoFlopDyn::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    // The duration is not stored, as Calculate takes it from "T" in every step.
    writer.WriteBoolean(Retrigger);
}

void TBTMonoFlopDyn::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    Retrigger = reader.ReadBoolean();
}

Integer TBTMonoFlopDyn::EditProperties()
{
    TSettingsSheet dialog(*this);
    dialog.Props().AddCheck("Retrigger", Retrigger);
    return dialog.Show();
}

// ---- Switch delay

TBTOnOffDelay::TBTOnOffDelay(const TComponentRow& row) : TGrundBT(row)
{
    NeedsTimerTick = true;
}

void TBTOnOffDelay::TimerTick()
{
    // At or past the delay: a delay lowered below the running count while
    // running still lets the edge through.
    const Integer delay = PendingOn ? OnDelay : OffDelay;
    // With a delay of 3 the third tick after the edge writes the output, so about 100 to 150 ms
    // pass. An edge back before then turns PendingOn and restarts the count, so a shorter pulse
    // never gets through. With no edge on its way the count runs on and just writes the same level
    // again.
    if (++TickCount >= delay) {
        TickCount = 0;
        SetOutputLogic(0, PendingOn);
    }
}

void TBTOnOffDelay::ResetForStart()
{
    TickCount = 0;
    // A run begins with the output at the input's level, without waiting for a delay.
    SetOutputLogic(0, InputLogic(0));
}

void TBTOnOffDelay::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyCentre(*this).X;
    const Integer t = BodyRect.Top;
    DrawSymbolLine(canvas, *this,
                   {{cx - 25, t + 40}, {cx - 20, t + 40}, {cx - 20, t + 20}, {cx + 20, t + 20}, {cx + 20, t + 40},
                    {cx + 25, t + 40}});
    DrawSymbolLine(canvas, *this, {{cx - 20, t + 40}, {cx - 10, t + 40}, {cx - 10, t + 20}});
    DrawSymbolLine(canvas, *this, {{cx + 10, t + 20}, {cx + 10, t + 40}, {cx + 20, t + 40}});
}

std::span<const TSettingField> TBTOnOffDelay::Settings()
{
    return OnOffDelaySettings;
}

void TBTOnOffDelay::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTOnOffDelay::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
}

Integer TBTOnOffDelay::EditProperties()
{
    TSettingsSheet dialog(*this);
    return ShowSettingRows(dialog, *this, Settings());
}
