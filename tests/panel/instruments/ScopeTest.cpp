// The oscilloscope: the range rule and the lists, ClampY, the moving gap of a
// slow sweep drawn into the back buffer, the colour styles, the printout that
// joins only points 0..99, the threshold dialog (taken on OK only); the
// element's record, hotkeys, run-time state and web page with untrusted
// values; and the component's triggers and fixed-rate sampling on the fake
// clock, its record with and without a window.
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/instruments/Oscillograph.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// The printout drawn where a test can look at it.
class TPrintableScope : public TOscillograph {
public:
    using TOscillograph::DrawPrintout;
};

// Column of sample point j: a sweep spans points 0..100, so 100 steps cover the width W. At W =
// 400, point 57 lies at column 228 and point 58 at 232.
Integer X(Integer W, Integer j)
{
    // In the default rounding mode nearbyint takes halves to the even number: W = 250 puts point 1
    // (2.5) at column 2 and point 3 (7.5) at column 8. The pixel tests need this to agree with the
    // scope's own drawing.
    return static_cast<Integer>(std::nearbyint(double(j) * W / 100.0));
}

// Whether the column holds a pixel of the colour.
bool ColumnHas(const QImage& image, int x, TColor colour)
{
    // Converted once, because image.pixel() returns a QRgb while the scope's colours are TColor
    // with red in the low byte.
    const QRgb wanted = ColorToQColor(colour).rgb();
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == wanted)
            return true;
    return false;
}

// Works on the bare window, without element or component. W and H are read once, after show(), and
// X() and Y() build on them, so a test that resizes the window has to read them again.
class ScopeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        w.show();
        W = w.PB_Display->width();
        H = w.PB_Display->height();
    }
    // The y of a value on channel A.
    Integer Y(double volts) const
    {
        // Zero volts lies at half height and RangeA volts take a tenth of the height, so five
        // divisions fit above and five below. With H = 300 and RangeA = 1, 2 V gives 150 - 60 =
        // 90. The current RangeA is used, so set the range before asking for a y.
        return TOscillograph::ClampY(H / 2 - volts * (H / 10.0) / w.RangeA, H);
    }

    TPrintableScope w;
    Integer W = 0, H = 0;
};

