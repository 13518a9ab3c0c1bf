// The stopwatch on the fake performance counter: the time text running and
// stopped, pauses not counted, the edges' order, the 99-hour stop, the run-
// time state in counter counts, the partial repaint of changed digits, the
// menu and hotkeys, the record and the settings sheet.
#include "panel/instruments/BT_Stoppuhr.h"
#include "panel/instruments/FP_StopUhr.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/PopupMenu.h"
#include "platform/Stream.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

// The fake counter runs in nanoseconds, so one millisecond is 1,000,000 counts and the
// Advance(400'000) further down is 0.4 ms.
constexpr Int64 Ms = 1'000'000;

// Members are built in the order they stand and destroyed in reverse, so the fake clock is
// installed before the watch exists and is still there when the watch goes.
class StopWatch : public ElementComponentTest {
protected:
    // Classes and rows are registered before Place asks for the component by its class name, and
    // the element is attached before ResetForStart.
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(StopUhrRows());
        component = Place<TBTStopUhr>("TBTStopUhr", 1000, 100);
        ASSERT_NE(component, nullptr);
        component->SetPanelElement(&watch);
        source = Feed(component, 3);
        component->ResetForStart();
    }
    // A falling edge on the inputs (0 |RUN, 1 |STP, 2 |RST) in one step.
    void Edge(std::initializer_list<int> inputs)
    {
        // The source stands after the component: two steps carry a level over.
        for (int i : inputs)
            source->Values[std::size_t(i)] = 5;
        // The high level has to reach the component before it is taken away, because the watch
        // acts on the fall from 5 to 0.
        t.CalculateAll();
        t.CalculateAll();
        for (int i : inputs)
            source->Values[std::size_t(i)] = 0;
        // Again two steps, so the fall has arrived when Edge returns and the caller can check the
        // result at once.
        t.CalculateAll();
        t.CalculateAll();
    }
    Extended T() const { return component->Outputs[0].Value; }
    AnsiString Text() const { return component->Outputs[1].GetText(); }

    // The counter starts at 5 s and not at 0, so a watch that took the raw count for the elapsed
    // time would show 5 s too much.
    TFakeClock clock{5'000 * Ms, 0};
    TScopedClock installed{clock};
    TStopUhr watch;
    TBTStopUhr* component = nullptr;
    TBTTestSource* source = nullptr;
};

