// The week and day timers on a fake wall clock: the order of switching
// times, the resync at the start, the checks once a second (the entry is due
// in the first second after its time), a new day and a clock set back, the
// run-time state keys, the record, the web text with its validation, the
// shared dialog, and the component that follows its element every 20 ticks.
#include "panel/instruments/BT_WochenSchaltuhr.h"
#include "panel/instruments/DLG_WochenUhr.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// 6 December 2026 is a Sunday, the 7th a Monday, the 11th a Friday.
TDateTime At(int day, int hour, int minute, int second)
{
    return QDateTimeToDateTime(QDateTime(QDate(2026, 12, day), QTime(hour, minute, second)));
}

// The day comes first here, but fourth in a line of web text. Days count from Sunday as 1, so 2 is
// Monday and 6 is Friday; entries of the day timer carry 0.
TSchaltZeit Entry(Word day, Word hour, Word minute, Word second, bool on)
{
    TSchaltZeit entry;
    entry.Day = day;
    entry.Hour = hour;
    entry.Minute = minute;
    entry.Second = second;
    entry.SwitchOn = on ? 1 : 0;
    return entry;
}

// Day, time and action of each entry.
std::vector<std::string> Listed(const std::vector<TSchaltZeit>& list)
{
    // Done is left out, so two lists compare equal whatever has been carried out already. Numbers
    // are not padded: 08:00:00 on a Monday reads "2 8:0:0".
    std::vector<std::string> texts;
    for (const TSchaltZeit& e : list)
        texts.push_back(std::to_string(e.Day) + " " + std::to_string(e.Hour) + ":" + std::to_string(e.Minute) + ":" +
                        std::to_string(e.Second) + (e.SwitchOn ? " on" : " off"));
    return texts;
}

// Globals such as LanguageIndex are reset on both sides of a test, so one that changes them does
// not affect the next. The timers are locals of the tests and are gone before the fake clock is
// removed.
class WeekTimer : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
    // The clock moved to the moment and the element checked.
    bool CheckAt(TWochenSchaltuhr& timer, TDateTime when)
    {
        // Calls the check directly, so no test has to wait for a real second to pass. The result
        // is the output after the check, whether or not the check switched anything.
        clock.SetNow(when);
        timer.CheckSchedule();
        return timer.OutputState != 0;
    }

    TFakeClock clock{0, At(6, 12, 0, 0)};
    TScopedClock installed{clock};
};

TEST_F(WeekTimer, EntriesSortByDayThenTimeWithOffBeforeOn)
{
    std::vector<TSchaltZeit> list = {Entry(6, 18, 0, 0, false), Entry(2, 8, 0, 0, true), Entry(2, 8, 0, 0, false),
                                     Entry(2, 7, 59, 59, true), Entry(1, 23, 0, 0, true)};
    // The input is out of order in day, in time and in action: the two Monday 08:00:00 entries
    // differ only in SwitchOn, and 07:59:59 must come before both.
    SortSchaltZeiten(list);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"1 23:0:0 on", "2 7:59:59 on", "2 8:0:0 off", "2 8:0:0 on",
                                                      "6 18:0:0 off"}));
    // Asked in both directions, since std::sort and its like need a strict order in which two
    // entries never precede each other.
    EXPECT_TRUE(SchaltZeitPrecedes(Entry(2, 8, 0, 0, false), Entry(2, 8, 0, 0, true)));
    EXPECT_FALSE(SchaltZeitPrecedes(Entry(2, 8, 0, 0, true), Entry(2, 8, 0, 0, false)));
}