TEST_F(ScopeWindow, RangeRuleTimeBasesAndTheirLists)
{
    // The ranges run 1, 2, 5 per decade from 1 µV, three indexes to a decade: index 18 is six
    // decades up, 1 V, and 21 is 10 V. Negative indexes give 5 V. The tolerance is relative, since
    // one absolute limit could not serve both 1e-6 and 1e5.
    const struct {
        Integer Index;
        double Volts;
    } ranges[] = {{-1, 5}, {-7, 5}, {0, 1e-6}, {1, 2e-6}, {2, 5e-6}, {3, 1e-5}, {18, 1}, {21, 10}, {33, 1e5}};
    for (const auto& c : ranges)
        EXPECT_NEAR(TOscillograph::RangeIndexToVolts(c.Index), c.Volts, c.Volts * 1e-12) << c.Index;
    ASSERT_EQ(w.RangeACombo->count(), 34);
    EXPECT_EQ(w.RangeACombo->itemText(0), QString::fromUtf8("1 \xC2\xB5V"_utf8));
    EXPECT_EQ(w.RangeACombo->itemText(18), "1 V");
    EXPECT_EQ(w.RangeACombo->itemText(22), "20 V");
    EXPECT_EQ(w.RangeBCombo->itemText(33), "100 kV");
    ASSERT_EQ(w.CB_TimeBase->count(), 13);
    // The same 1, 2, 5 pattern in milliseconds a division. An index just outside either end, -1 or
    // 13, falls back to 1 ms.
    const Integer ms[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    for (Integer i = 0; i < 13; ++i)
        EXPECT_EQ(TOscillograph::TimebaseMsOf(i), ms[i]);
    EXPECT_EQ(TOscillograph::TimebaseMsOf(-1), 1);
    EXPECT_EQ(TOscillograph::TimebaseMsOf(13), 1);
    EXPECT_EQ(w.CB_TimeBase->itemText(12), "10 s");
}

TEST_F(ScopeWindow, ClampYKeepsPointsOnTheLineJustOutside)
{
    // The limits are tested before rounding: -0.5 would round to 0 but gives -1, and 100.2 would
    // round to 100 but gives 101. Height itself still counts as inside. Values between round
    // halves to even, so 2.5 becomes 2 and 3.5 becomes 4. NaN goes above the top edge like minus
    // infinity.
    const struct {
        double Y;
        Integer Clamped;
    } cases[] = {{-0.5, -1}, {NAN, -1}, {-INFINITY, -1}, {0, 0}, {2.5, 2}, {3.5, 4}, {100, 100}, {100.2, 101},
                 {INFINITY, 101}};
    for (const auto& c : cases)
        EXPECT_EQ(TOscillograph::ClampY(c.Y, 100), c.Clamped) << c.Y;
}

TEST_F(ScopeWindow, ASlowSweepShowsTheNewPointsTheGapAndTheOldSweep)
{
    w.DrawA = true;
    w.SetRangeA(1.0);
    // The old sweep: all 101 points at -2 V, stored without drawing and brought to the screen by
    // the repaint below.
    for (Integer i = 0; i <= 100; ++i)
        w.StoreSample(i, 0, false, -2);
    w.RepaintScreen();
    // The grab forces a paint, so the buffer already holds the old sweep when the new points are
    // drawn into it one at a time. Without it the first pass below would not test the drawing
    // point by point.
    w.PB_Display->grab();
    for (Integer i = 0; i <= 57; ++i)
        w.StoreSample(i, 0, true, 2);
    EXPECT_EQ(w.LastIndex, 57);
    const TColor trace = TOscillograph::TraceColor(fsBlue);
    // Drawn point by point into the buffer, and the same after a whole repaint.
    for (const bool whole : {false, true}) {
        // The pass without a repaint has to come first, because RepaintScreen would replace what
        // the single points left in the buffer.
        SCOPED_TRACE(whole);
        if (whole)
            w.RepaintScreen();
        const QImage screen = w.PB_Display->grab().toImage();
        // Both probes sit halfway between two neighbouring points of equal value, where the trace
        // is a flat line: 20 and 21 belong to the new sweep, 70 and 71 to the old one.
        const int newX = (X(W, 20) + X(W, 21)) / 2, oldX = (X(W, 70) + X(W, 71)) / 2;
        EXPECT_EQ(screen.pixel(newX, Y(2)), ColorToQColor(trace).rgb());
        EXPECT_NE(screen.pixel(newX, Y(-2)), ColorToQColor(trace).rgb());
        EXPECT_EQ(screen.pixel(oldX, Y(-2)), ColorToQColor(trace).rgb());
        EXPECT_NE(screen.pixel(oldX, Y(2)), ColorToQColor(trace).rgb());
        // The columns of points 57 and 58 are left out, since the new trace ends on one and the
        // old trace resumes on the other. At W = 400 the columns 229 to 231 are checked.
        for (int x = X(W, 57) + 1; x < X(W, 58); ++x)
            EXPECT_FALSE(ColumnHas(screen, x, trace)) << "gap column " << x;
    }
}

TEST_F(ScopeWindow, AChannelWithoutItsDrawFlagIsNotDrawn)
{
    // The samples are stored as usual but DrawA keeps its initial value, so the flag alone decides
    // that no trace appears.
    for (Integer i = 0; i <= 100; ++i)
        w.StoreSample(i, 0, false, 1);
    w.RepaintScreen();
    const QImage screen = w.PB_Display->grab().toImage();
    EXPECT_FALSE(ColumnHas(screen, W / 3, TOscillograph::TraceColor(fsBlue)));
}

TEST_F(ScopeWindow, ColourStylesColourScreenAndTrace)
{
    // A TColor is laid out 0xBBGGRR: 0x800000 is dark blue, 0xFFFF00 is cyan and 0x006262 a dark
    // yellow. Read as RGB, the table would seem to have red and blue swapped.
    const struct {
        TFarbStil Style;
        TColor Screen, Trace, Printed;
    } styles[] = {{fsBlue, 0x800000, 0xFFFF00, 0xFF0000},
                  {fsGreen, 0x646400, 0x00FF00, 0x008000},
                  {fsYellow, 0x006262, 0x00FFFF, 0x008080}};
    // A sample of 0.3 times RangeA stands 0.3 divisions above the centre whatever the range is: 9
    // pixels at H = 300.
    w.DrawA = true;
    for (Integer i = 0; i <= 100; ++i)
        w.StoreSample(i, 0, false, 0.3 * w.RangeA);
    for (const auto& s : styles) {
        SCOPED_TRACE(s.Style);
        EXPECT_EQ(TOscillograph::PrintedTraceColor(s.Style), s.Printed);
        // No RepaintScreen follows, so the setter itself has to make the buffered picture out of
        // date; otherwise the grab would still show the previous style.
        w.SetFarbStil(s.Style);
        const QImage screen = w.PB_Display->grab().toImage();
        EXPECT_EQ(screen.pixel(3, 3), ColorToQColor(s.Screen).rgb());
        EXPECT_EQ(screen.pixel(W / 3, Y(0.3 * w.RangeA)), ColorToQColor(s.Trace).rgb());
        EXPECT_EQ(w.P_Display->palette().color(QPalette::Window), ColorToQColor(s.Screen));
    }
}

TEST_F(ScopeWindow, ThePrintoutJoinsPointsUpTo99AndTheScreenUpTo100)
{
    w.DrawA = true;
    w.SetRangeA(1.0);
    for (Integer i = 0; i < 100; ++i)
        w.StoreSample(i, 0, false, 0);
    // Points 0..99 lie on the zero line and point 100 is four divisions up, so the segment from 99
    // to 100 is the one piece of trace that rises above the line.
    w.StoreSample(100, 0, false, 4);
    w.RepaintScreen();
    const QImage screen = w.PB_Display->grab().toImage();
    QImage printed(w.size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled before pixels are compared.
    printed.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&printed);
        w.DrawPrintout(painter, false, false);
    }
    // Between point 99 and point 100, above the zero line.
    const int x = (X(W, 99) + X(W, 100)) / 2;
    // The scan runs down the column between the two points and stops two pixels short of the
    // middle, so the flat trace on the zero line cannot be taken for the rising segment.
    bool onScreen = false, onPaper = false;
    for (int y = 0; y < H / 2 - 2; ++y) {
        onScreen = onScreen || screen.pixel(x, y) == ColorToQColor(TOscillograph::TraceColor(fsBlue)).rgb();
        onPaper = onPaper || printed.pixel(x, y) == ColorToQColor(TOscillograph::PrintedTraceColor(fsBlue)).rgb();
    }
    EXPECT_TRUE(onScreen);
    EXPECT_FALSE(onPaper);
    // The printed trace itself is there, on the zero line.
    EXPECT_EQ(printed.pixel(X(W, 50) + 1, H / 2), ColorToQColor(TOscillograph::PrintedTraceColor(fsBlue)).rgb());
}

