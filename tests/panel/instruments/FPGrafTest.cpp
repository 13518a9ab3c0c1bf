// The Y(t) recorder element: the sample store and its stop request, the
// sampling table and its combo, following a recording in its three ways, the
// traces subsampled to about a sample a pixel column, zoom all, reset and
// paging, the control bar, pop-up menu and hotkeys, the run state, and the
// element's record.
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/YT_Control.h"

#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/PopupMenu.h"
#include "platform/Stream.h"
#include "ui/controls/UCLHiTimer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class FPGrafTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the element is made, because the element takes its texts from LanguageIndex
        // when it is built.
        ResetGlobals();
        element = std::make_unique<TFPGraf>();
        element->SetBounds(0, 0, 520, 300);
        element->OnStop = [this] { events += "S"; };
        element->OnRecord = [this] { events += "R"; };
        element->OnPlay = [this] { events += "P"; };
        element->OnSampleIntervalChanged = [this] { events += "I"; };
        // Qt reports a child as visible only while its window is shown, and several tests ask
        // isVisible of the bar and the labels.
        element->show();
    }
    void TearDown() override
    {
        // The element goes while the globals still stand.
        element.reset();
        // A test's hook may hold references to that test's local variables, so it must not outlive
        // the test.
        SetPopupMenuHook({});
        ResetGlobals();
    }
    // n samples a channel at the element's interval.
    void Fill(std::size_t n, const std::function<double(std::size_t)>& value)
    {
        // Sample i gets the time i x SampleInterval, with the interval as it is at the call, and
        // channel c lies c above channel 0. At 0.1 s, 100 samples run from 0 to 9.9 s. A second
        // call would start at time 0 again.
        for (std::size_t i = 0; i < n; ++i)
            for (Integer c = 0; c < TFPGraf::ChannelCount; ++c)
                element->AddSample(c, element->SampleInterval * double(i), value(i) + c);
    }
    double XMin() const { return element->Graph->XScale->XMin; }
    double XMax() const { return element->Graph->XScale->XMax; }
    double YMin() const { return element->Graph->YScale->YMin; }
    double YMax() const { return element->Graph->YScale->YMax; }
    THotkey& Hotkey(Integer action)
    {
        // Borrows the first hotkey for whatever action is wanted. The index stays changed
        // afterwards.
        THotkey& hotkey = *element->Hotkeys[0];
        hotkey.ActionIndex = action;
        return hotkey;
    }
    // Calls the handler as a key press would, passing the hotkey itself, whose ActionIndex selects
    // the command.
    void Press(Integer action) { Hotkey(action).OnPress(&Hotkey(action)); }
    static std::vector<Byte> Record(TFPGraf& e)
    {
        TMemoryStream stream;
        TWriter writer(stream);
        e.WriteData(stream, writer);
        // The writer is still alive when the bytes are taken, so its buffer has to be flushed
        // first or the end of the record could be missing.
        writer.FlushBuffer();
        return stream.Bytes();
    }
    static void ReadRecord(TFPGraf& e, const std::vector<Byte>& bytes)
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        e.ReadData(stream, reader, 46);
    }

    std::unique_ptr<TFPGraf> element;
    std::string events;
};

// Later tests build on these starting values: four curves, a Y range of -10 to 10 and a sampling
// table of 20 entries.
TEST_F(FPGrafTest, IsBuiltAsTheRecorderIs)
{
    EXPECT_EQ(element->Graph->Curves.size(), 4u);
    EXPECT_EQ(element->Graph->Curves[0]->Color, 0x0000FFu);
    EXPECT_EQ(element->Graph->Curves[2]->Color, 0x008000u);
    EXPECT_EQ(element->Hotkeys.size(), 10u);
    ASSERT_EQ(element->ExtraList.size(), 14u);
    EXPECT_EQ(element->ExtraList[13], "= TB-");
    // The valid indices are therefore 0 to 19, the bounds at which the hotkeys have to stop.
    EXPECT_EQ(element->ControlBar->TB_Combo->count(), 20);
    EXPECT_EQ(element->ControlBar->TB_Combo->itemText(19), "30 min");
    EXPECT_EQ(element->Graph->UnitLabel->text(), "mV");
    EXPECT_DOUBLE_EQ(YMin(), -10);
    EXPECT_DOUBLE_EQ(YMax(), 10);
    EXPECT_EQ(element->minimumWidth(), 453);
    EXPECT_EQ(element->Hint(), "Y(t)-Schreiber");
    EXPECT_FALSE(element->SampleTimer->Enabled());
    EXPECT_EQ(element->SampleTimer->Interval(), 10u);
}

