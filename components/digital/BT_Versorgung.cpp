/*
 * Drives fixed levels, delays a level by a number of steps and makes the reset pulse at power-on.
 * The fixed levels do their work in ResetForStart alone. The delay and the reset prepare their
 * state there and carry on from it in Calculate, so a run has to begin with ResetForStart.
 * VersorgungRows joins the two tables into one list.
 */
#include "components/digital/BT_Versorgung.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

// Both rows build the same class and differ in High. The constructor reaches High through the
// component row it is given, so a row of TFesterPegel has to sit inside a TFesterPegelRow.
const TFesterPegelRow Levels[] = {
    {.Component = {.Class = RowClass<TFesterPegel>("TBTMasse"),
                   .TypeName = {"Masse", "Ground", "Masse"},
                   .HelpContext = 18525,
                   .Inputs = {.Count = 0},
                   .Outputs = {.Count = 1, .Names = ""}},
     .High = false},
    {.Component = {.Class = RowClass<TFesterPegel>("TBTVcc"),
                   .TypeName = {"Vcc (+5V)", "Vcc (+5V)", "Vcc (+5V)"},
                   .HelpContext = 18530,
                   .Inputs = {.Count = 0},
                   .Outputs = {.Count = 1, .Names = ""}},
     .High = true},
};

const TComponentRow Timing[] = {
    {.Class = RowClass<TBTVerzoegerung>("TBTVerzoegerung"),
     .TypeName = {"Verzögerung"_ansi, "Delay", "Délais"_ansi},
     .Designator = "DLY",
     .HelpContext = 18535,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "E"},
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTPowerOnReset>("TBTPowerOnReset"),
     .TypeName = {"Power-On-Reset", "Power-On-Reset", "Reset à la mise\rsous tension"_ansi},
     .Designator = "PON",
     .HelpContext = 18540,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = ""}},
};

} // namespace

// ---- Vcc and ground

TRowList VersorgungRows()
{
    TRowList rows = RowList(Levels);
    // The two tables have different row types, so they are joined as pointers to the component
    // rows they share.
    for (const TComponentRow* row : RowList(Timing))
        rows.push_back(row);
    return rows;
}

void TFesterPegel::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    if (high_) {
        DrawSymbolText(canvas, *this, c.X - 22, c.Y - 38, 80, "+");
        return;
    }
    // The ground symbol is two filled rectangles without an outline: a stem 6 wide standing on a
    // bar 50 wide.
    canvas.Pen.Style = TPenStyle::psClear;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = FigureColor();
    canvas.FillRect({c.X - 3, c.Y - 24, c.X + 3, c.Y + 6});
    canvas.FillRect({c.X - 25, c.Y + 6, c.X + 25, c.Y + 22});
}

// ---- Step delay

namespace {

// Steps indexes the line: a count beyond it damages the record.
const TSettingField VerzoegerungSettings[] = {
    {.Caption = "Systemtakte", .Value = SettingOf<TBTVerzoegerung, &TBTVerzoegerung::Steps>, .Min = 1,
     .Max = TBTVerzoegerung::MaxSteps},
};

} // namespace

std::span<const TSettingField> TBTVerzoegerung::Settings()
{
    return VerzoegerungSettings;
}

void TBTVerzoegerung::ResetForStart()
{
    // Calculate reads an entry just before it overwrites it, so a level comes out one round later.
    // With Steps = 3 the level stored in step 1 leaves in step 4, and steps 1 to 3 give the zeros
    // filled in here.
    Position = 1;
    // The whole line is cleared, not just the entries in use, so a larger Steps finds no levels of
    // an earlier run.
    std::fill(std::begin(Line), std::end(Line), 0.0L);
}

void TBTVerzoegerung::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    DrawSymbolText(canvas, *this, c.X - 22, c.Y - 54, 60, "...");
}

void TBTVerzoegerung::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTVerzoegerung::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
}

Integer TBTVerzoegerung::EditProperties()
{
    TSettingsSheet dialog(*this);
    return ShowSettingRows(dialog, *this, Settings());
}

AnsiString TBTVerzoegerung::GetHintText()
{
    return TGrundBT::GetHintText() + CR + "= " + std::to_string(Steps);
}

// ---- Power-on reset

void TBTPowerOnReset::ResetForStart()
{
    Active = true;
    // The time is taken at the first step, so a pause between this reset and that step does not
    // shorten the high phase. The output is set here because Calculate writes it only at a phase
    // change.
    Started = 0;
    OutputHigh = true;
    SetOutputLogic(0, true);
}

void TBTPowerOnReset::Calculate()
{
    if (!Active)
        return;
    if (Started == 0) {
        StartTick = GetTickCount();
        Started = 1;
        return;
    }
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFC to 8 it is
    // 12. A difference of 10 still waits.
    if (now - StartTick <= PhaseMs)
        return;
    // OutputHigh tells the phases apart. With steps at 100, 111 and 122 ms, the output goes low at
    // 111 and high at 122, and Active then ends the work until the next start.
    if (!OutputHigh) {
        OutputHigh = true;
        SetOutputLogic(0, true);
        Active = false;
    } else {
        OutputHigh = false;
        SetOutputLogic(0, false);
        // The low phase is timed from the actual change, so a late step does not shorten it.
        StartTick = now;
    }
}

void TBTPowerOnReset::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    DrawSymbolText(canvas, *this, c.X - 14, c.Y - 32, 40, "R");
}