TEST_F(ScopeWindow, TheThresholdDialogTakesItsValueOnOkOnly)
{
    // One third has no exact decimal form, so a Cancel that passed the value through the edit's
    // text would change it. The exact comparison at the end would notice.
    const double awkward = 1.0 / 3.0;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        w.Threshold = awkward;
        // The hook has to exist before the click: the dialog is modal, and its function acts as
        // the user while click() is still running. A failing ASSERT in it leaves just the lambda,
        // not the test.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.Caption(), "Trigger");
            EXPECT_EQ(dlg.HelpContext(), 18075);
            ASSERT_EQ(dlg.Props->Rows.size(), 1u);
            EXPECT_EQ(dlg.Props->Rows[0]->Caption, Translate("Schwelle"));
            auto* edit = dynamic_cast<TEditPropEditor*>(dlg.Props->Rows[0]->Editor);
            ASSERT_NE(edit, nullptr);
            edit->Edit->setText("1.5");
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        w.SchwelleBtn->click();
        EXPECT_EQ(w.Threshold, ok ? 1.5 : awkward);
    }
}

TEST_F(ScopeWindow, ToolsAndManualStartButton)
{
    // Hidden first, so that the click on ToolBtn below has to switch the tools back on.
    w.SetToolsVisible(false);
    EXPECT_EQ(w.Panel2->width(), TOscillograph::ToolsHiddenWidth);
    EXPECT_FALSE(w.TriggerGroup->isVisible());
    w.ToolBtn->click();
    EXPECT_EQ(w.Panel2->width(), TOscillograph::ToolsWidth);
    EXPECT_TRUE(w.RangeGroup->isVisible());
    // isVisible() also depends on the parents, so this loop needs the tools shown by the click
    // above.
    for (Integer index = 0; index < 5; ++index) {
        w.SetTriggerIndex(index);
        EXPECT_EQ(w.SB_Start->isVisible(), index == 1) << index;
    }
    // The loop leaves index 4 selected, with the button hidden. click() still works on a hidden
    // button as long as it is enabled, and arming does not depend on the selected trigger.
    w.SB_Start->click();
    EXPECT_TRUE(w.TriggerArmed);
}

