#include "panel/instruments/BT_Schaltuhr.h"

#include "engine/ClockTexts.h"
#include "panel/instruments/BT_WochenSchaltuhr.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDateTime>

namespace {

const TComponentRow SchaltUhrRowTable[] = {
    {.Class = RowClass<TBTSchaltUhr>("TBTSchaltUhr"),
     .TypeName = {"Wecker", "Alarm clock", "Alarme horloge"},
     .Designator = "Ti",
     .HelpContext = 18205,
     .Inputs = {.Count = 1, .Names = "|RST"},
     .Outputs = {.Count = 1, .Names = "Q"},
     .ElementClass = "TSchaltUhr"},
};

constexpr Integer TicksPerSecond = 20;

// Seconds of the day, milliseconds left out.
Integer SecondsOfDay(TDateTime when)
{
    const QTime time = DateTimeToQDateTime(when).time();
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

TRowList SchaltUhrRows()
{
    return RowList(SchaltUhrRowTable);
}

TBTSchaltUhr::TBTSchaltUhr(const TComponentRow& row) : TElementBT(row)
{
    NeedsTimerTick = true;
}

void TBTSchaltUhr::SetPanelElement(IFP_Element* element)
{
    if (TSchaltUhr* old = Element())
        old->OnReset = nullptr;
    TElementBT::SetPanelElement(element);
    if (TSchaltUhr* clock = Element())
        clock->OnReset = WhileAlive([this] { Reset(); });
}

AnsiString TBTSchaltUhr::GetHintText()
{
    AnsiString hint = TElementBT::GetHintText() + "\r";
    if (const TSchaltUhr* clock = Element()) {
        if (const AnsiString day = WeekdayAbbreviation(clock->AlarmDay); !day.empty())
            hint += day + ". ";
        hint += LongTimeText(clock->AlarmTime);
    }
    return hint;
}

void TBTSchaltUhr::Reset()
{
    ResetForStart();
}

void TBTSchaltUhr::ResetForStart()
{
    if (TSchaltUhr* clock = Element())
        clock->OnReset = WhileAlive([this] { Reset(); });
    TickCount = 0;
    SetOutputLogic(0, false);
    LastRst = false;
    LastCheck = Now();
    Triggered = false;
}

void TBTSchaltUhr::Calculate()
{
    const bool rst = InputLogic(0);
    if (LastRst && !rst)
        ResetForStart();
    else
        LastRst = rst;
}

void TBTSchaltUhr::TimerTick()
{
    if (++TickCount < TicksPerSecond)
        return;
    TickCount = 0;
    TSchaltUhr* clock = Element();
    if (!clock)
        return;
    clock->InvalidateTime();
    if (clock->AlarmDay > 0 && clock->AlarmDay != TodayWeekday())
        return;
    const TDateTime now = Now();
    const Integer n = SecondsOfDay(now), l = SecondsOfDay(LastCheck), a = SecondsOfDay(clock->AlarmTime);
    // Passed since the last check; or, across midnight (or a clock set
    // back), after midnight or before it.
    if ((l < a && a <= n) || (n < l && (a <= n || l < a))) {
        SetOutputLogic(0, true);
        Triggered = true;
    }
    LastCheck = now;
}

void TBTSchaltUhr::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteBool(StateSection(section), "Triggered", Triggered);
}

void TBTSchaltUhr::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    Triggered = ini.ReadBool(StateSection(section), "Triggered", false);
    SetOutputLogic(0, Triggered);
}

void TBTSchaltUhr::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawClockSymbol(canvas, BodyRect.Left + BodyRect.Width() / 2, BodyRect.Top + BodyRect.Height() / 2,
                    FigureColor());
}