TEST_F(WeekTimer, StartedOnSundayItIsOffAndSwitchesOnAtTheFirstCheckAfterMondayEight)
{
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(6, 18, 0, 0, false)};
    // Preset to on, so the off after Resync is a real change and not just the starting value.
    timer.OutputState = 1;
    timer.Resync();
    // Before every entry: the state the week's last entry left.
    EXPECT_EQ(timer.OutputState, 0);
    // The Monday entry is the next one due, although today is Sunday.
    EXPECT_EQ(timer.NextIndex, 0);
    EXPECT_FALSE(CheckAt(timer, At(6, 23, 59, 59)));
    EXPECT_FALSE(CheckAt(timer, At(7, 0, 0, 1)));   // a new day resyncs
    // The day is kept in the count of the entries, where Monday is 2.
    EXPECT_EQ(timer.CheckedDay, 2);
    EXPECT_FALSE(CheckAt(timer, At(7, 7, 59, 59)));
    // An entry is not yet due in its own second: 08:00:00 still gives off, 08:00:01 gives on.
    EXPECT_FALSE(CheckAt(timer, At(7, 8, 0, 0)));
    EXPECT_TRUE(CheckAt(timer, At(7, 8, 0, 1)));
    EXPECT_EQ(timer.NextIndex, 1);
    // A jump from Monday to Friday is a new day as well. The state is the one Monday 08:00 left,
    // and the 18:00 entry is still to come.
    EXPECT_TRUE(CheckAt(timer, At(11, 17, 59, 59)));
    EXPECT_TRUE(CheckAt(timer, At(11, 18, 0, 0)));
    EXPECT_FALSE(CheckAt(timer, At(11, 18, 0, 1)));
    // The next week begins again.
    EXPECT_FALSE(CheckAt(timer, At(14, 8, 0, 0)));
    // Monday the 14th starts from the off that Friday left, so this on shows that the Monday entry
    // was carried out a second time.
    EXPECT_TRUE(CheckAt(timer, At(14, 8, 0, 1)));
}

TEST_F(WeekTimer, ResyncOnMondayNoonMarksThePastEntryAndSwitchesOffAtFive)
{
    clock.SetNow(At(7, 12, 0, 0));
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(2, 17, 0, 0, false)};
    // At noon 08:00 has passed and 17:00 has not, so the first entry is marked done and gives the
    // output, and the second becomes the next one due.
    timer.Resync();
    EXPECT_EQ(timer.OutputState, 1);
    EXPECT_EQ(timer.SwitchTimes[0].Done, 1);
    EXPECT_EQ(timer.SwitchTimes[1].Done, 0);
    EXPECT_EQ(timer.NextIndex, 1);
    EXPECT_TRUE(CheckAt(timer, At(7, 12, 0, 1)));
    EXPECT_TRUE(CheckAt(timer, At(7, 17, 0, 0)));
    EXPECT_FALSE(CheckAt(timer, At(7, 17, 0, 1)));
    // Once done, the entry does not fire again the same day.
    EXPECT_EQ(timer.SwitchTimes[1].Done, 1);
    EXPECT_FALSE(CheckAt(timer, At(7, 20, 0, 0)));
}

TEST_F(WeekTimer, OffAndOnAtTheSameSecondLeaveItOnAndSeveralDueEntriesRunInOrder)
{
    clock.SetNow(At(7, 7, 0, 0));
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(2, 8, 0, 0, false)};
    // Resync and the checks walk the list by position, so a list filled in by hand is sorted
    // first. Here the off entry moves to the front.
    SortSchaltZeiten(timer.SwitchTimes);
    timer.Resync();
    // A check one minute late carries out both, off first.
    EXPECT_TRUE(CheckAt(timer, At(7, 8, 1, 0)));
    // The sum tells that both entries ran. The output alone would not, because it would also be on
    // if the off entry had been skipped.
    EXPECT_EQ(timer.SwitchTimes[0].Done + timer.SwitchTimes[1].Done, 2);
}

TEST_F(WeekTimer, TheClockSetBackAnHourResyncsAtTheNextCheck)
{
    clock.SetNow(At(7, 9, 30, 0));
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 9, 0, 0, true), Entry(2, 10, 0, 0, false)};
    timer.Resync();
    // 10:00 is carried out and marked done first, so that there is something for the set-back
    // clock to undo.
    EXPECT_FALSE(CheckAt(timer, At(7, 10, 0, 1)));
    // Set back to 09:00:30: the 10:00 entry is pending again and the output
    // is what 09:00 left.
    EXPECT_TRUE(CheckAt(timer, At(7, 9, 0, 30)));
    EXPECT_EQ(timer.SwitchTimes[1].Done, 0);
    EXPECT_EQ(timer.NextIndex, 1);
    // The entry fires a second time on the same day, because the resync cleared its mark.
    EXPECT_FALSE(CheckAt(timer, At(7, 10, 0, 1)));
}

