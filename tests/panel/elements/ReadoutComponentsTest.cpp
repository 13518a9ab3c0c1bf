// The meter, counter and seven-segment components with their real elements:
// what they push and when, the counter's edges, reset and output, the reset
// at start and stop, the symbols' live states, and who they are.
#include "panel/elements/BT_7Segment.h"
#include "panel/elements/BT_Counter.h"
#include "panel/elements/BT_Zeiger.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_Meter.h"
#include "support/TestBoard.h"

#include "ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <numbers>

namespace {

class Readouts : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(ZeigerRows());
        RegisterRows(CounterRows());
        RegisterRows(SevenSegmentRows());
    }
};

TEST_F(Readouts, TheMeterPushesOnlyChangesAndGoesToTheBottomAtStartAndStop)
{
    auto* component = Place<TZeigerBT>("TBTZeiger", 1000, 100);
    TMeter meter;
    meter.SetMTraegheit(0);
    component->SetPanelElement(&meter);
    TBTTestSource* source = Feed(component, 1);
    source->Values[0] = 42;
    meter.SetMWert(70);
    component->ResetForStart();
    EXPECT_EQ(component->LastValue, -1e8L);
    EXPECT_DOUBLE_EQ(meter.MWert, 0);   // the bottom, clamped
    t.CalculateAll();   // the source comes after the meter in the step
    t.CalculateAll();
    EXPECT_DOUBLE_EQ(meter.MWert, 42);
    // A steady input is not pushed again: a value set meanwhile stays.
    meter.SetMWert(10);
    for (int i = 0; i < 3; ++i)
        t.CalculateAll();
    EXPECT_DOUBLE_EQ(meter.MWert, 10);
    source->Values[0] = 43;
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_DOUBLE_EQ(meter.MWert, 43);
    // An input equal to the reset value is not pushed after the start.
    component->SimulationStopped();
    EXPECT_DOUBLE_EQ(meter.MWert, 0);
    source->Values[0] = -1e8L;
    t.CalculateAll();
    component->ResetForStart();
    meter.SetMWert(55);
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_DOUBLE_EQ(meter.MWert, 55);
}

TEST_F(Readouts, TheCounterCountsFallingEdgesAndHoldsThePresetWhileReset)
{
    auto* component = Place<TCounterBT>("TBTCounter", 1000, 100);
    ASSERT_EQ(component->InputCount, 3);
    EXPECT_EQ(component->Inputs[0].Name, "|UP");
    EXPECT_EQ(component->Inputs[1].Name, "|DN");
    EXPECT_EQ(component->Inputs[2].Name, "/RST");
    ASSERT_EQ(component->OutputCount, 1);
    EXPECT_EQ(component->Outputs[0].Name, "Z");
    TCounter counter;
    counter.Wheel->Preset = 20;
    component->SetPanelElement(&counter);
    TBTTestSource* source = Feed(component, 3);
    // Each step: UP, DN, RST (5 = high) as the component sees them, then
    // the reading and "Z".
    struct TStep {
        Extended Up, Down, Run;
        Integer Reading;
    };
    const TStep steps[] = {
        {5, 5, 5, 0},     // highs at start: no edge (the previous levels are low)
        {0, 5, 5, 1},     // UP falls
        {0, 5, 5, 1},
        {5, 0, 5, 0},     // DN falls
        {0, 5, 5, 1},     // UP falls again
        {5, 5, 0, 20},    // reset: the preset
        {0, 5, 0, 20},    // an edge during reset is lost
        {5, 5, 0, 20},
        {0, 5, 5, 21},    // the edge that ends as the reset does counts
        {5, 5, 5, 21},
        {0, 0, 5, 21},    // both fall: up and down in one step
    };
    component->ResetForStart();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        source->Values = {steps[i].Up, steps[i].Down, steps[i].Run};
        source->Calculate();
        component->Calculate();
        EXPECT_EQ(counter.GetCZaehlerstand(), steps[i].Reading);
        EXPECT_EQ(component->Outputs[0].Value, steps[i].Reading);
    }
    // Unconnected inputs read high: nothing counts, nothing resets.
    auto* open = Place<TCounterBT>("TBTCounter", 2000, 100);
    TCounter other;
    other.SetCZaehlerstand(5);
    open->SetPanelElement(&other);
    open->ResetForStart();
    for (int i = 0; i < 3; ++i)
        open->Calculate();
    EXPECT_EQ(other.GetCZaehlerstand(), 5);
    // A reading changed by a hotkey is on "Z" in the next step; Stop keeps
    // the reading.
    other.SetCZaehlerstand(77);
    open->Calculate();
    EXPECT_EQ(open->Outputs[0].Value, 77);
    open->SimulationStopped();
    EXPECT_EQ(other.GetCZaehlerstand(), 77);
    EXPECT_TRUE(open->PushOutput);
    // Exactly one output, whatever is asked.
    open->SetOutputCount(4);
    EXPECT_EQ(open->OutputCount, 1);
    open->SetOutputCount(0);
    EXPECT_EQ(open->OutputCount, 1);
}