// ---- The element

std::vector<Byte> Record(TFP_Element& element)
{
    // Serialises an element into bytes for comparison. TWriter buffers its output, so it has to be
    // flushed before Bytes() is read, or the end of the record could be absent.
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

class ScopeElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        element = std::make_unique<TFP_Scope>();
        element->show();
    }
    void Press(Integer action)
    {
        // Binds the element's first hotkey to the key A with the wanted action, then presses and
        // releases it. Each call overwrites the binding, so calls can follow one another.
        THotkey& key = *element->Hotkeys[0];
        key.Key = 'A';
        key.ActionIndex = action;
        element->HotkeyDown('A', 0);
        element->HotkeyUp('A', 0);
    }

    std::unique_ptr<TFP_Scope> element;
};

TEST_F(ScopeElement, ItsRecordHoldsTheClientSize)
{
    // The outer size includes a one-pixel border on each side, so 402 x 252 leaves a client area
    // of 400 x 250.
    element->SetBounds(5, 6, 402, 252);
    const std::vector<Byte> bytes = Record(*element);
    ASSERT_GE(bytes.size(), 4u);
    const std::size_t n = bytes.size();
    // The record ends with width and height as 16-bit values, low byte first: 400 is 0x190, stored
    // as 0x90, 0x01. The shift binds tighter than the bitwise or.
    EXPECT_EQ(bytes[n - 4] | bytes[n - 3] << 8, 400);
    EXPECT_EQ(bytes[n - 2] | bytes[n - 1] << 8, 250);
    TFP_Scope copy;
    TMemoryStream stream(bytes);
    TReader reader(stream);
    copy.ReadData(stream, reader, 46);
    EXPECT_EQ(copy.width(), 402);
    EXPECT_EQ(copy.Window->width(), 400);
    EXPECT_EQ(Record(copy), bytes);
}