TEST_F(FPGrafTest, TheSeventyTwoThousandthSampleAsksToStop)
{
    // One sample short of the limit, and in one channel alone: nothing is asked for yet.
    for (std::size_t i = 0; i < TFPGraf::MaxSamples - 1; ++i)
        element->AddSample(2, double(i), 1);
    EXPECT_EQ(events, "");
    element->AddSample(2, 1e6, 1);
    EXPECT_EQ(events, "S");
    element->AddSample(2, 1e6 + 1, 1);
    // The limit asks for a stop but refuses nothing: a sample that comes after it is still stored
    // and asks again.
    EXPECT_EQ(events, "SS");
    EXPECT_EQ(element->Channels[2].size(), TFPGraf::MaxSamples + 1);
    // A channel outside 0..3 takes nothing.
    element->AddSample(4, 0, 0);
    element->AddSample(-1, 0, 0);
    EXPECT_TRUE(element->Channels[3].empty());
}

TEST_F(FPGrafTest, TheComboStoresTheEntryAndTheNextRunAppliesIt)
{
    QComboBox& combo = *element->ControlBar->TB_Combo;
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    combo.setCurrentIndex(9);
    emit combo.activated(9);
    EXPECT_EQ(element->TimebaseIndex, 9);
    // The choice is stored and the interval in use stays at 0.1 s until SetTimebaseIndex applies
    // the entry, here 1 s.
    EXPECT_DOUBLE_EQ(element->SampleInterval, 0.1);
    Fill(10, [](std::size_t) { return 1.0; });
    element->SetTimebaseIndex();
    EXPECT_DOUBLE_EQ(element->SampleInterval, 1);
    EXPECT_EQ(events, "I");
    EXPECT_TRUE(element->Channels[0].empty());   // a change clears the data
    // One past the last entry: it is ignored and the interval stays as it was.
    element->TimebaseIndex = 20;
    element->SetTimebaseIndex();
    EXPECT_DOUBLE_EQ(element->SampleInterval, 1);
}

TEST_F(FPGrafTest, AChangedIntervalRestartsTheSameKindOfRun)
{
    element->SetRecording(true);
    element->SetSampleInterval(0.5);
    // The new interval is reported first, then the run is stopped and started again.
    EXPECT_EQ(events, "ISR");
    events.clear();
    // Recording is still set, so Playing alone decides that the restart is a playback and that the
    // samples survive.
    element->Playing = true;
    Fill(3, [](std::size_t) { return 1.0; });
    element->SetSampleInterval(0.2);
    EXPECT_EQ(events, "ISP");
    EXPECT_EQ(element->Channels[0].size(), 3u);   // a playback keeps its data
}

TEST_F(FPGrafTest, FollowingShowsTheNewestSamples)
{
    element->TimeWindow = 5;
    Fill(100, [](std::size_t) { return 1.0; });
    element->FollowRecording(1);
    // The newest sample is at 9.9 s, and the view ends one interval later, at 10.
    EXPECT_NEAR(XMin(), 5, 1e-9);
    EXPECT_NEAR(XMax(), 10, 1e-9);
    // Without a time window: a sample a pixel column, the newest at the right.
    element->TimeWindow = 0;
    element->FollowRecording(1);
    const double width = element->Graph->Raster->width();
    // As many samples as columns span one interval less than that number. With a raster 400 wide,
    // the view would run from -30 to 9.9, which is 399 intervals of 0.1 s.
    EXPECT_NEAR(XMin(), 10 - 0.1 * width, 1e-9);
    EXPECT_NEAR(XMax(), 9.9, 1e-9);
    EXPECT_EQ(element->Graph->Raster->ValueToX(9.9), element->Graph->Raster->width() - 1);
    EXPECT_EQ(element->Graph->Raster->ValueToX(9.8), element->Graph->Raster->width() - 2);
}

