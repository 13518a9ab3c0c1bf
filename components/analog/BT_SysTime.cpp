/*
 * Puts the computer's time, its date and a measured pulse rate on output pins. The time and date
 * blocks read Now() at each step and split it into fields. The frequency counter takes two
 * measurements, the smoothed reciprocal of the period between rising edges and the number of edges
 * in a window of about one second, and chooses between them when the window closes.
 */
#include "components/analog/BT_SysTime.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

const TComponentRow SysTimeRowTable[] = {
    {.Class = RowClass<TBTSysTime>("TBTSysTime"),
     .TypeName = {"Systemzeit", "System time", "Heure système"_ansi},
     .Designator = "TM",
     .HelpContext = 18220,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 5, .Min = 4, .Max = 5, .Names = "ms,S,M,H,$"}},
    {.Class = RowClass<TBTSysDate>("TBTSysDate"),
     .TypeName = {"Systemdatum", "System date", "Date système"_ansi},
     .Designator = "DT",
     .HelpContext = 18225,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 5, .Min = 4, .Max = 5, .Names = "DOW,D,M,Y,$"}},
    {.Class = RowClass<TBTFreqCount>("TBTFreqCount"),
     .TypeName = {"Frequenzzähler"_ansi, "Frequency\rcounter", "Compteur\rfréquence"_ansi},
     .Designator = "FC",
     .HelpContext = 18510,
     .Inputs = {.Count = 1, .Names = "CLK"},
     .Outputs = {.Count = 1, .Names = "f"}},
};

void DrawLetter(TAnalogBT& block, TCanvas& canvas, const char* letter, Integer height, bool italic, Integer x,
                Integer y, TColor colour)
{
    canvas.Font.Name = "ARIAL";
    canvas.Font.Style = italic ? fsItalic : 0;
    canvas.Font.Height = height;
    canvas.Font.Color = colour;
    // The clear brush keeps the letter's background from being filled; brush and font style are
    // put back afterwards.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(x, y, letter);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Font.Style = 0;
}

} // namespace

// ---- Time

TBTSysTime::TBTSysTime(const TComponentRow& row) : TAnalogBT(row) {}

void TBTSysTime::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLetter(*this, canvas, "T", 80, false, CentreX() - 22, CentreY() - 38, FigureColor());
}

AnsiString TBTSysTime::GetHintText()
{
    // Takes its own clock reading, so the hint does not depend on a step having run.
    return TAnalogBT::GetHintText() + "\r" + LongTimeText(Now());
}

void TBTSysTime::Calculate()
{
    // One reading serves all fields and the text; separate readings could straddle a change and
    // mix the minute of 10:59 with the hour of 11:00.
    const TDateTime now = Now();
    const QTime time = DateTimeToQDateTime(now).time();
    SetOutputValue(3, time.hour());
    SetOutputValue(2, time.minute());
    SetOutputValue(1, time.second());
    SetOutputValue(0, time.msec());
    // The text pin $ is optional: the row allows four outputs, and index 4 exists only with a
    // fifth.
    if (OutputCount > 4)
        SetOutputString(4, LongTimeText(now));
}

// ---- Date

TBTSysDate::TBTSysDate(const TComponentRow& row) : TAnalogBT(row) {}

void TBTSysDate::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLetter(*this, canvas, "D", 80, false, CentreX() - 22, CentreY() - 38, FigureColor());
}

AnsiString TBTSysDate::GetHintText()
{
    return TAnalogBT::GetHintText() + "\r" + ShortDateText(Now());
}

void TBTSysDate::Calculate()
{
    const TDateTime now = Now();
    // Qt numbers the days from Monday = 1 to Sunday = 7, so Wednesday comes out as 3 % 7 + 1 = 4.
    const QDate date = DateTimeToQDateTime(now).date();
    // Sunday is 1, Saturday 7.
    SetOutputValue(0, date.dayOfWeek() % 7 + 1);
    SetOutputValue(1, date.day());
    SetOutputValue(2, date.month());
    SetOutputValue(3, date.year());
    if (OutputCount > 4)
        SetOutputString(4, ShortDateText(now));
}

// ---- Frequency counter

TBTFreqCount::TBTFreqCount(const TComponentRow& row) : TAnalogBT(row) {}

void TBTFreqCount::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLetter(*this, canvas, "f", 60, true, CentreX() - 10, CentreY() - 42, FigureColor());
}

void TBTFreqCount::ResetForStart()
{
    WindowStart = QueryPerformanceCounter();
    EdgeCount = 0;
    SetOutputValue(0, 0.0L);
    Smoothed = 0.0L;
}

void TBTFreqCount::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    const bool clock = InputLogic(0);
    if (clock && !LastClock) {
        // Two edges on the same counter tick would divide by zero; such an edge is counted but
        // gives no period.
        if (now != LastEdge) {
            // At 10,000,000 ticks a second, 50,000 ticks are 5 ms and f1 is 200; starting from
            // Smoothed = 0 the new value is 199.98.
            const Extended f1 = 1.0L / (static_cast<Extended>(now - LastEdge) / PerfFrequency);
            // The newest period weighs 9999 to 1 against the old value.
            Smoothed = (9999.0L * f1 + Smoothed) / 10000.0L;
        }
        ++EdgeCount;
        LastEdge = now;
    }
    LastClock = clock;
    // One second, to 10 microseconds.
    if (std::nearbyint(static_cast<Extended>(now - WindowStart) / PerfFrequency * 100000.0L) >= 100000.0L) {
        // Above 100 the pin shows the edges counted in the window. For slow clocks a count is too
        // coarse: at 0.5 Hz a one-second window holds one edge or none, while the period still
        // gives 0.5.
        SetOutputValue(0, Smoothed > 100.0L ? static_cast<Extended>(EdgeCount) : Smoothed);
        EdgeCount = 0;
        WindowStart = now;
    }
}

// The table has static storage, so a list that refers to its rows stays valid after the return.
TRowList SysTimeRows()
{
    return RowList(SysTimeRowTable);
}
