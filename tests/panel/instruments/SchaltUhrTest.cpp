// The alarm clock on a fake wall clock: the alarm fires at the first check
// at or after its time and stays latched until a reset, midnight and the
// weekday rules, the hint and the face's weekday texts in three languages,
// the state keys, the record with its version gate, the web selects and the
// values a browser sends.
#include "support/OldRecord.h"
#include "panel/instruments/BT_Schaltuhr.h"
#include "panel/instruments/FP_SchaltUhr.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QLocale>
#include <QTemporaryDir>

#include <vector>

namespace {

// 7 December 2026 is a Monday.
TDateTime At(int day, int hour, int minute, int second)
{
    // The month is fixed, so only the day picks the weekday: 7 is Monday, 8 is Tuesday, 9 is
    // Wednesday.
    return QDateTimeToDateTime(QDateTime(QDate(2026, 12, day), QTime(hour, minute, second)));
}

// Joins a component and its panel element on one fake clock. Tests set the alarm on the element,
// call ResetForStart to arm it from the clock's present reading, then move the time through
// CheckAt and read the component's output.
class AlarmClock : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RegisterInstrumentClasses();
        RegisterRows(SchaltUhrRows());
        component = Place<TBTSchaltUhr>("TBTSchaltUhr", 1000, 100);
        // A failed ASSERT here ends SetUp and gtest skips the test body, so no test works with a
        // null component. TearDown still runs.
        ASSERT_NE(component, nullptr);
        // The component works on the fixture's own element, so a change to clock_ in a test is
        // what the component sees at its next check.
        component->SetPanelElement(&clock_);
        source = Feed(component, 1);
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        // The default locale is global to the process. Without this, the German one would leak
        // into later tests.
        QLocale::setDefault(saved);
    }
    // The clock moved to the moment and one second of ticks given.
    bool CheckAt(TDateTime when)
    {
        // The time is set before the ticks so that the check falls on the new moment. Twenty ticks
        // make one check, and giving the full count each time keeps the component's tick count in
        // step from call to call.
        clock.SetNow(when);
        for (int i = 0; i < 20; ++i)
            component->TimerTick();
        // Level 5 is high. Since the output latches, true means the alarm has rung and not been
        // reset, not that it rang during this call.
        return component->Outputs[0].Value == 5;
    }

    // A default-constructed QLocale takes the default locale of that moment. Members are built
    // before SetUp runs, so this holds the setting from before the German one.
    QLocale saved;
    // Must stand before installed, which refers to it: members are built in this order and
    // destroyed in reverse. The start is two seconds before the seven o'clock alarm used in
    // several tests.
    TFakeClock clock{0, At(7, 6, 59, 58)};
    TScopedClock installed{clock};
    // The alarm element under test, not to be confused with clock, the fake wall clock.
    TSchaltUhr clock_;
    TBTSchaltUhr* component = nullptr;
    TBTTestSource* source = nullptr;
};

TEST_F(AlarmClock, FiresAtTheFirstCheckAtOrAfterItsTimeAndStaysUntilReset)
{
    clock_.SetAlarm(7, 0, 0);
    // Arming comes after setting the alarm and takes 06:59:58 as its starting point, so 07:00:00
    // still lies ahead.
    component->ResetForStart();
    EXPECT_FALSE(CheckAt(At(7, 6, 59, 59)));
    EXPECT_TRUE(CheckAt(At(7, 7, 0, 0)));
    EXPECT_TRUE(component->Triggered);
    // No new crossing happens between 07:00:00 and 07:00:01, so a high output here can only come
    // from the latch.
    EXPECT_TRUE(CheckAt(At(7, 7, 0, 1)));
    // A falling edge on |RST: low, and not again the same day.
    // The source stands after the component: two steps carry a level over.
    source->Values[0] = 5;
    t.CalculateAll();
    t.CalculateAll();
    // The input was carried high first because a fall needs a high level before it.
    source->Values[0] = 0;
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[0].Value, 0);
    // The alarm time was crossed before the reset. From 07:00:01 to 12:00:00 there is no 07:00:00,
    // so the output stays low.
    EXPECT_FALSE(CheckAt(At(7, 12, 0, 0)));
    EXPECT_FALSE(CheckAt(At(7, 23, 59, 59)));
    EXPECT_FALSE(CheckAt(At(8, 0, 0, 0)));
    // The check comes three seconds late. It still rings because 07:00:00 lies between the
    // previous check at midnight and this one.
    EXPECT_TRUE(CheckAt(At(8, 7, 0, 3)));
}