TEST_F(WeekTimer, AnEmptyListLeavesTheOutputAsItWas)
{
    TWochenSchaltuhr timer;
    timer.OutputState = 1;
    timer.Resync();
    // The fixture starts on the 6th, so a check on the 7th also meets a new day. With no entry to
    // take a state from, the output stays as it is, on here and off below.
    EXPECT_TRUE(CheckAt(timer, At(7, 8, 0, 0)));
    timer.OutputState = 0;
    EXPECT_FALSE(CheckAt(timer, At(8, 8, 0, 0)));
}

TEST_F(WeekTimer, TheDayTimerRepeatsItsTimesEveryDay)
{
    clock.SetNow(At(7, 6, 0, 0));
    TTagesSchaltuhr timer;
    EXPECT_FALSE(timer.Weekly());
    // Day 0 in both entries: the day timer goes by the time alone.
    timer.SwitchTimes = {Entry(0, 7, 0, 0, true), Entry(0, 19, 0, 0, false)};
    // 06:00 lies before both entries, so the output is what the last one, 19:00 off, leaves from
    // the day before.
    timer.Resync();
    EXPECT_FALSE(timer.OutputState);
    EXPECT_TRUE(CheckAt(timer, At(7, 7, 0, 1)));
    EXPECT_FALSE(CheckAt(timer, At(7, 19, 0, 1)));
    // Midnight has passed, so the marks of the 7th no longer count and 07:00 can switch on again.
    EXPECT_FALSE(CheckAt(timer, At(8, 0, 0, 1)));
    EXPECT_TRUE(CheckAt(timer, At(8, 7, 0, 1)));
}

TEST_F(WeekTimer, AListReadFromARecordStartsAtItsFirstEntry)
{
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(3, 8, 0, 0, false), Entry(4, 8, 0, 0, true)};
    clock.SetNow(At(12, 12, 0, 0));
    timer.Resync();
    // All three entries are past on Saturday. The position stays on the last one, index 2, and
    // does not run on to 3.
    EXPECT_EQ(timer.NextIndex, 2);
    // A shorter list read over it: no stale position is used.
    timer.SwitchTimes.resize(1);
    // It is the same day and one second later, so neither a new day nor a set-back clock causes a
    // resync. Index 2 lies outside the list of one entry and has to be noticed for itself.
    EXPECT_TRUE(CheckAt(timer, At(12, 12, 0, 1)));
    EXPECT_EQ(timer.NextIndex, 0);
}

TEST_F(WeekTimer, RecordKeepsSizeColoursAndEntriesAsStored)
{
    TWochenSchaltuhr timer;
    timer.SetBounds(0, 0, 150, 60);
    timer.TextColour = 0x123456;
    timer.SetHintergrundFarbe(0x00FF00);
    timer.Tag = 7;
    // Written as they stand, read as they come: no sort on reading.
    timer.SwitchTimes = {Entry(5, 1, 2, 3, true), Entry(2, 23, 59, 58, false)};
    TMemoryStream stream;
    {
        TWriter writer(stream);
        timer.WriteData(stream, writer);
        // The writer buffers, so the bytes are complete in the stream only after the flush.
        writer.FlushBuffer();
    }
    const std::vector<Byte> bytes = stream.Bytes();
    // The entries close the record: 9 bytes each after the count.
    const std::vector<Byte> tail(bytes.end() - 18, bytes.end());
    // Each entry is four 16-bit words, low byte first, in the order hour, minute, second, day,
    // then one byte for the action. 1 0 2 0 3 0 5 0 1 is 01:02:03 on day 5, on. Done is not
    // stored.
    EXPECT_EQ(tail, (std::vector<Byte>{1, 0, 2, 0, 3, 0, 5, 0, 1, 23, 0, 59, 0, 58, 0, 2, 0, 0}));
    TWochenSchaltuhr copy;
    TMemoryStream in(bytes);
    TReader reader(in);
    copy.ReadData(in, reader, 255);
    EXPECT_EQ(copy.width(), 150);
    EXPECT_EQ(copy.height(), 60);
    EXPECT_EQ(copy.TextColour, 0x123456u);
    EXPECT_EQ(copy.HintergrundFarbe, 0x00FF00u);
    EXPECT_EQ(copy.Tag, 7);
    EXPECT_EQ(Listed(copy.SwitchTimes), Listed(timer.SwitchTimes));
}