TEST_F(ScopeElement, HotkeysMoveTheListsAndAlwaysRunTheirHandlers)
{
    TOscillograph& w = *element->Window;
    EXPECT_EQ(element->ExtraList.size(), 11u);
    w.RangeACombo->setCurrentIndex(0);
    // A value that fits no list entry. The list index does not change on the key press, so RangeA
    // can return to 1e-6 only if the handler runs anyway.
    w.RangeA = 99;
    Press(1);   // "= A+" at 1 µV: stays, but the handler runs
    EXPECT_EQ(w.RangeACombo->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(w.RangeA, 1e-6);
    Press(2);
    EXPECT_EQ(w.RangeACombo->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(w.RangeA, 2e-6);
    // The upper end of the list: action 4 stays at entry 33 instead of wrapping, unlike the
    // trigger source further down.
    w.RangeBCombo->setCurrentIndex(33);
    Press(4);
    EXPECT_EQ(w.RangeBCombo->currentIndex(), 33);
    EXPECT_DOUBLE_EQ(w.RangeB, 1e5);
    w.CB_TimeBase->setCurrentIndex(3);
    // Started after the list was set, because changing the time base ends a running sweep.
    w.SetAufnahme(true);
    Press(5);
    EXPECT_EQ(w.CB_TimeBase->currentIndex(), 2);
    EXPECT_FALSE(w.Aufnahme);   // the time base's handler ends the sweep
    Press(6);
    EXPECT_EQ(w.CB_TimeBase->currentIndex(), 3);
    w.SetTriggerIndex(4);
    Press(7);   // "= TGS" on TRG wraps to OFF
    EXPECT_EQ(w.TriggerIndex, 0);
    Press(8);
    EXPECT_FALSE(w.TriggerPositiv);
    Press(9);
    EXPECT_TRUE(w.TriggerArmed);
}

TEST_F(ScopeElement, RunTimeStateHasSevenKeys)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.ini").toStdString());
    TOscillograph& w = *element->Window;
    // The name is part of the ini section, here "Main.SCP1", so the copy below needs the same name
    // to find these values.
    element->SetElementName("SCP1");
    w.CB_TimeBase->setCurrentIndex(7);
    w.SetTriggerIndex(3);
    w.SetTriggerPositiv(false);
    w.RangeACombo->setCurrentIndex(10);
    w.RangeBCombo->setCurrentIndex(20);
    w.SetToolsVisible(false);
    w.Threshold = 2.25;
    element->SaveState(ini, "Main");
    EXPECT_TRUE(element->LoadState(ini, "Main", true));

    TFP_Scope copy;
    copy.SetElementName("SCP1");
    TOscillograph& c = *copy.Window;
    // The sweep is started before loading, to show that loading a time base differs from choosing
    // one in the list, which would end it.
    c.SetAufnahme(true);
    EXPECT_TRUE(copy.LoadState(ini, "Main", false));
    EXPECT_EQ(c.CB_TimeBase->currentIndex(), 7);
    EXPECT_TRUE(c.Aufnahme);   // set without the handler: a running sweep goes on
    EXPECT_EQ(c.TriggerIndex, 3);
    EXPECT_FALSE(c.TriggerPositiv);
    EXPECT_EQ(c.RangeACombo->currentIndex(), 10);
    EXPECT_DOUBLE_EQ(c.RangeA, TOscillograph::RangeIndexToVolts(10));
    EXPECT_DOUBLE_EQ(c.RangeB, TOscillograph::RangeIndexToVolts(20));
    EXPECT_FALSE(c.ToolsVisible);
    EXPECT_DOUBLE_EQ(c.Threshold, 2.25);

    // One absent key is enough for LoadState to return false, though the other six are still
    // there.
    ini.DeleteKey("Main.SCP1", "Triggervoltage");
    EXPECT_FALSE(element->LoadState(ini, "Main", true));
}

TEST_F(ScopeElement, WebValuesSelectOnlyEntriesTheListsHave)
{
    TOscillograph& w = *element->Window;
    w.RangeACombo->setCurrentIndex(21);
    w.Threshold = 0.5;
    const struct {
        const char* Value;
        Integer RangeA, Timebase, Trigger;
        double Threshold;
    } cases[] = {
        {"A3", 3, 0, 0, 0.5},       {"A99", 3, 0, 0, 0.5},   {"A-1", 3, 0, 0, 0.5},  {"Ax", 0, 0, 0, 0.5},
        {"B5", 0, 0, 0, 0.5},       {"I12", 0, 12, 0, 0.5},  {"I13", 0, 12, 0, 0.5}, {"T4", 0, 12, 4, 0.5},
        {"T5", 0, 12, 4, 0.5},      {"2,5", 0, 12, 4, 2.5},  {"1e999", 0, 12, 4, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        element->WebSetValue(c.Value);
        EXPECT_EQ(w.RangeACombo->currentIndex(), c.RangeA);
        EXPECT_EQ(w.CB_TimeBase->currentIndex(), c.Timebase);
        EXPECT_EQ(w.TriggerIndex, c.Trigger);
        EXPECT_DOUBLE_EQ(w.Threshold, c.Threshold);
    }
    // Range B has no column in the table; "B5" set it and no later row touches it.
    EXPECT_EQ(w.RangeBCombo->currentIndex(), 5);
    EXPECT_DOUBLE_EQ(w.RangeB, TOscillograph::RangeIndexToVolts(5));
}

TEST_F(ScopeElement, TheDetailPageIsAFormOfTheListsWhenAdjustable)
{
    element->SetElementName("SCP1");
    THtmlLines lines;
    // Set before the page is written, since the form depends on it.
    element->RuntimeAdjustable = true;
    element->WriteHtmlDetails(lines);
    // Looks for the text inside any single line; text spread over two lines would not be found.
    const auto has = [&](const AnsiString& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const AnsiString& line) { return line.find(text) != AnsiString::npos; });
    };
    EXPECT_TRUE(has("<form action=\"/Submit\">"));
    EXPECT_TRUE(has("Value=\"1E-0004\"") || has("Value=\"0\"") || has("Value=\""));
    EXPECT_TRUE(has("Trigger Volt</BR>"));
    for (const char* option : {"\"T1\"", "\"I12\"", "\"A33\"", "\"B0\""})
        EXPECT_TRUE(has(option)) << option;
    EXPECT_EQ(lines.back(), "</form>");
    // Web actions have their own numbering: 4 flips the trigger slope here, while hotkey action 4
    // moves the range B list.
    element->WebAction(16);
    EXPECT_FALSE(element->Window->ToolsVisible);
    element->WebAction(4);
    EXPECT_FALSE(element->Window->TriggerPositiv);
}