TEST_F(FPGrafTest, WithATimeWindowTheRepaintWaitsForAPixelColumnsTime)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    element->TimeWindow = 10;
    // The time one column stands for: with a panel 500 wide, 10 s / 500 = 0.02 s. The clock counts
    // 1e9 to the second.
    const double columnSeconds = 10.0 / element->Graph->PlotPanel->width();
    element->FollowRecording(1);
    const Int64 first = element->LastRepaintCount;
    EXPECT_EQ(first, 1'000'000'000);
    // Half a column's time after the first repaint is too early. The next advance makes it 1.1
    // columns, counted from the last repaint and not from the last call.
    clock.Advance(static_cast<Int64>(columnSeconds * 0.5e9));
    element->FollowRecording(1);
    EXPECT_EQ(element->LastRepaintCount, first);
    clock.Advance(static_cast<Int64>(columnSeconds * 0.6e9));
    element->FollowRecording(1);
    EXPECT_GT(element->LastRepaintCount, first);
}

// Each row: where the view starts (a sample index) and how many samples it
// spans, the first samples of channel 1's trace (the one left of the view,
// then every step-th from the view's first), the trace's length and a
// peak sample that shows only when the trace takes it. Spans and lengths
// count Fixed + PerColumn x the plot's pixel columns. The interval is a power
// of two, so that the view's times and the step come out exact.
TEST_F(FPGrafTest, TracesTakeEveryStepthSampleOfTheViewAndItsNeighbours)
{
    element->SampleInterval = 0.125;
    const std::vector<std::size_t> peaks = {1050, 1000, 41, 19700};
    // The sine stays within 1, so the four peaks of 500 stand out. Channel 0, whose curve is
    // examined, gets the values without an offset.
    Fill(20000, [&](std::size_t i) {
        return std::find(peaks.begin(), peaks.end(), i) != peaks.end() ? 500.0 : std::sin(double(i) * 0.01);
    });
    // The width is read with the Y range of the cases already set, so that it is the width they
    // get too.
    element->Graph->SetView(0, 1, -1000, 1000);
    const Integer columns = element->Graph->Raster->width();
    // The first case spans 100 samples and needs more columns than that, or samples would be left
    // out.
    ASSERT_GT(columns, 150);
    struct TCount {
        double Fixed, PerColumn;
        // The raster's width is not fixed, so counts are worked out from it: {3, 1} at 400 columns
        // gives 403.
        double In(Integer Columns) const { return Fixed + PerColumn * Columns; }
    };
    struct TCase {
        const char* Name;
        Integer Start;
        TCount Span;
        std::vector<Integer> First;
        TCount Length;
        Integer Peak;   // -1: none
        bool PeakShown;
    };
    // The lengths follow from the ends: samples 1000 to 1100 are 101, plus a neighbour on both
    // sides, 103. From 0 there is no left neighbour, which leaves columns + 1 and the right one.
    // From 19699 in steps of 3 to the last sample, 19999, there are 101, plus the left one, 102.
    const TCase cases[] = {
        {"EverySampleWhenZoomedIn", 1000, {100, 0}, {999, 1000, 1001, 1002}, {103, 0}, 1050, true},
        {"EveryThirdFromTheStart", 0, {0, 3}, {0, 3, 6, 9}, {2, 1}, 1000, false},
        // Sample 40 + round(k x 2.5): halves round to even.
        {"HalvesRoundToEven", 40, {0, 2.5}, {39, 40, 42, 45, 48, 50, 52, 55}, {3, 1}, 41, false},
        {"NoRightNeighbourAfterTheLastSample", 19699, {0, 3}, {19698, 19699, 19702, 19705}, {102, 0}, 19700, false},
        {"ViewAfterTheLastSample", 25000, {0, 1}, {}, {0, 0}, -1, false},
    };
    const double dt = element->SampleInterval;
    // A reference to the curve's own list, so it shows the new trace after each SetView below.
    const auto& points = element->Graph->Curves[0]->Points;
    for (const TCase& c : cases) {
        element->Graph->SetView(c.Start * dt, (c.Start + c.Span.In(columns)) * dt, -1000, 1000);
        std::vector<Integer> indices;
        // Turns times back into sample indices: 125 s / 0.125 s is sample 1000.
        for (const RecorderSample* s : points)
            indices.push_back(static_cast<Integer>(std::lround(s->Time / dt)));
        // Has to stop the test when the trace is too short, because the next line would read past
        // its end.
        ASSERT_GE(indices.size(), c.First.size()) << c.Name;
        EXPECT_EQ(std::vector<Integer>(indices.begin(), indices.begin() + c.First.size()), c.First) << c.Name;
        EXPECT_EQ(double(indices.size()), c.Length.In(columns)) << c.Name;
        if (c.Peak >= 0) {
            EXPECT_EQ(std::count(indices.begin(), indices.end(), c.Peak), c.PeakShown ? 1 : 0) << c.Name;
        }
    }
}