TEST_F(AlarmClock, NineteenTicksDoNotCheck)
{
    clock_.SetAlarm(7, 0, 0);
    component->ResetForStart();
    // The clock is set by hand because CheckAt would give all twenty ticks at once.
    clock.SetNow(At(7, 7, 0, 0));
    for (int i = 0; i < 19; ++i)
        component->TimerTick();
    // The alarm is already due, yet the output stays low: the time is looked at only on the
    // twentieth tick.
    EXPECT_EQ(component->Outputs[0].Value, 0);
    component->TimerTick();
    EXPECT_EQ(component->Outputs[0].Value, 5);
}

TEST_F(AlarmClock, MidnightFiresAfterMidnightAndAPassedTimeWaits)
{
    // The clock is moved before ResetForStart, since the start counts from the reading it finds.
    clock.SetNow(At(7, 23, 59, 58));
    clock_.SetAlarm(0, 0, 0);
    component->ResetForStart();
    EXPECT_FALSE(CheckAt(At(7, 23, 59, 59)));
    // Midnight is the smallest time of day, so it is never later than the previous check's
    // 23:59:59. The crossing has to be found across the change of date.
    EXPECT_TRUE(CheckAt(At(8, 0, 0, 1)));
    // An alarm already passed at the start fires only when crossed again.
    clock.SetNow(At(8, 9, 0, 0));
    clock_.SetAlarm(8, 0, 0);
    component->ResetForStart();
    EXPECT_FALSE(CheckAt(At(8, 9, 0, 1)));
    EXPECT_FALSE(CheckAt(At(8, 23, 0, 0)));
    // Across midnight with the alarm before the previous check's time.
    EXPECT_FALSE(CheckAt(At(9, 0, 0, 5)));
    EXPECT_TRUE(CheckAt(At(9, 8, 0, 0)));
}

TEST_F(AlarmClock, AWeekdayAlarmChecksOnlyThatDay)
{
    // Tuesday 06:00, armed on Monday at 05:00.
    clock_.SetAlarm(6, 0, 0);
    // Weekdays count from Sunday as 1, so 3 is Tuesday; 0 stands for every day.
    clock_.AlarmDay = 3;
    clock.SetNow(At(7, 5, 0, 0));
    component->ResetForStart();
    // The time of day matches but the day is Monday, so this crossing must not count, nor be
    // remembered for Tuesday.
    EXPECT_FALSE(CheckAt(At(7, 6, 0, 0)));
    EXPECT_FALSE(CheckAt(At(7, 23, 0, 0)));
    // Tuesday's first checks come before the alarm time: it rings at its time.
    EXPECT_FALSE(CheckAt(At(8, 0, 0, 1)));
    EXPECT_FALSE(CheckAt(At(8, 5, 59, 59)));
    EXPECT_TRUE(CheckAt(At(8, 6, 0, 0)));
}

