#include "panel/instruments/BT_Schaltuhr.h"

#include "engine/ClockTexts.h"
#include "engine/StateKeys.h"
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
constexpr Int64 SecondsPerDay = 86400;

// Whole seconds since the day origin, milliseconds left out: the calendar
// day counts, so a new day is told from a clock set back within one.
Int64 WholeSeconds(const TDayAndTime& moment)
{
    return QDate(1899, 12, 30).daysTo(moment.Date) * SecondsPerDay + moment.Time.msecsSinceStartOfDay() / 1000;
}

// Whether an alarm moment lies after the last check and at or before now:
// the first alarm time after the last check, on the alarm's weekday when it
// has one (day 0: every day; a day outside 1..7 never comes).
bool AlarmPassed(TDateTime lastCheck, TDateTime now, TDateTime alarmTime, Integer alarmDay)
{
    const TDayAndTime last = SplitDateTime(lastCheck);
    const Int64 lastSecond = WholeSeconds(last), nowSecond = WholeSeconds(SplitDateTime(now));
    if (nowSecond <= lastSecond)
        return false;   // the same second, or a clock set back: nothing new was passed
    const Int64 alarm = SplitDateTime(alarmTime).Time.msecsSinceStartOfDay() / 1000;
    QDate day = last.Date;
    if (WholeSeconds({day, QTime(0, 0)}) + alarm <= lastSecond)
        day = day.addDays(1);
    if (alarmDay > 0) {
        if (alarmDay > 7)
            return false;
        while (day.dayOfWeek() % 7 + 1 != alarmDay)
            day = day.addDays(1);
    }
    return WholeSeconds({day, QTime(0, 0)}) + alarm <= nowSecond;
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
    const TDateTime now = Now();
    if (AlarmPassed(LastCheck, now, clock->AlarmTime, clock->AlarmDay)) {
        SetOutputLogic(0, true);
        Triggered = true;
    }
    // A clock set back (a correction, the end of summer time) keeps the last
    // check: the times it passes again were passed already, and a daily alarm
    // rings once a day. Only a clock put back by a day or more, away from a
    // wrong date, starts over as a reset does.
    if (now > LastCheck || LastCheck - now >= 1.0)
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

void TBTSchaltUhr::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Triggered"});
}

void TBTSchaltUhr::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawClockSymbol(canvas, BodyRect.Left + BodyRect.Width() / 2, BodyRect.Top + BodyRect.Height() / 2,
                    FigureColor());
}