TEST_F(FPGrafTest, ZoomAllResetAndPaging)
{
    // Empty: the view stays.
    element->Graph->SetView(0, 10, -1, 1);
    // With no samples there is no range to zoom to.
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(XMax(), 10);
    for (int i = 0; i < 50; ++i)
        element->AddSample(1, 0.1 * i, 2.0);
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(XMin(), 0);
    EXPECT_NEAR(XMax(), 4.9, 1e-9);
    // All samples have the value 2, so the data have no height of their own. The view then takes
    // 100000 on either side of the value.
    EXPECT_DOUBLE_EQ(YMin(), 2 - 100000.0);
    EXPECT_DOUBLE_EQ(YMax(), 2 + 100000.0);
    // Y returns to the element's set range. X covers the samples while TimeWindow is 0, and
    // otherwise runs from 0 to TimeWindow.
    element->ZoomReset();
    EXPECT_NEAR(XMax(), 4.9, 1e-9);
    EXPECT_DOUBLE_EQ(YMin(), -10);
    element->TimeWindow = 3;
    element->ZoomReset();
    EXPECT_DOUBLE_EQ(XMin(), 0);
    EXPECT_DOUBLE_EQ(XMax(), 3);
    // A page is the width of the view, here 3 s. Paging left does not stop at time 0.
    element->PageRight();
    EXPECT_DOUBLE_EQ(XMin(), 3);
    EXPECT_DOUBLE_EQ(XMax(), 6);
    element->PageLeft();
    element->PageLeft();
    EXPECT_DOUBLE_EQ(XMin(), -3);
    // While recording zoom all does nothing unless auto-zoom is on.
    element->SetRecording(true);
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(XMin(), -3);
    element->Graph->AutoZoom = true;
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(XMin(), 0);
}

TEST_F(FPGrafTest, ClearDropsSamplesAndAnnotationsAndResetsTheRange)
{
    // Gives the command something to remove, and a Y view of -50 to 50 that differs from the range
    // it must return to.
    Fill(10, [](std::size_t) { return 1.0; });
    element->Graph->Raster->AddAnnotation(10, 10);
    element->Graph->SetView(0, 1, -50, 50);
    element->ExecuteCommand(3);
    for (const auto& samples : element->Channels)
        EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(element->Graph->Raster->Annotations.empty());
    EXPECT_DOUBLE_EQ(YMin(), -10);
    EXPECT_DOUBLE_EQ(YMax(), 10);
}