// The wall clock at its limits: midnight, the week's and the month's end,
// 29 February, both summer-time changes in Central Europe (local time jumps
// from 02:00 to 03:00 on 29 March 2026 and back from 03:00 to 02:00 on
// 25 October 2026), a clock corrected backwards or forwards and checks that
// come late. Each row arms the alarm at its first moment; the checks follow
// in order, a reset where a row says so.
TEST_F(AlarmClock, RingsOnceADayAtItsTimeWhateverTheClockDoes)
{
    // Gives plain local readings. The hour repeated in October therefore appears in the rows as a
    // clock running backwards, and no row uses a time inside the hour skipped in March.
    const auto on = [](int year, int month, int day, int hour, int minute, int second) {
        return QDateTimeToDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
    };
    struct TCheck {
        TDateTime When;
        // The expected latch after the check, so it stays true until a reset even when nothing new
        // rings.
        bool High;
        bool ResetFirst = false;
    };
    // The rows rule out comparing times of day alone. Going from 10:00:00 back to 09:59:59 must
    // not pass for a whole day that contains 07:00. Going from Monday 08:00 to Wednesday 06:00
    // must ring, because Tuesday 07:00 lies between. A step back of an hour does not ring the same
    // alarm twice, while one of two days starts afresh.
    const struct {
        const char* Name;
        int Hour, Minute, Second;
        // 0 is every day and 1 to 7 run from Sunday to Saturday; the last row's 9 matches no day.
        Integer Day;
        TDateTime Armed;
        std::vector<TCheck> Checks;
    } rows[] = {
        {"summer time ends before a morning alarm", 7, 0, 0, 0, on(2026, 10, 25, 1, 30, 0),
         {{on(2026, 10, 25, 2, 59, 59), false}, {on(2026, 10, 25, 2, 0, 0), false},
          {on(2026, 10, 25, 2, 59, 59), false}, {on(2026, 10, 25, 3, 0, 0), false},
          {on(2026, 10, 25, 6, 59, 59), false}, {on(2026, 10, 25, 7, 0, 0), true}}},
        {"summer time ends after an alarm rang and was reset", 1, 0, 0, 0, on(2026, 10, 25, 0, 59, 0),
         {{on(2026, 10, 25, 1, 0, 0), true}, {on(2026, 10, 25, 1, 30, 0), false, true},
          {on(2026, 10, 25, 2, 59, 59), false}, {on(2026, 10, 25, 2, 0, 0), false},
          {on(2026, 10, 25, 2, 30, 0), false}, {on(2026, 10, 26, 0, 59, 59), false},
          {on(2026, 10, 26, 1, 0, 0), true}}},
        {"an alarm in the hour summer time repeats rings once", 2, 30, 0, 0, on(2026, 10, 25, 2, 0, 0),
         {{on(2026, 10, 25, 2, 30, 0), true}, {on(2026, 10, 25, 2, 40, 0), false, true},
          {on(2026, 10, 25, 2, 0, 1), false}, {on(2026, 10, 25, 2, 30, 0), false},
          {on(2026, 10, 25, 3, 0, 0), false}}},
        {"summer time begins inside the alarm's hour", 2, 30, 0, 0, on(2026, 3, 29, 1, 59, 0),
         {{on(2026, 3, 29, 1, 59, 59), false}, {on(2026, 3, 29, 3, 0, 0), true}}},
        {"a one-second correction backwards", 7, 0, 0, 0, on(2026, 12, 7, 9, 59, 0),
         {{on(2026, 12, 7, 10, 0, 0), false}, {on(2026, 12, 7, 9, 59, 59), false},
          {on(2026, 12, 7, 10, 0, 1), false}, {on(2026, 12, 8, 6, 59, 59), false},
          {on(2026, 12, 8, 7, 0, 0), true}}},
        {"a clock set back across midnight", 23, 30, 0, 0, on(2026, 12, 7, 23, 40, 0),
         {{on(2026, 12, 8, 0, 0, 30), false}, {on(2026, 12, 7, 23, 0, 30), false},
          {on(2026, 12, 7, 23, 30, 0), false}, {on(2026, 12, 8, 23, 29, 59), false},
          {on(2026, 12, 8, 23, 30, 0), true}}},
        {"a clock put right from a wrong day starts over", 7, 0, 0, 0, on(2026, 12, 9, 8, 0, 0),
         {{on(2026, 12, 7, 6, 0, 0), false}, {on(2026, 12, 7, 7, 0, 0), true}}},
        {"a clock set forward across the alarm", 7, 0, 0, 0, on(2026, 12, 7, 6, 0, 0),
         {{on(2026, 12, 7, 6, 0, 1), false}, {on(2026, 12, 7, 8, 0, 0), true}}},
        {"checks that come late", 7, 0, 0, 0, on(2026, 12, 7, 6, 59, 50),
         {{on(2026, 12, 7, 6, 59, 55), false}, {on(2026, 12, 7, 7, 0, 20), true}}},
        {"a whole day without a check", 7, 0, 0, 0, on(2026, 12, 7, 8, 0, 0),
         {{on(2026, 12, 9, 6, 0, 0), true}}},
        {"midnight", 0, 0, 0, 0, on(2026, 12, 7, 23, 59, 58),
         {{on(2026, 12, 7, 23, 59, 59), false}, {on(2026, 12, 8, 0, 0, 0), true}}},
        {"a Monday alarm armed on Sunday", 7, 0, 0, 2, on(2026, 12, 6, 6, 0, 0),
         {{on(2026, 12, 6, 7, 0, 0), false}, {on(2026, 12, 6, 23, 59, 59), false},
          {on(2026, 12, 7, 0, 0, 1), false}, {on(2026, 12, 7, 6, 59, 59), false},
          {on(2026, 12, 7, 7, 0, 0), true}}},
        {"the week's end", 0, 0, 0, 1, on(2026, 12, 12, 23, 59, 58),
         {{on(2026, 12, 12, 23, 59, 59), false}, {on(2026, 12, 13, 0, 0, 0), true}}},
        {"the month's and the year's end", 7, 0, 0, 0, on(2026, 12, 31, 7, 0, 1),
         {{on(2026, 12, 31, 23, 59, 59), false}, {on(2027, 1, 1, 0, 0, 0), false},
          {on(2027, 1, 1, 7, 0, 0), true}}},
        {"29 February", 7, 0, 0, 3, on(2028, 2, 28, 23, 0, 0),
         {{on(2028, 2, 29, 0, 0, 1), false}, {on(2028, 2, 29, 7, 0, 0), true},
          {on(2028, 3, 1, 7, 0, 0), false, true}, {on(2028, 3, 7, 6, 59, 59), false},
          {on(2028, 3, 7, 7, 0, 0), true}}},
        {"a day outside the week never comes", 7, 0, 0, 9, on(2026, 12, 7, 6, 0, 0),
         {{on(2026, 12, 7, 7, 0, 0), false}, {on(2026, 12, 20, 7, 0, 0), false}}},
    };
    for (const auto& row : rows) {
        clock_.SetAlarm(row.Hour, row.Minute, row.Second);
        clock_.AlarmDay = row.Day;
        clock.SetNow(row.Armed);
        // All rows share one component, so this must also clear the latch the row before left. The
        // row that begins summer time ends high, and the next one expects low at its first check.
        component->ResetForStart();
        for (std::size_t i = 0; i < row.Checks.size(); ++i) {
            const TCheck& check = row.Checks[i];
            if (check.ResetFirst) {
                // The reset takes place at the check's own moment, not at the previous one;
                // CheckAt then sets the same time again.
                clock.SetNow(check.When);
                component->Reset();
            }
            // EXPECT lets the remaining checks run after a failure, and the message names the row
            // and the check, counted from 1.
            EXPECT_EQ(CheckAt(check.When), check.High) << row.Name << ", check " << i + 1;
        }
    }
}