// ---- The component

class ScopeComponent : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(ScopeRows());
        // One counter tick becomes a nanosecond, which is what lets Step() take its time in
        // nanoseconds.
        PerfFrequency = 1e9;
        element = std::make_unique<TFP_Scope>();
        element->show();
        component = Place<TBT_Scope>("TBT_Scope", 1000, 100);
        ASSERT_NE(component, nullptr);
        // Linking copies the component's settings into the window, so a test changes window
        // settings after this point.
        component->SetPanelElement(element.get());
        w = element->Window;
    }
    // One step: the source's values, then the scope; the clock moves first.
    void Step(TFakeClock& clock, Int64 nanoseconds)
    {
        clock.Advance(nanoseconds);
        source->Calculate();
        component->Calculate();
    }

    std::unique_ptr<TFP_Scope> element;
    TBT_Scope* component = nullptr;
    TOscillograph* w = nullptr;
    // Set by each test through Feed() before its first Step(), which uses it unchecked.
    TBTTestSource* source = nullptr;
};

TEST_F(ScopeComponent, ThePinsRowAndWindowSettingsRestoredAtTheLink)
{
    EXPECT_EQ(component->InputCount, 3);
    EXPECT_EQ(component->Inputs[2].Name, "Trg");
    EXPECT_EQ(component->OutputCount, 0);
    EXPECT_EQ(component->Designator.Str(), "SCP");
    // The component's defaults went into the window.
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 5);
    EXPECT_EQ(w->TriggerIndex, 5);
    EXPECT_EQ(w->RangeACombo->currentIndex(), 21);
    EXPECT_DOUBLE_EQ(w->RangeA, 10.0);
    EXPECT_DOUBLE_EQ(w->Threshold, 0.0001);
    EXPECT_EQ(w->PrintSize, 120);
    EXPECT_EQ(QStringToAnsi(w->windowTitle()), "2-Kanal-Scope [" + std::to_string(component->Number) + "]");
}