TEST_F(FPGrafTest, ControlBarButtonsRunTheirCommands)
{
    Fill(10, [](std::size_t) { return 1.0; });
    // Start drops the old samples as well as asking for a recording.
    QTest::mouseClick(element->ControlBar->SB_Start, Qt::LeftButton);
    EXPECT_EQ(events, "R");
    EXPECT_TRUE(element->Channels[0].empty());
    QTest::mouseClick(element->ControlBar->SB_Stop, Qt::LeftButton);
    QTest::mouseClick(element->ControlBar->SB_Play, Qt::LeftButton);
    EXPECT_EQ(events, "RSP");
    element->Graph->SetView(0, 10, -10, 10);
    // The zoom buttons halve the range about its middle: Y from 10 to 5, and X from 0..10 to
    // 2.5..7.5. The page button then moves by the new width of 5, to 7.5.
    QTest::mouseClick(element->ControlBar->SB_ZoomPlus, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(YMax(), 5);
    QTest::mouseClick(element->ControlBar->sb_ZoomXPlus, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(XMin(), 2.5);
    QTest::mouseClick(element->ControlBar->sb_PagePlus, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(XMin(), 7.5);
    // The corner button hides and shows the bar.
    QTest::mouseClick(element->ControlsButton, Qt::LeftButton);
    EXPECT_FALSE(element->BedienteilSichtbar);
    EXPECT_FALSE(element->ControlBar->isVisible());
    QTest::mouseClick(element->ControlsButton, Qt::LeftButton);
    EXPECT_TRUE(element->ControlBar->isVisible());
}

TEST_F(FPGrafTest, TheMenuDisablesResetAndLoadWhileRecording)
{
    std::vector<bool> enabled;
    // The hook receives the menu, so its items can be examined here. The list is emptied first
    // because the hook runs once for each showing.
    SetPopupMenuHook([&](QMenu& menu, QPoint) {
        enabled.clear();
        for (QAction* item : menu.actions())
            enabled.push_back(item->isEnabled());
    });
    element->ShowPopupMenu({});
    ASSERT_EQ(enabled.size(), 13u);
    EXPECT_TRUE(enabled[7] && enabled[9]);
    element->SetRecording(true);
    element->ShowPopupMenu({});
    // Both items must be disabled, while the two checked next stay usable during a recording.
    EXPECT_FALSE(enabled[7] || enabled[9]);
    EXPECT_TRUE(enabled[0] && enabled[10]);
    // Picking an item runs its command.
    SetPopupMenuHook([](QMenu& menu, QPoint) { menu.actions()[2]->trigger(); });
    element->ShowPopupMenu({});
    EXPECT_EQ(events, "S");
}

TEST_F(FPGrafTest, HotkeysStepTheSamplingEntryWithinTheTable)
{
    QComboBox& combo = *element->ControlBar->TB_Combo;
    // Sets the combo alone and leaves TimebaseIndex behind. The step down to 18 shows that the
    // hotkeys count from the combo's entry.
    combo.setCurrentIndex(19);
    // Action 12 steps up and 13 steps down. At either end of the table the entry stays.
    Press(12);
    EXPECT_EQ(combo.currentIndex(), 19);
    Press(13);
    EXPECT_EQ(element->TimebaseIndex, 18);
    combo.setCurrentIndex(0);
    Press(13);
    EXPECT_EQ(combo.currentIndex(), 0);
    Press(12);
    EXPECT_EQ(element->TimebaseIndex, 1);
    // While recording the combo is disabled and stays.
    element->SetRecording(true);
    Press(12);
    EXPECT_EQ(element->TimebaseIndex, 1);
    Press(1);
    Press(2);
    Press(3);
    EXPECT_EQ(events, "RSP");
    element->Graph->SetView(0, 10, -10, 10);
    Press(6);
    EXPECT_DOUBLE_EQ(YMax(), 5);
}

TEST_F(FPGrafTest, TheRunStateLocksTheComboAndShowsThePlayMarkerWhilePlaying)
{
    // Playing is set first, because SetRecording looks at it to choose between the play marker and
    // the time label.
    element->Playing = true;
    element->SetRecording(true);
    EXPECT_FALSE(element->ControlBar->TB_Combo->isEnabled());
    EXPECT_TRUE(element->Graph->Raster->Recording);
    EXPECT_TRUE(element->Graph->PlayMarker->isVisible());
    EXPECT_FALSE(element->Graph->TimeLabel->isVisible());
    element->SetRecording(false);
    // Ending the run also clears Playing, so the next run is a recording unless it is set again.
    EXPECT_FALSE(element->Playing);
    EXPECT_FALSE(element->Graph->PlayMarker->isVisible());
    EXPECT_TRUE(element->ControlBar->TB_Combo->isEnabled());
}

TEST_F(FPGrafTest, HintsAndMenuSpeakTheProgramsLanguage)
{
    const char* record[3] = {"Aufnahme", "Record", "Rec"};
    const char* settings[3] = {"Einstellungen...", "Settings...", "Setup..."};
    const char* reset[3] = {"Zoom Reset", "Zoom Reset", "Zoomer reset"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // A new element for each language, since the texts are taken when it is built.
        TFPGraf recorder;
        EXPECT_EQ(recorder.ControlBar->SB_Start->toolTip(), record[language]);
        EXPECT_EQ(recorder.ControlBar->sb_ZoomReset->toolTip(), reset[language]);
        EXPECT_EQ(recorder.PopupMenu->actions()[4]->text(), settings[language]);
    }
}

TEST_F(FPGrafTest, TheRecordKeepsTheSettings)
{
    element->YRangeLow = -2;
    element->YRangeHigh = 8;
    element->YRangeUnit = "V";
    element->TimebaseIndex = 4;
    // Applies entry 4, which is 0.02 s, so the record holds an entry and an interval that agree.
    element->SetTimebaseIndex();
    element->FilePrefix = "Run";
    element->OverwriteFile = true;
    element->TimeWindow = 12.5;
    element->Graph->Curves[1]->Color = 0x123456;
    element->Graph->Curves[3]->PenWidth = 3;
    element->Graph->PrintComment = {"a", "b"};
    // Goes through the setter so that the bar is hidden along with the flag.
    element->SetBedienteilSichtbar(false);
    const std::vector<Byte> bytes = Record(*element);
    TFPGraf copy;
    ReadRecord(copy, bytes);
    EXPECT_EQ(copy.TimebaseIndex, 4);
    EXPECT_DOUBLE_EQ(copy.SampleInterval, 0.02);
    EXPECT_DOUBLE_EQ(copy.YRangeHigh, 8);
    EXPECT_EQ(copy.YRangeUnit, "V");
    EXPECT_EQ(copy.Graph->UnitLabel->text(), "V");
    EXPECT_EQ(copy.FilePrefix, "Run");
    EXPECT_TRUE(copy.OverwriteFile);
    EXPECT_FALSE(copy.BedienteilSichtbar);
    EXPECT_EQ(copy.Graph->Curves[1]->Color, 0x123456u);
    EXPECT_EQ(copy.Graph->Curves[3]->PenWidth, 3);
    EXPECT_EQ(copy.Graph->PrintComment.size(), 2u);
    EXPECT_EQ(copy.size(), element->size());
    EXPECT_DOUBLE_EQ(copy.TimeWindow, 12.5);
    // Writing the copy again also covers what the checks above do not name: a value lost in
    // reading would change the bytes.
    EXPECT_EQ(Record(copy), bytes);
}

// Reading leaves an entry not yet applied (a new element's "1 ms" beside
// 0.1 s, or one chosen in the combo) to the next REC, so the record reads
// back as it was written.
TEST_F(FPGrafTest, AnEntryNotYetAppliedStaysSoTheRecordReadsBackAsWritten)
{
    for (const Integer chosen : {0, 4}) {
        SCOPED_TRACE(chosen);
        TFPGraf fresh;
        // The field is set without SetTimebaseIndex, so the entry and the interval of 0.1 s
        // disagree when the record is written.
        fresh.TimebaseIndex = chosen;
        const std::vector<Byte> bytes = Record(fresh);
        TFPGraf copy;
        ReadRecord(copy, bytes);
        EXPECT_DOUBLE_EQ(copy.SampleInterval, 0.1);
        // The combo shows the pending entry although the old interval is still in force.
        EXPECT_EQ(copy.ControlBar->TB_Combo->currentIndex(), chosen);
        EXPECT_EQ(Record(copy), bytes);
        // The entry that was read is still pending and takes effect here: 0.001 s for entry 0 and
        // 0.02 s for entry 4.
        copy.SetTimebaseIndex();
        EXPECT_DOUBLE_EQ(copy.SampleInterval, chosen == 0 ? 0.001 : 0.02);
    }
}

} // namespace