TEST_F(WeekTimer, StateKeysSaveAndLoadTheListAndCheckModeWantsEveryKey)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.set").toStdString());
    TWochenSchaltuhr week;
    // Both timers get the same name because the name forms the section, MAIN.WTi1; the second one
    // reads what the first one wrote.
    week.SetElementName("WTi1");
    week.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(6, 18, 30, 5, false)};
    week.SaveState(ini, "MAIN");
    // Keys are numbered from 1, so the Friday entry at 18:30:05 is found under Minute2 and Day2.
    EXPECT_EQ(ini.ReadInteger("MAIN.WTi1", "ActionCount", -1), 2);
    EXPECT_EQ(ini.ReadInteger("MAIN.WTi1", "Minute2", -1), 30);
    EXPECT_EQ(ini.ReadInteger("MAIN.WTi1", "Day2", -1), 6);
    EXPECT_EQ(ini.ReadString("MAIN.WTi1", "Action1", ""), "1");
    TWochenSchaltuhr read;
    read.SetElementName("WTi1");
    // With true the call reports whether the keys are there; the list itself is read by the next
    // call, with false.
    EXPECT_TRUE(read.LoadState(ini, "MAIN", true));
    read.LoadState(ini, "MAIN", false);
    EXPECT_EQ(Listed(read.SwitchTimes), Listed(week.SwitchTimes));
    // The day timer has no day keys: the week timer's check misses them.
    TTagesSchaltuhr day;
    day.SetElementName("DTi1");
    day.SwitchTimes = {Entry(0, 6, 0, 0, true)};
    day.SaveState(ini, "MAIN");
    EXPECT_FALSE(ini.ValueExists("MAIN.DTi1", "Day1"));
    TWochenSchaltuhr wrong;
    wrong.SetElementName("DTi1");
    // The section exists and has its time keys, but Day1 is missing, and one missing key is enough
    // to fail the check.
    EXPECT_FALSE(wrong.LoadState(ini, "MAIN", true));
    ini.EraseSection("MAIN.WTi1");
    EXPECT_FALSE(read.LoadState(ini, "MAIN", true));
    // The start reads the state file even before it holds the element:
    // the switching times stay.
    read.LoadState(ini, "MAIN", false);
    EXPECT_EQ(Listed(read.SwitchTimes), Listed(week.SwitchTimes));
    // A list edited by hand out of order is sorted when it is loaded.
    ini.WriteInteger("MAIN.X", "ActionCount", 2);
    // Sets all the times to 0 first; Hour1 is then raised to 20, which puts the first entry after
    // the second.
    for (const char* key : {"Hour1", "Minute1", "Second1", "Hour2", "Minute2", "Second2"})
        ini.WriteInteger("MAIN.X", key, 0);
    ini.WriteInteger("MAIN.X", "Hour1", 20);
    ini.WriteInteger("MAIN.X", "Day1", 2);
    ini.WriteInteger("MAIN.X", "Day2", 2);
    ini.WriteBool("MAIN.X", "Action1", false);
    ini.WriteBool("MAIN.X", "Action2", true);
    TWochenSchaltuhr hand;
    hand.SetElementName("X");
    hand.LoadState(ini, "MAIN", false);
    // The second entry, 00:00:00 on, comes out first, so the numbers in the keys do not decide the
    // order.
    EXPECT_EQ(Listed(hand.SwitchTimes), (std::vector<std::string>{"2 0:0:0 on", "2 20:0:0 off"}));
}