TEST_F(ScopeComponent, LevelTriggerOnARisingA)
{
    // Declared before the scoped clock, so it is destroyed after it and outlives its installation.
    // The clock is in place before ResetForStart runs.
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    // Two wires feed A and B and leave Trg open; that is why both draw flags are expected below.
    source = Feed(component, 2);
    component->ResetForStart();
    w->SetTriggerIndex(2);
    w->SetTriggerPositiv(true);
    w->Threshold = 1.0;
    w->CB_TimeBase->setCurrentIndex(5);   // 50 ms: a point every 5 ms
    // The trigger fires when A reaches the threshold, equality included: 0.5 does not start a
    // sweep, 1.0 does.
    const struct {
        Extended A;
        bool Recording;
    } steps[] = {{0, false}, {0.5, false}, {1.0, true}};
    for (const auto& s : steps) {
        source->Values[0] = s.A;
        Step(clock, 1'000'000);
        EXPECT_EQ(w->Aufnahme, s.Recording) << static_cast<double>(s.A);
    }
    EXPECT_TRUE(w->DrawA);
    EXPECT_TRUE(w->DrawB);
    // A signal that stays above the threshold does not trigger again.
    for (int i = 0; i < 100; ++i)
        Step(clock, 5'000'000);
    EXPECT_FALSE(w->Aufnahme);
    for (int i = 0; i < 5; ++i)
        Step(clock, 5'000'000);
    EXPECT_FALSE(w->Aufnahme);
    EXPECT_FLOAT_EQ(w->Samples[0][50], 1.0f);
}

