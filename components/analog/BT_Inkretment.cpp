/*
 * Implements two blocks that act on the falling edge of a clock input: an accumulator that steps
 * its value up or down, and a delay line that passes a value on after a set number of clocks. Both
 * find the edge by comparing the clock with LastClock, which Calculate has to update in every
 * step. The accumulator's value can be saved and loaded as state. The delay line keeps its samples
 * in the ring Cells, and every change of Length has to go through SetLength so that ring and index
 * fit it.
 */
#include "components/analog/BT_Inkretment.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

const TComponentRow InkretmentRowTable[] = {
    {.Class = RowClass<TBT_Inkretment>("TBT_Inkretment"),
     .TypeName = {"Inkrementation", "Incrementation", "Incrémentation"_ansi},
     .Designator = "INC",
     .HelpContext = 18426,
     .Inputs = {.Count = 5, .Names = "INC,U/D,|CLK,/RST,RES"},
     .Outputs = {.Count = 1, .Names = "Z"}},
    {.Class = RowClass<TBT_AnalogDelay>("TBT_AnalogDelay"),
     .TypeName = {"Analogverzögerung"_ansi, "Analogue delay", "Délai analogique"_ansi},
     .Designator = "ADL",
     .HelpContext = 18427,
     .HasDialog = true,
     .Inputs = {.Count = 2, .Names = "IN,|CLK"},
     .Outputs = {.Count = 1, .Names = "OUT"}},
};

// The length sizes the ring: a length beyond it damages the record.
const TSettingField AnalogDelaySettings[] = {
    {.Caption = "Verzögerung"_ansi, .Unit = " [x CLK]", .Value = SettingOf<TBT_AnalogDelay, &TBT_AnalogDelay::Length>,
     .Min = TBT_AnalogDelay::MinLength, .Max = TBT_AnalogDelay::MaxLength},
};

} // namespace

// ---- Incrementer

TBT_Inkretment::TBT_Inkretment(const TComponentRow& row) : TAnalogBT(row) {}

void TBT_Inkretment::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, "INC", FigureColor());
}

// The reset input works by level and goes before the clock: while it is 0, Value follows RES and
// edges have no effect. Otherwise a falling edge adds or subtracts INC, so 10 with INC = 2.5 and
// U/D = 0 becomes 7.5.
void TBT_Inkretment::Calculate()
{
    const Extended inc = InputValue(0);
    const bool up = InputLogic(1);
    const bool clock = InputLogic(2);
    if (!InputLogic(3))
        Value = InputValue(4);
    else if (LastClock && !clock)
        Value = up ? Value + inc : Value - inc;
    SetOutputValue(0, Value);
    // Updated during reset too, so an edge that fell in that time is not counted afterwards.
    LastClock = clock;
}

void TBT_Inkretment::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    WriteStateValue(ini, StateSection(section), "Z", Value);
}

void TBT_Inkretment::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    // Only the value is restored here; the output shows it after the next Calculate.
    Value = ReadStateValue(ini, StateSection(section), "Z");
}

void TBT_Inkretment::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // Must name the same section and key that SaveState and LoadState use.
    keys.Add(StateSection(section), {"Z"});
}

// ---- Analog delay

TBT_AnalogDelay::TBT_AnalogDelay(const TComponentRow& row) : TAnalogBT(row)
{
    SetLength(Length);
}

std::span<const TSettingField> TBT_AnalogDelay::Settings()
{
    return AnalogDelaySettings;
}

// Keeps the rule Calculate indexes by: Cells has exactly Length entries and Position lies inside
// them. The stored samples are lost, even if the length stays the same.
void TBT_AnalogDelay::SetLength(Integer n)
{
    Length = std::clamp(n, MinLength, MaxLength);
    Cells.assign(static_cast<std::size_t>(Length), 0.0L);
    Position = 0;
}

void TBT_AnalogDelay::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, "ADL", FigureColor());
}

void TBT_AnalogDelay::ResetForStart()
{
    std::fill(Cells.begin(), Cells.end(), 0.0L);
    Position = 0;
}

void TBT_AnalogDelay::Calculate()
{
    const bool clock = InputLogic(1);
    if (LastClock && !clock) {
        // The cell is read before it is overwritten, so it yields the sample from Length edges
        // ago. With Length = 3 and inputs 5, 6, 7, 8 at four edges, the outputs are 0, 0, 0, 5.
        Extended& cell = Cells[static_cast<std::size_t>(Position)];
        SetOutputValue(0, cell);
        cell = InputValue(0);
        if (++Position >= Length)
            Position = 0;
    }
    LastClock = clock;
}

// Closing the sheet empties the line, whatever its result.
Integer TBT_AnalogDelay::EditProperties()
{
    TSettingsSheet sheet(*this);
    const Integer result = ShowSettingRows(sheet, *this, Settings());
    // The sheet writes Length directly, so the ring must be refitted before the next Calculate.
    SetLength(Length);
    return result;
}

void TBT_AnalogDelay::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBT_AnalogDelay::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
    // Only the length is stored, so a loaded block starts with a line of zeros.
    SetLength(Length);
}

TRowList InkretmentRows()
{
    return RowList(InkretmentRowTable);
}