// An empty Expected stands for a refusal, so a text that is accepted and gives an empty list
// cannot be a row here and has a test of its own.
struct TWebCase {
    // Becomes part of the test's name, so GoogleTest accepts letters, digits and underscores, and
    // no name twice.
    const char* Name;
    bool Weekly;
    const char* Text;
    std::vector<std::string> Expected;   // empty: refused, the list unchanged
};

class WebText : public WeekTimer, public ::testing::WithParamInterface<TWebCase> {};

TEST_P(WebText, ReplacesTheListOrRefusesTheWholeText)
{
    const TWebCase& c = GetParam();
    // Both kinds are held as the base type, so the same WebSetValue call serves the week and the
    // day timer.
    std::unique_ptr<TWochenSchaltuhr> timer =
        c.Weekly ? std::make_unique<TWochenSchaltuhr>() : std::unique_ptr<TWochenSchaltuhr>(new TTagesSchaltuhr);
    // 01:01:01 appears in none of the expected lists, so an entry kept by mistake after an
    // accepted text is noticed.
    timer->SwitchTimes = {Entry(c.Weekly ? 1 : 0, 1, 1, 1, true)};
    const std::vector<std::string> before = Listed(timer->SwitchTimes);
    timer->WebSetValue(c.Text);
    EXPECT_EQ(Listed(timer->SwitchTimes), c.Expected.empty() ? before : c.Expected);
}

// A line is hour;minute;second;day;action, without the day for a day timer: 18;0;0;6;0 becomes "6
// 18:0:0 off". Blanks around a part are dropped, except after the last one, where "1 " refuses the
// text. An action other than 0 means on, as the 5 shows. One bad line refuses the whole text even
// when the line before it is good.
INSTANTIATE_TEST_SUITE_P(
    Lines, WebText,
    ::testing::Values(
        TWebCase{"CrLfLinesSorted", true, "18;0;0;6;0\r\n8;0;0;2;1\r\n", {"2 8:0:0 on", "6 18:0:0 off"}},
        TWebCase{"BlanksAndEmptyLines", true, " 8 ; 30 ;0;2;1\r\n\r\n\r\n7;0;0;3;5", {"2 8:30:0 on", "3 7:0:0 on"}},
        TWebCase{"CrOrLfAlone", true, "8;0;0;2;1\r9;0;0;2;0\n", {"2 8:0:0 on", "2 9:0:0 off"}},
        TWebCase{"DayTimerFourParts", false, "6;0;0;1\r\n22;15;0;0\r\n", {"0 6:0:0 on", "0 22:15:0 off"}},
        TWebCase{"LineOfFourPartsInAWeekTimer", true, "8;0;0;2;1\r\n9;0;0;1\r\n", {}},
        TWebCase{"LineOfFivePartsInADayTimer", false, "6;0;0;1\r\n6;0;0;1;1\r\n", {}},
        TWebCase{"FirstLineOfFourPartsInAWeekTimer", true, "9;0;0;1\r\n", {}},
        TWebCase{"HourTooLarge", true, "24;0;0;2;1", {}},
        TWebCase{"MinuteSixty", true, "8;60;0;2;1", {}},
        TWebCase{"SecondSixty", false, "8;0;60;1", {}},
        TWebCase{"DayZero", true, "8;0;0;0;1", {}},
        TWebCase{"DayEight", true, "8;0;0;8;1", {}},
        TWebCase{"NegativeHourCountsLarge", true, "-1;0;0;2;1", {}},
        TWebCase{"NotANumber", true, "8;0;x;2;1", {}},
        TWebCase{"LastPartUntrimmed", true, "8;0;0;2;1 ", {}}),
    [](const ::testing::TestParamInfo<TWebCase>& info) { return std::string(info.param.Name); });