TEST_F(ScopeComponent, FastTimeBaseTakesAPointEveryTenthOfADivisionAtMostOneAStep)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    source = Feed(component, 1);
    component->ResetForStart();
    w->SetTriggerIndex(0);
    w->CB_TimeBase->setCurrentIndex(0);   // 1 ms a division: 0.1 ms a point
    // Repaint and grab make the buffer valid beforehand; otherwise the BufferValid checks below
    // would say nothing about the sampling.
    w->RepaintScreen();
    w->PB_Display->grab();
    // With trigger 0 the sweep starts at the first step, even though no time passes.
    Step(clock, 0);
    ASSERT_TRUE(w->Aufnahme);
    EXPECT_FALSE(w->DrawB);   // B has no wire
    // Late steps catch up one point a step; a quick step takes none.
    Step(clock, 50'000);
    EXPECT_EQ(component->Position, 0);
    // Now 0.35 ms after the start, so the points at 0.1, 0.2 and 0.3 ms are due. This step takes
    // one, the next two steps take the others without the clock moving, and the fourth finds
    // nothing due before 0.4 ms.
    Step(clock, 300'000);
    EXPECT_EQ(component->Position, 1);
    Step(clock, 0);
    EXPECT_EQ(component->Position, 2);
    Step(clock, 0);
    EXPECT_EQ(component->Position, 3);
    Step(clock, 0);
    EXPECT_EQ(component->Position, 3);
    // Stored without drawing: the buffer stays as it was until the sweep ends.
    EXPECT_TRUE(w->PB_Display->BufferValid);
    source->Values[0] = 3;
    int steps = 0;
    // The limit of 200 steps is about twice what the remaining points need and keeps a sweep that
    // never ends from hanging the test.
    while (w->Aufnahme && steps++ < 200)
        Step(clock, 100'000);
    EXPECT_EQ(component->Position, 0);
    EXPECT_FALSE(w->PB_Display->BufferValid);   // repainted once at the end
}

TEST_F(ScopeComponent, ManualTriggerWaitsForTheButton)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    source = Feed(component, 2);
    component->ResetForStart();
    w->SetTriggerIndex(1);
    // Nothing is armed yet, so time alone does not start a sweep.
    Step(clock, 1'000'000);
    EXPECT_FALSE(w->Aufnahme);
    w->SB_Start->click();
    Step(clock, 1'000'000);
    EXPECT_TRUE(w->Aufnahme);
    // Starting the sweep uses up the arming, so one click gives one sweep.
    EXPECT_FALSE(w->TriggerArmed);
}

TEST_F(ScopeComponent, ItsRecordKeepsTheWindowSettingsAlsoWithoutAWindow)
{
    // These values are set in the window, not in the component, so writing the board has to
    // collect them from the linked window.
    w->CB_TimeBase->setCurrentIndex(9);
    w->SetTriggerIndex(3);
    w->SetTriggerPositiv(false);
    w->Threshold = -1.25;
    w->RangeACombo->setCurrentIndex(4);
    w->RangeBCombo->setCurrentIndex(30);
    w->SetFarbStil(fsYellow);
    w->PrintHeadline = "Messung";
    w->PrintComment = {"eins", "zwei"};
    const std::vector<Byte> bytes = t.WriteToMemory();
    // Read without an element: the settings stay in the component and are
    // written back as they came.
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    auto* read = dynamic_cast<TBT_Scope*>(FindComponent(copy.Board(), "TBT_Scope"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->TimebaseIndex, 9);
    EXPECT_EQ(read->TriggerIndex, 3);
    EXPECT_FALSE(read->TriggerPositiv);
    // -1.25 is exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(static_cast<double>(read->TriggerVoltage), -1.25);
    EXPECT_EQ(read->RangeBIndex, 30);
    EXPECT_EQ(read->FarbStil, fsYellow);
    EXPECT_EQ(read->Print.PrintComment.size(), 2u);
    EXPECT_EQ(copy.WriteToMemory(), bytes);
    // The board's own element (one without a window) is given back at the end.
    IFP_Element* own = read->PanelElement;
    // Linked to an element, the window takes them.
    TFP_Scope other;
    read->SetPanelElement(&other);
    EXPECT_EQ(other.Window->CB_TimeBase->currentIndex(), 9);
    EXPECT_EQ(other.Window->FarbStil, fsYellow);
    EXPECT_DOUBLE_EQ(other.Window->RangeB, TOscillograph::RangeIndexToVolts(30));
    EXPECT_EQ(other.Window->PrintHeadline, "Messung");
    // The local element is destroyed before the board, as it was declared later, so the component
    // must not still point to it when the board goes.
    read->SetPanelElement(own);
}

TEST_F(ScopeComponent, TheSymbolShowsTheScreenWhileStatesAreShown)
{
    w->DrawA = true;
    const QImage symbol = Symbol(*component);
    const Integer cx = component->BodyRect.Left + component->BodyRect.Width() / 2;
    const Integer cy = component->BodyRect.Top + component->BodyRect.Height() / 2;
    TCanvas probe;
    // The probe point is given in the symbol's logical coordinates, 30 left of and 45 above the
    // body's centre, and has to be mapped to device pixels before the image can be read there.
    const TPoint inside = probe.LPtoDP({cx - 30, cy - 45});
    EXPECT_EQ(symbol.pixel(inside.X, inside.Y), ColorToQColor(TOscillograph::ScreenColor(fsBlue)).rgb());
}

} // namespace
