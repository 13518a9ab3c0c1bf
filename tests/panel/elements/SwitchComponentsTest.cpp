// The six switch and push-button components with a real switch element:
// logic outputs written on a change of state only, analog members choosing
// and routing in every step, and the symbol following the state.
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/BT_Schalter.h"

#include "ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "support/TestBoard.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The fixture registers the switch rows before each test, so the component class names given as
// strings below can be resolved. A test links a TSchalter element to a placed component, changes
// the element's state and runs steps. The link alone moves no value to a pin; that takes
// ResetForStart or a step.
class SwitchComponents : public ElementComponentTest {
protected:
    void SetUp() override { RegisterRows(SwitchRows()); }
};

TEST_F(SwitchComponents, PushButtonClassesMakeTheirElementMomentary)
{
    // Four identical elements, so any difference in Taster() afterwards comes from the class of
    // the component each one is linked to.
    TSchalter a, b, c, d;
    auto* taster = t.Place("TBTTaster", 1000, 100);
    auto* schalter = t.Place("TBTSchalter", 1000, 300);
    auto* analogTaster = t.Place("TBTAnalogTaster", 1000, 500);
    auto* analogTaster2 = t.Place("TBTAnalogTaster2", 1000, 700);
    taster->SetPanelElement(&a);
    schalter->SetPanelElement(&b);
    analogTaster->SetPanelElement(&c);
    analogTaster2->SetPanelElement(&d);
    EXPECT_TRUE(a.Taster());
    EXPECT_FALSE(b.Taster());
    EXPECT_TRUE(c.Taster());
    EXPECT_TRUE(d.Taster());
    // The logic output carries no name.
    EXPECT_EQ(taster->Outputs[0].Name, "");
    EXPECT_EQ(analogTaster->Inputs[1].Name, "E1");
    // A1 comes first: output index 0 is the branch used when on, index 1 the one used when off.
    // The inputs run the other way, with E0 at index 0 and E1 at index 1.
    EXPECT_EQ(analogTaster2->Outputs[0].Name, "A1");
    EXPECT_EQ(analogTaster2->Outputs[1].Name, "A0");
}

TEST_F(SwitchComponents, LogicOutputIsWrittenOnAChangeOfStateOnly)
{
    TSchalter element;
    auto* sw = t.Place("TBTSchalter", 1000, 100);
    sw->SetPanelElement(&element);
    element.SetEingeschaltet(true);
    // The reset writes the pin from the current state, 5 for on, without waiting for a step.
    sw->ResetForStart();
    EXPECT_EQ(sw->Outputs[0].Value, 5.0L);   // before the first step
    element.SetEingeschaltet(false);
    EXPECT_EQ(sw->Outputs[0].Value, 5.0L);   // the next step writes it
    t.CalculateAll();
    EXPECT_EQ(sw->Outputs[0].Value, 0.0L);
    // Between changes the pin keeps what was written last.
    sw->SetOutputValue(0, 2.5L);
    // 2.5 is neither the off level 0 nor the on level 5, so finding it after the step proves that
    // the step wrote nothing.
    t.CalculateAll();
    EXPECT_EQ(sw->Outputs[0].Value, 2.5L);
    element.SetEingeschaltet(true);
    t.CalculateAll();
    EXPECT_EQ(sw->Outputs[0].Value, 5.0L);
}

TEST_F(SwitchComponents, APushButtonTappedBetweenStepsLeavesNoTraceButAWebPressShowsOnce)
{
    TFakeClock clock;
    // Declared after the clock it installs, so it is destroyed first and the fake clock outlives
    // its use.
    TScopedClock installed(clock);
    clock.SetTickCount(5000);
    TSchalter element;
    auto* push = t.Place("TBTTaster", 1000, 100);
    push->SetPanelElement(&element);
    push->ResetForStart();
    // On and off again with no step between: the step finds the same off state the reset wrote, so
    // the pin stays at 0.
    element.SetEingeschaltet(true);
    element.SetEingeschaltet(false);
    t.CalculateAll();
    EXPECT_EQ(push->Outputs[0].Value, 0.0L);
    element.WebAction(2);
    clock.AdvanceMs(400);   // the press ends at the first read, which still sees it
    t.CalculateAll();
    EXPECT_EQ(push->Outputs[0].Value, 5.0L);
    // The previous step's read ended the press, so this one finds the state off and writes 0.
    t.CalculateAll();
    EXPECT_EQ(push->Outputs[0].Value, 0.0L);
}

TEST_F(SwitchComponents, AnalogMembersChooseAndRouteEveryStep)
{
    TSchalter e1, e2;
    auto* chooser = t.Place("TBTAnalogSchalter", 1000, 100);
    auto* router = t.Place("TBTAnalogTaster2", 1000, 400);
    chooser->SetPanelElement(&e1);
    router->SetPanelElement(&e2);
    TBTTestSource* in = Feed(chooser, 2);
    in->Values[0] = 1.5L;
    in->Values[1] = 3.0L;
    TBTTestSource* single = Feed(router, 1);
    single->Values[0] = 7.0L;
    t.CalculateAll();
    t.CalculateAll();
    // Off selects input 0 with 1.5; on selects input 1 with 3.0.
    EXPECT_EQ(chooser->Outputs[0].Value, 1.5L);
    EXPECT_EQ(router->Outputs[0].Value, 0.0L);   // A1 off
    EXPECT_EQ(router->Outputs[1].Value, 7.0L);   // A0 carries the input
    e1.SetEingeschaltet(true);
    e2.SetEingeschaltet(true);
    // Only the states changed, the sources still deliver the same values. The router must also set
    // the output it leaves to 0, or A0 would keep its old 7.
    t.CalculateAll();
    EXPECT_EQ(chooser->Outputs[0].Value, 3.0L);
    EXPECT_EQ(router->Outputs[0].Value, 7.0L);
    EXPECT_EQ(router->Outputs[1].Value, 0.0L);

    // An unconnected selected input reads 0.
    TSchalter e3;
    auto* open = t.Place("TBTAnalogTaster", 1000, 700);
    open->SetPanelElement(&e3);
    // On selects E1, which has no source here.
    e3.SetEingeschaltet(true);
    t.CalculateAll();
    EXPECT_EQ(open->Outputs[0].Value, 0.0L);
}