// The empty text gives an empty list, not a refusal.
TEST_F(WeekTimer, AnEmptyWebTextEmptiesTheList)
{
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true)};
    timer.WebSetValue("");
    EXPECT_TRUE(timer.SwitchTimes.empty());
}

TEST_F(WeekTimer, WebPageShowsTheListAndATextAreaWhenAdjustable)
{
    // The day names and the ON looked for below are the English ones.
    LanguageIndex = 1;
    WebClientNumber = 4;
    TWochenSchaltuhr timer;
    timer.SetElementName("WTi1");
    timer.FullName = "WTi1";
    timer.SwitchTimes = {Entry(2, 8, 0, 5, true)};
    THtmlLines lines;
    timer.WriteHtmlDetails(lines);
    // Compares whole lines, so line ends such as </BR> have to match as well.
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("H;M;S;D;STAT</BR>"));
    // The field name joins the client number and FullName, which is why both are set above.
    EXPECT_TRUE(has("<textarea name=\"Client4.FPL0.WTi1\" cols=\"20\" rows=\"10\" wrap=\"off\">"));
    // The text area holds the entries in the form WebSetValue takes, each line ended by a lone
    // carriage return: 08:00:05 on Monday, on, is 8;0;5;2;1.
    EXPECT_TRUE(has("8;0;5;2;1\r</textarea></BR>"));
    EXPECT_TRUE(has("<input type=\"submit\" value=\"Submit\">"));
    // The readable list is checked by the start and the end of the line alone; rfind with position
    // 0 matches just at the start.
    const auto listed = std::find_if(lines.begin(), lines.end(),
                                     [](const AnsiString& l) { return l.rfind("Mo. ", 0) == 0; });
    ASSERT_NE(listed, lines.end());
    EXPECT_NE(listed->find(" ON</BR>"), std::string::npos);
    TTagesSchaltuhr day;
    lines.clear();
    day.WriteHtmlDetails(lines);
    // The heading of the day timer has no D column, like its lines of four parts.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "H;M;S;STAT</BR>"), lines.end());
    // Not adjustable: the picture page of every element.
    timer.RuntimeAdjustable = false;
    lines.clear();
    timer.WriteHtmlDetails(lines);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "H;M;S;D;STAT</BR>"), lines.end());
}

TEST_F(WeekTimer, TextsByLanguage)
{
    // The French "Di" is Sunday, so the table also catches a mix-up of the languages. Day 1 is
    // Sunday and day 5 Thursday.
    const struct {
        Integer Language;
        const char* Sunday;
        const char* Thursday;
        const char* On;
        const char* Hint;
    } rows[] = {{0, "So", "Do", "einschalten", "Wochenschaltuhr"},
                {1, "Su", "Th", "ON", "Week timer"},
                {2, "Di", "Je", "ON", "Timer semaine"}};
    for (const auto& row : rows) {
        LanguageIndex = row.Language;
        EXPECT_EQ(SchaltZeitDayText(1), row.Sunday);
        EXPECT_EQ(SchaltZeitDayText(5), row.Thursday);
        EXPECT_EQ(SchaltZeitActionText(Entry(1, 0, 0, 0, true)), row.On);
        EXPECT_EQ(TWochenSchaltuhr().Hint(), row.Hint);
    }
    // 0 and 8 are the first values outside 1 to 7 on either side. 0 is also the day in the entries
    // of a day timer.
    EXPECT_EQ(SchaltZeitDayText(0), "");
    EXPECT_EQ(SchaltZeitDayText(8), "");
    LanguageIndex = 2;
    EXPECT_EQ(TTagesSchaltuhr().Hint(), "Timer journalier");
}

// ---- The dialog