TEST_F(StopWatch, RunningShowsTenthsAndStoppedTheMilliseconds)
{
    EXPECT_EQ(component->Inputs[0].Name, "|RUN");
    EXPECT_EQ(component->Outputs[1].Name, "$T");
    Edge({0});
    ASSERT_TRUE(watch.Running);
    clock.AdvanceMs(1234);
    t.CalculateAll();
    // 1234 ms cut down to tenths is 1200; the last two digits stay 0 while the watch runs.
    EXPECT_EQ(watch.TimeText, "00:00:01:200");
    EXPECT_EQ(Text(), "00:00:01:200");
    // Unrounded while it runs (the step read the counter once more).
    EXPECT_NEAR(static_cast<double>(T()), 1.234, 1e-9);
    // The sum is now 1234.4 ms. The text shows 1234, and the expected output rounds to the nearest
    // millisecond before dividing, which gives 1.234 s.
    clock.Advance(400'000);   // 0.4 ms more
    Edge({1});
    EXPECT_FALSE(watch.Running);
    EXPECT_EQ(watch.TimeText, "00:00:01:234");
    EXPECT_EQ(Text(), "00:00:01:234");
    // Whole milliseconds once stopped.
    EXPECT_EQ(T(), std::nearbyint(1234.4L) / 1000);
}

TEST_F(StopWatch, APauseIsNotCounted)
{
    Edge({0});
    clock.AdvanceMs(2000);
    Edge({1});
    clock.AdvanceMs(5000);
    Edge({0});
    clock.AdvanceMs(3000);
    Edge({1});
    // 2000 ms and 3000 ms add up to 5 s; with the pause counted it would be 10 s.
    EXPECT_EQ(watch.TimeText, "00:00:05:000");
    EXPECT_EQ(T(), 5);
    // A stop while stopped writes nothing.
    component->SetOutputValue(0, 99);
    // The 99 put on the output by hand is a marker: a stop that wrote the time again would replace
    // it with 5.
    Edge({1});
    EXPECT_EQ(T(), 99);
}

TEST_F(StopWatch, EdgesInOneStepStartStopAndResetInThatOrder)
{
    Edge({0});
    clock.AdvanceMs(700);
    // The watch is already running with 700 ms. A start taken last would leave it running, and
    // without the reset the text would stay at 00:00:00:700.
    Edge({0, 1, 2});
    EXPECT_FALSE(watch.Running);
    EXPECT_EQ(watch.TimeText, "00:00:00:000");
    EXPECT_EQ(T(), 0);
    // A reset while running stops at 0.
    Edge({0});
    clock.AdvanceMs(300);
    Edge({2});
    EXPECT_FALSE(watch.Running);
    EXPECT_EQ(watch.TimeText, "00:00:00:000");
}

TEST_F(StopWatch, ItStopsItselfAtNinetyNineHours)
{
    Edge({0});
    // 356,399 s, one second short of the limit, so the watch must still run here.
    clock.Advance((99LL * 3600 - 1) * 1000 * Ms);
    t.CalculateAll();
    EXPECT_TRUE(watch.Running);
    EXPECT_EQ(watch.TimeText, "98:59:59:000");
    // The limit itself counts as reached: at 356,400 s the calculation step stops the watch
    // without an edge and leaves the full 99 hours on the output.
    clock.AdvanceMs(1000);
    t.CalculateAll();
    EXPECT_FALSE(watch.Running);
    EXPECT_EQ(watch.TimeText, "99:00:00:000");
    EXPECT_EQ(T(), 99 * 3600);
}

TEST_F(StopWatch, StateKeepsTheCountsAndARunningWatchGoesOn)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.set").toStdString());
    Edge({0});
    clock.Advance(5'000'000'123'456LL);   // above 32 bits of counts
    t.CalculateAll();
    component->SaveState(ini, "MAIN");
    // 5,000,000,123,456 counts split into a high half of 1164 and a low half of 658,190,912.
    EXPECT_EQ(ini.ReadInteger("MAIN.Stp1", "TimeH", -1), static_cast<Integer>(5'000'000'123'456LL >> 32));
    // Compared as unsigned, because a low half with its top bit set would come back from a signed
    // read as a negative number.
    EXPECT_EQ(static_cast<Cardinal>(ini.ReadInteger("MAIN.Stp1", "TimeL", -1)),
              static_cast<Cardinal>(5'000'000'123'456LL & 0xFFFFFFFF));
    EXPECT_EQ(ini.ReadString("MAIN.Stp1", "Running", ""), "1");
    component->ResetForStart();
    clock.AdvanceMs(10'000);   // the program stood still: not counted
    component->LoadState(ini, "MAIN", 0);
    EXPECT_TRUE(watch.Running);
    // 5000 s is 1 h 23 min 20 s. The 0.123456 ms that the counts hold beyond it do not show on the
    // output after the load.
    EXPECT_EQ(T(), 5000);
    EXPECT_EQ(Text(), "01:23:20:000");
    clock.AdvanceMs(1000);
    t.CalculateAll();
    EXPECT_EQ(watch.TimeText, "01:23:21:000");
}

TEST_F(StopWatch, MenuAndHotkeysActOnTheComponent)
{
    QAction* start = watch.PopupMenu->actions().value(0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), "Start");
    EXPECT_TRUE(watch.PopupMenu->actions().value(2)->isSeparator());
    start->trigger();
    EXPECT_TRUE(watch.Running);
    clock.AdvanceMs(1500);
    // Slot 0 with ActionIndex 2 stops the watch, so the action follows the index and not the
    // slot's place in the list.
    watch.Hotkeys[0]->ActionIndex = 2;
    watch.Hotkeys[0]->Key = 'S';
    watch.HotkeyDown('S', 0);
    EXPECT_FALSE(watch.Running);
    EXPECT_EQ(T(), 1.5L);
    watch.PopupMenu->actions().value(3)->trigger();
    EXPECT_EQ(watch.TimeText, "00:00:00:000");
    // A component freed first leaves the element's events harmless.
    component->SetPanelElement(nullptr);
    EXPECT_FALSE(static_cast<bool>(watch.OnStart));
    start->trigger();
    EXPECT_FALSE(watch.Running);
}