TEST_F(AlarmClock, HotkeyResetsAndStateRestoresTheLatch)
{
    clock_.SetAlarm(7, 0, 0);
    component->ResetForStart();
    EXPECT_TRUE(CheckAt(At(7, 7, 0, 0)));
    clock_.Hotkeys[1]->Key = 'R';
    clock_.Hotkeys[1]->ActionIndex = 1;
    // The key goes to the element while the next line reads the component's output, so this covers
    // the way from one to the other.
    clock_.HotkeyDown('R', 0);
    EXPECT_EQ(component->Outputs[0].Value, 0);
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.set").toStdString());
    // The flag is set directly while the output is still low from the hotkey, which gives
    // SaveState a latch to write without another alarm.
    component->Triggered = true;
    component->SaveState(ini, "MAIN");
    EXPECT_EQ(ini.ReadString("MAIN.Ti1", "Triggered", ""), "1");
    // Clears the latch again, so the high output below can only come from the loaded state; no
    // tick is given in between.
    component->ResetForStart();
    component->LoadState(ini, "MAIN", 0);
    EXPECT_EQ(component->Outputs[0].Value, 5);
}

TEST_F(AlarmClock, HintAndWeekdayTextsByLanguage)
{
    const struct {
        Integer Language;
        const char* Thursday;
        const char* Monday;
        // The French text is written as two literals because a hex escape runs on through every
        // hex digit: the a of alarme would otherwise be read as part of it.
        const char* Hint;
    } rows[] = {{0, "Do", "Mo", "Wecker"}, {1, "Th", "Mo", "Alarm clock"}, {2, "Ju", "Lu", "Heure d\xB4" "alarme"}};
    for (const auto& row : rows) {
        LanguageIndex = row.Language;
        EXPECT_EQ(WeekdayAbbreviation(5), row.Thursday);
        EXPECT_EQ(WeekdayAbbreviation(2), row.Monday);
        EXPECT_EQ(TSchaltUhr().Hint(), row.Hint);
    }
    // Only 1 to 7 have a text. The 0 of a daily alarm gives an empty one, just like a number past
    // the week.
    EXPECT_EQ(WeekdayAbbreviation(0), "");
    EXPECT_EQ(WeekdayAbbreviation(9), "");
    LanguageIndex = 0;
    clock_.SetAlarm(7, 30, 0);
    clock_.AlarmDay = 0;
    const AnsiString everyDay = component->GetHintText();
    // The alarm stands after the last carriage return. Only that part is searched, so an "Mo"
    // elsewhere in the hint does not matter.
    EXPECT_EQ(everyDay.substr(everyDay.rfind('\r') + 1).find("Mo"), std::string::npos);
    clock_.AlarmDay = 2;
    const AnsiString monday = component->GetHintText();
    EXPECT_EQ(monday.substr(monday.rfind('\r') + 1, 4), "Mo. ");
    EXPECT_NE(monday.find("07:30:00"), std::string::npos);
}