TEST_F(SwitchComponents, SymbolFollowsTheStateWhenShown)
{
    // One logic and one analog class, so both kinds of symbol are covered.
    for (bool analog : {false, true}) {
        SCOPED_TRACE(analog);
        TSchalter element;
        auto* c = Place<TSchalterBT>(analog ? "TBTAnalogSchalter2" : "TBTTaster", 1000, 100);
        ASSERT_NE(c, nullptr);
        c->SetPanelElement(&element);
        const QImage off = Symbol(*c);
        element.SetEingeschaltet(true);
        // This picture is never compared. It only gives DrawLiveState something to draw on; the
        // check uses the images taken by Symbol before and after.
        QImage picture(1400, 800, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            TCanvas canvas(painter);
            c->DrawLiveState(canvas);   // redraws with the new state
        }
        const QImage on = Symbol(*c);
        EXPECT_NE(on, off);
        // The element ends with this pass of the loop while the component stays on the board, so
        // the link is cut first.
        c->SetPanelElement(nullptr);
    }
}

TEST_F(SwitchComponents, WhoTheyAre)
{
    // The three-entry arrays are indexed by LanguageIndex: 0 German, 1 English, 2 French.
    struct TCase {
        const char* Class;
        const char* TypeNames[3];
        const char* Designators[3];
        Integer Help, Inputs, Outputs;
        const char* Pins;   // the input names, then the output names
    };
    // The umlaut and accent are single bytes written as hex escapes. The literal is split after
    // \xE9 because the following "e" is itself a hex digit and would be read as part of the
    // escape; after \xE4 the "n" ends it without a split.
    const TCase cases[] = {
        {"TBTTaster", {"Taster\rlogisch", "Push button", "Boutton-poussoir"}, {"T", "PB", "BP"}, 18105, 0, 1, ","},
        {"TBTSchalter", {"Schalter\rlogisch", "Switch", "Interrupteur"}, {"S", "SW", "IN"}, 18100, 0, 1, ","},
        {"TBTAnalogSchalter",
         {"Schalter\r2 Eing\xE4nge", "Switch\r2 inputs", "Commutateur\r2 Entr\xE9""es"},
         {"SB", "SWB", "CM"}, 18165, 2, 1, "E0E1,"},
        {"TBTAnalogSchalter2",
         {"Schalter\r2 Ausg\xE4nge", "Switch\r2 outputs", "Interrupteur\r2 Sorties"},
         {"SA", "SWA", "INA"}, 18170, 1, 2, ",A1A0"},
        {"TBTAnalogTaster",
         {"Taster\r2 Eing\xE4nge", "Push button\r2 inputs", "Bouton-poussoir\r2 Entr\xE9""es"},
         {"TB", "PBB", "BP"}, 18165, 2, 1, "E0E1,"},
        {"TBTAnalogTaster2",
         {"Taster\r2 Ausg\xE4nge", "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties"},
         {"TA", "PBA", "PBA"}, 18170, 1, 2, ",A1A0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        for (Integer language = 0; language < 3; ++language) {
            // Set before the component is created, and a new one is created for each language, so
            // no text is carried over from the previous pass.
            LanguageIndex = language;
            std::unique_ptr<TIOBauteil> component(CreateComponent(c.Class));
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->ClassType().Parent, &TBTFront::StaticClass());
            EXPECT_EQ(component->GetTypeName(), c.TypeNames[language]);
            EXPECT_EQ(component->Designator, c.Designators[language]);
            EXPECT_EQ(component->PanelElementClass, "TSchalter");
            EXPECT_EQ(component->HelpContext, c.Help);
            EXPECT_FALSE(component->HasPropertyDialog);
            ASSERT_EQ(component->InputCount, c.Inputs);
            ASSERT_EQ(component->OutputCount, c.Outputs);
            // Joining the names checks their order as well as their spelling: inputs E0 and E1
            // with an unnamed output give "E0E1,", while one unnamed input with A1 and A0 gives
            // ",A1A0".
            AnsiString pins;
            for (const TBauteilPin& pin : component->Inputs)
                pins += pin.Name;
            pins += ",";
            for (const TBauteilPin& pin : component->Outputs)
                pins += pin.Name;
            EXPECT_EQ(pins, c.Pins);
        }
    }
    // The language is a global, so it is put back to 0 for the tests that follow.
    LanguageIndex = 0;
}

// A record whose pin counts the component cannot have is damaged: refused
// with the stream error; the counts it can have are read back.
TEST_F(SwitchComponents, PinCountsOutsideTheRowAreRefused)
{
    // Each entry gives the class, the input count, the output count and whether reading must be
    // refused. Every class appears once with its own counts, such as 2 and 1 for
    // TBTAnalogSchalter, and then with a count that is off by one. TBTTaster is tried with an
    // output too few and with an input too many.
    CheckPinCounts({{"TBTTaster", 0, 1, false}, {"TBTTaster", 0, 0, true}, {"TBTTaster", 1, 1, true},
                    {"TBTAnalogSchalter", 2, 1, false}, {"TBTAnalogSchalter", 3, 1, true},
                    {"TBTAnalogTaster2", 1, 2, false}, {"TBTAnalogTaster2", 1, 3, true}});
}

} // namespace