TEST_F(WeekTimer, DialogAddsEditsAndDeletesEntriesAndOkResyncs)
{
    clock.SetNow(At(7, 12, 0, 0));
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true)};
    // The hook runs while EditProperties has the dialog open, so these checks come before that
    // call returns. A failed ASSERT in here leaves the lambda, not the test.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TWochenUhr_Dlg&>(form);
        EXPECT_TRUE(dlg.TagCombo->isVisibleTo(&dlg));
        ASSERT_EQ(dlg.ZeitenListbox->count(), 1);
        // No line is selected yet, so there is nothing to delete, and the settings made next
        // change no existing entry.
        EXPECT_FALSE(dlg.DeleteBtn->isEnabled());
        // A new entry: Monday 17:00 off, selected after the sort.
        dlg.TagCombo->setCurrentIndex(1);
        // The list of days starts at index 0 with Sunday, so index 1 becomes Day 2 in the entry.
        dlg.STD->SetValue(17);
        dlg.RB_Aus->setChecked(true);
        dlg.NeuBtn->click();
        ASSERT_EQ(dlg.ZeitenListbox->count(), 2);
        // 17:00 sorts behind 08:00, which puts the new entry in row 1.
        EXPECT_EQ(dlg.ZeitenListbox->currentRow(), 1);
        EXPECT_TRUE(dlg.DeleteBtn->isEnabled());
        // Picking the first line loads it without changing anything.
        dlg.ZeitenListbox->setCurrentRow(0);
        // Setting the row from code sends no click, so the handler is called by hand.
        dlg.ZeitenListboxClick();
        EXPECT_EQ(dlg.STD->Value(), 8);
        EXPECT_TRUE(dlg.RB_Ein->isChecked());
        // Loading an entry sets the same controls a user edits. If that counted as an edit, values
        // left over from the 17:00 entry could end up in this one.
        EXPECT_EQ(Listed(dlg.Zeiten), (std::vector<std::string>{"2 8:0:0 on", "2 17:0:0 off"}));
        // Editing it moves it after the 17:00 entry, still selected.
        dlg.STD->SetValue(18);
        // The change goes into the list at once, without a button, and the list is sorted again.
        EXPECT_EQ(Listed(dlg.Zeiten), (std::vector<std::string>{"2 17:0:0 off", "2 18:0:0 on"}));
        EXPECT_EQ(dlg.ZeitenListbox->currentRow(), 1);
        // The selection has followed the edited entry, so the 18:00 entry goes and 17:00 stays.
        dlg.DeleteBtn->click();
        EXPECT_EQ(Listed(dlg.Zeiten), (std::vector<std::string>{"2 17:0:0 off"}));
        // A press on a colour square opens the colour dialog at once.
        TModalHook colours({TModalAnswer::Colour(0x0000FF), TModalAnswer::Colour(0x00FFFF)});
        QTemporaryDir folder;
        SetProgramFolder(folder.path().toStdString() + "/");   // the custom colours file
        // A press without a release is enough to open the dialog.
        QTest::mousePress(dlg.S_Zeichen, Qt::LeftButton);
        QTest::mousePress(dlg.S_BK, Qt::LeftButton);
        SetProgramFolder("");
        EXPECT_EQ(colours.Requests().size(), 2u);
        dlg.HintEdit->setText("Heizung");
        // Toggled and not set to a fixed value, so the check below holds whatever the default is.
        dlg.cb_Editierbar->setChecked(!dlg.cb_Editierbar->isChecked());
        dlg.OKBtn->click();
    }});
    // Read before the dialog opens, because the hook changes the setting during EditProperties.
    const bool adjustable = timer.RuntimeAdjustable;
    EXPECT_EQ(timer.EditProperties(), mrOk);
    EXPECT_EQ(Listed(timer.SwitchTimes), (std::vector<std::string>{"2 17:0:0 off"}));
    EXPECT_EQ(timer.TextColour, 0x0000FFu);
    EXPECT_EQ(timer.HintergrundFarbe, 0x00FFFFu);
    EXPECT_EQ(timer.Hint(), "Heizung");
    EXPECT_EQ(timer.RuntimeAdjustable, !adjustable);
    // Resynced at noon: before the only entry, the state it leaves.
    EXPECT_EQ(timer.OutputState, 0);
}