TEST_F(AlarmClock, RecordReadsTheDayFromVersionTwoOn)
{
    clock_.SetBounds(0, 0, 140, 50);
    clock_.SetAlarm(6, 45, 30);
    clock_.AlarmDay = 4;
    clock_.AlarmColour = 0x112233;
    // Size, three colours and the alarm time take 24 bytes; the day follows.
    for (Byte version : {Byte(1), Byte(2)}) {
        TSchaltUhr copy;
        // The limit of 24 bytes ends the version 1 record just before the day, so reading the day
        // regardless of version would run past its end. The limit of 100 leaves the day in.
        TMemoryStream in(OldRecord(clock_, version, version > 1 ? 100 : 24));
        TReader reader(in);
        copy.ReadData(in, reader, version);
        EXPECT_EQ(copy.width(), 140);
        EXPECT_EQ(copy.AlarmColour, 0x112233u);
        // Times are fractions of a day: 06:45:30 is 24330 seconds, or about 0.2816. One second is
        // about 0.0000116, so the tolerance is far finer than that.
        EXPECT_NEAR(copy.AlarmTime, (6 * 3600 + 45 * 60 + 30) / 86400.0, 1e-12);
        // The copy is new for each version, so the 0 for version 1 is the element's own default,
        // every day.
        EXPECT_EQ(copy.AlarmDay, version > 1 ? 4 : 0);
    }
}