TEST_F(StopWatch, OnlyChangedDigitsAreRepainted)
{
    watch.SetBounds(0, 0, 128, 32);
    watch.show();
    // The first full paint has to be over before the filter goes in, or it would count as a
    // repaint.
    QApplication::processEvents();
    struct TPaintWatch : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent*>(event)->region();
            // False passes the event on, so the watch still paints itself.
            return false;
        }
    } painted;
    watch.installEventFilter(&painted);
    Edge({0});
    FlushDisplayRepaints();
    QApplication::processEvents();
    // Forgets what the start painted, so the region below holds just the change of digits.
    painted.Painted = {};
    clock.AdvanceMs(1100);   // "00:00:01:100": seconds and tenths change
    t.CalculateAll();
    FlushDisplayRepaints();
    QApplication::processEvents();
    const QRect area = painted.Painted.boundingRect();
    ASSERT_FALSE(area.isEmpty());
    // At a width of 128 the changed area must be narrower than 64 and begin to the right of 32, so
    // a repaint of the whole text fails.
    EXPECT_LT(area.width(), watch.width() / 2);
    EXPECT_GT(area.left(), watch.width() / 4);
    // Nothing changed: nothing repainted.
    painted.Painted = {};
    // 1110 ms still reads 00:00:01:100 in tenths, so the text stays the same although time has
    // passed.
    clock.Advance(10 * Ms);
    t.CalculateAll();
    FlushDisplayRepaints();
    QApplication::processEvents();
    EXPECT_TRUE(painted.Painted.isEmpty());
    // The filter is a local and is destroyed before the watch, which belongs to the fixture.
    watch.removeEventFilter(&painted);
}

TEST_F(StopWatch, RecordAndSettings)
{
    watch.SetBounds(0, 0, 160, 40);
    watch.TextColour = 0x0000FF;
    watch.SetHintergrundFarbe(0x00FFFF);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        watch.WriteData(stream, writer);
        writer.FlushBuffer();
    }
    TStopUhr copy;
    TMemoryStream in(stream.Bytes());
    TReader reader(in);
    copy.ReadData(in, reader, 255);
    EXPECT_EQ(copy.width(), 160);
    EXPECT_EQ(copy.height(), 40);
    EXPECT_EQ(copy.TextColour, 0x0000FFu);
    EXPECT_EQ(copy.HintergrundFarbe, 0x00FFFFu);
    std::vector<AnsiString> captions;
    // The cast is unchecked and relies on EditProperties opening a TDefault_Dlg.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        for (const auto& row : dlg.Props->Rows)
            captions.push_back(row->Caption);
    }});
    copy.EditProperties();
    // Ends the test before the indexing below can run past the end; further rows are allowed.
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(captions[0], "Farbe");
    EXPECT_EQ(captions[1], "Hintergrund");
    EXPECT_EQ(captions[2], "Hotkeys");
}

TEST_F(StopWatch, HintsByLanguage)
{
    const char* hints[] = {"Stoppuhr", "Stop watch", "Chronom\xE8tre"};
    // The component was placed before the loop, so its name must follow LanguageIndex at the time
    // of the call.
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        EXPECT_EQ(TStopUhr().Hint(), hints[language]);
        EXPECT_EQ(component->GetTypeName(), hints[language]);
    }
}

} // namespace