TEST_F(WeekTimer, DialogDeleteAllAsksAndCancelKeepsTheElement)
{
    TTagesSchaltuhr timer;
    timer.SwitchTimes = {Entry(0, 8, 0, 0, true), Entry(0, 9, 0, 0, false)};
    // The first question is answered with No and must leave both entries, the second with Yes and
    // empties the list.
    TModalHook answers({TModalAnswer::Button(IDNO), TModalAnswer::Button(IDYES)});
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TWochenUhr_Dlg&>(form);
        EXPECT_FALSE(dlg.TagCombo->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.HelpTopic, 18210);
        dlg.DeleteAllBtn->click();
        EXPECT_EQ(dlg.ZeitenListbox->count(), 2);
        dlg.DeleteAllBtn->click();
        EXPECT_EQ(dlg.ZeitenListbox->count(), 0);
        EXPECT_FALSE(dlg.DeleteAllBtn->isEnabled());
        // The colours are set on the squares directly, so no colour dialog uses up the two answers
        // meant for the delete questions.
        dlg.S_Zeichen->SetBrushColor(0x0000FF);
        dlg.S_BK->SetBrushColor(0x00FFFF);
        dlg.HintEdit->setText("Heizung");
        dlg.cb_Editierbar->setChecked(!dlg.cb_Editierbar->isChecked());
        dlg.CancelBtn->click();
    }});
    const TColor text = timer.TextColour, background = timer.HintergrundFarbe;
    const AnsiString hint = timer.Hint();
    const bool adjustable = timer.RuntimeAdjustable;
    EXPECT_EQ(timer.EditProperties(), mrCancel);
    // The dialog's list was empty when it was cancelled, so it works on a copy and hands it back
    // only on OK.
    EXPECT_EQ(timer.SwitchTimes.size(), 2u);
    EXPECT_EQ(timer.TextColour, text);
    EXPECT_EQ(timer.HintergrundFarbe, background);
    EXPECT_EQ(timer.Hint(), hint);
    EXPECT_EQ(timer.RuntimeAdjustable, adjustable);
    // Exactly two questions were asked, so Cancel brought up none of its own. The check also
    // guards the index below.
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[0].Text, "Liste mit Schaltzeiten komplett l\xF6schen?");
}

// ---- The component

class TimerComponent : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(WochenSchaltuhrRows());
    }
    // Monday, two seconds before the 08:00 entry of the test.
    TFakeClock clock{0, At(7, 7, 59, 58)};
    TScopedClock installed{clock};
};

TEST_F(TimerComponent, QFollowsTheElementOnEveryTwentiethTick)
{
    auto* component = Place<TBTWochenSchaltuhr>("TBTWochenSchaltuhr", 100, 100);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Designator, "WTi");
    EXPECT_EQ(component->Outputs[0].Name, "Q");
    EXPECT_EQ(component->InputCount, 0);
    EXPECT_TRUE(component->NeedsTimerTick);
    TWochenSchaltuhr timer;
    timer.SwitchTimes = {Entry(2, 8, 0, 0, true), Entry(2, 17, 0, 0, false)};
    component->SetPanelElement(&timer);
    // 07:59:58 is before both entries, so Q starts low; 5 is the high level.
    component->ResetForStart();
    EXPECT_FALSE((component->Outputs[0].Value == 5));
    clock.SetNow(At(7, 8, 0, 1));
    // The entry is due from the first of these ticks, but 19 ticks do not yet bring it to Q.
    for (int i = 0; i < 19; ++i)
        component->TimerTick();
    EXPECT_FALSE((component->Outputs[0].Value == 5));
    component->TimerTick();
    EXPECT_TRUE((component->Outputs[0].Value == 5));
    // The counter is back at 0, so the next update again takes 20 ticks.
    EXPECT_EQ(component->TickCount, 0);
    // The same C++ class serves both kinds; the registered name decides the designator and the
    // type name.
    auto* day = Place<TBTWochenSchaltuhr>("TBTTagesSchaltuhr", 600, 100);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->Designator, "DTi");
    EXPECT_EQ(day->GetTypeName(), "Tagesschaltuhr");
}

} // namespace