TEST_F(AlarmClock, StateKeysHoldTheAlarm)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.set").toStdString());
    clock_.SetElementName("Ti1");
    clock_.SetAlarm(21, 5, 9);
    clock_.AlarmDay = 6;
    clock_.SaveState(ini, "MAIN");
    // The fallback of -1 is no valid hour or second, so a missing key cannot pass for a stored
    // value.
    EXPECT_EQ(ini.ReadInteger("MAIN.Ti1", "Hour", -1), 21);
    EXPECT_EQ(ini.ReadInteger("MAIN.Ti1", "Second", -1), 9);
    TSchaltUhr read;
    read.SetElementName("Ti1");
    // With true the answer tells whether the element's keys are there; the call with false below
    // does the loading. Once Day is deleted, the same question gives false.
    EXPECT_TRUE(read.LoadState(ini, "MAIN", true));
    read.LoadState(ini, "MAIN", false);
    // Minute is not read on its own above, but a wrong one would show here.
    EXPECT_NEAR(read.AlarmTime, clock_.AlarmTime, 1e-12);
    EXPECT_EQ(read.AlarmDay, 6);
    ini.DeleteKey("MAIN.Ti1", "Day");
    EXPECT_FALSE(read.LoadState(ini, "MAIN", true));
    // A file without the element's keys keeps its alarm.
    TSchaltUhr fresh;
    fresh.SetElementName("Ti9");
    fresh.SetAlarm(6, 15, 0);
    // Neither the time nor the day is a default, so a load that reset them would be noticed.
    fresh.AlarmDay = 3;
    fresh.LoadState(ini, "MAIN", false);
    EXPECT_NEAR(fresh.AlarmTime, (6 * 3600 + 15 * 60) / 86400.0, 1e-12);
    EXPECT_EQ(fresh.AlarmDay, 3);
}

TEST_F(AlarmClock, WebPageOffersFourSelectsAndTakesTheirValues)
{
    LanguageIndex = 1;
    WebClientNumber = 2;
    TSchaltUhr alarm;
    alarm.SetElementName("Ti1");
    alarm.FullName = "Ti1";
    alarm.SetAlarm(7, 30, 0);
    alarm.AlarmDay = 2;
    THtmlLines lines;
    alarm.WriteHtmlDetails(lines);
    // Compares whole lines, so spacing and letter case count too.
    const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    // All four selects carry the same name. The receiver can tell them apart only by the first
    // letter of the value: H, M, S or D.
    EXPECT_EQ(count("<select name=\"Client2.FPL0.Ti1\">"), 4);
    EXPECT_EQ(count("<option VALUE=\"H7\"selected>7"), 1);
    EXPECT_EQ(count("<option VALUE=\"H8\">8"), 1);
    EXPECT_EQ(count("<option VALUE=\"M30\"selected>30"), 1);
    EXPECT_EQ(count("<option VALUE=\"D0\">Daily"), 1);
    EXPECT_EQ(count("<option VALUE=\"D2\"selected>Monday"), 1);
    EXPECT_EQ(count("Alarm (H:M:S-Weekday)"), 1);
    EXPECT_EQ(count("</select></BR></BR>"), 1);
    EXPECT_EQ(count("<input type=\"submit\" value=\"Submit\">"), 1);
    const struct {
        const char* Value;
        // The full alarm expected after the value. Each row builds on the one before: M5 keeps the
        // 9 set by H9, and S59 then makes it 09:05:59.
        int Hour, Minute, Second, Day;
    } sent[] = {{"H9", 9, 30, 0, 2}, {"M5", 9, 5, 0, 2}, {"S59", 9, 5, 59, 2}, {"D7", 9, 5, 59, 7},
                // What the form never sends changes nothing.
                {"H24", 9, 5, 59, 7}, {"Mx", 9, 5, 59, 7}, {"D8", 9, 5, 59, 7}, {"S-1", 9, 5, 59, 7},
                {"X1", 9, 5, 59, 7}, {"", 9, 5, 59, 7}};
    for (const auto& s : sent) {
        // The refused values cover a number just past the range (H24, D8), a negative one, a
        // letter in place of a number, an unknown first letter and an empty text.
        alarm.WebSetValue(s.Value);
        EXPECT_NEAR(alarm.AlarmTime, (s.Hour * 3600 + s.Minute * 60 + s.Second) / 86400.0, 1e-12) << s.Value;
        EXPECT_EQ(alarm.AlarmDay, s.Day) << s.Value;
    }
}

} // namespace