TEST_F(Readouts, TheDigitGetsNewPatternsOnlyAndIsDarkAfterStop)
{
    auto* component = Place<T7SegmentBT>("TBT7Segment", 1000, 100);
    for (Integer i = 0; i < 7; ++i)
        EXPECT_EQ(component->Inputs[i].Name, AnsiString(1, static_cast<char>('a' + i)));
    T7Segment digit;
    component->SetPanelElement(&digit);
    TBTTestSource* source = Feed(component, 7);
    component->ResetForStart();
    source->Values = {5, 5, 5, 0, 0, 0, 0};
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_EQ(digit.Display->Pattern(), 7);
    EXPECT_EQ(component->LastPattern, 7);
    const qint64 built = digit.Display->Picture(0).cacheKey();
    for (int i = 0; i < 3; ++i)
        t.CalculateAll();
    EXPECT_EQ(digit.Display->Picture(0).cacheKey(), built);
    component->SimulationStopped();
    EXPECT_EQ(digit.Display->Pattern(), 0);
    EXPECT_EQ(component->LastPattern, 0);
}

TEST_F(Readouts, SymbolsShowTheElementsStates)
{
    auto* counterBT = Place<TCounterBT>("TBTCounter", 1000, 100);
    TCounter counter;
    counterBT->SetPanelElement(&counter);
    counter.SetCZaehlerstand(123);
    QImage image(1400, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    counterBT->ShowComponentStates = true;
    counterBT->DrawLiveState(canvas);
    EXPECT_EQ(counterBT->ShownText, "0123");

    auto* digitBT = Place<T7SegmentBT>("TBT7Segment", 1000, 600);
    T7Segment digit;
    digitBT->SetPanelElement(&digit);
    TBTTestSource* source = Feed(digitBT, 7);
    source->Values = {5, 0, 0, 0, 0, 0, 0};
    t.CalculateAll();
    t.CalculateAll();
    digitBT->DrawLiveState(canvas);
    EXPECT_EQ(digitBT->ShownPattern, 1);
    // Segment a in green, b in grey.
    const QImage symbol = Symbol(*digitBT);
    const Integer cx = digitBT->BodyRect.Left + digitBT->BodyRect.Width() / 2;
    const Integer cy = digitBT->BodyRect.Top + digitBT->BodyRect.Height() / 2;
    EXPECT_EQ(symbol.pixelColor(cx, cy - 78), QColor(0, 255, 0));
    EXPECT_EQ(symbol.pixelColor(cx + 31, cy - 40), QColor(128, 128, 128));
    // The meter and the others draw without an element too.
    for (const char* name : {"TBTZeiger", "TBTCounter", "TBT7Segment"}) {
        TIOBauteil* c = t.Place(name, 1000, 100);
        c->ResetForStart();
        c->Calculate();
        c->SimulationStopped();
        Symbol(*c);
    }
}

TEST_F(Readouts, WhoTheyAre)
{
    CheckIdentities({{"TBTZeiger", {"Zeigerinstrument", "Meter", "Afficheur\ranalogique"}, "M", "TMeter", 18055, 1, 0},
                     {"TBTCounter", {"Z\xE4hler", "Counter", "Compteur"}, "CO", "TCounter", 18050, 3, 1},
                     {"TBT7Segment", {"7-Segment-\rAnzeige", "7-Segment \rDisplay", "Afficheur \r7 segments"}, "7Seg",
                      "T7Segment", 18045, 7, 0}},
                    [](TBTFront& component) {
                        std::unique_ptr<TPersistent> element(CreateObjectByName(component.PanelElementClass.View()));
                        EXPECT_NE(dynamic_cast<TFP_Element*>(element.get()), nullptr);
                    });
    CheckPinCounts({{"TBTZeiger", 1, 0, false}, {"TBTZeiger", 2, 0, true}, {"TBTCounter", 3, 1, false},
                    {"TBT7Segment", 7, 0, false}, {"TBT7Segment", 6, 0, true}});
}

} // namespace
