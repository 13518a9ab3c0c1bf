// The LED and lamp components with their real elements: what they push and
// how often, the sensor outputs, the RGB channels, the reset at start, the
// symbol drawn in the element's colour, and who they are.
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/BT_LED.h"
#include "panel/elements/BT_Lampe.h"
#include "panel/framework/Design.h"
#include "support/TestBoard.h"

#include "ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <limits>

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An LED that counts what its component tells it.
class TCountingLED : public TPLED {
public:
    // Counts calls, not changes of state, and then lets the real element act. A component that
    // pushes the same level again is noticed here, although the element would look the same.
    void SetEingeschaltet(bool on) override
    {
        ++Switches;
        TPLED::SetEingeschaltet(on);
    }
    void SetDuoLEDStatus(Byte status) override
    {
        ++Statuses;
        TPLED::SetDuoLEDStatus(status);
    }
    void SetRGBFarbe(TColor colour) override
    {
        ++Colours;
        TPLED::SetRGBFarbe(colour);
    }
    // The tests set a counter back to 0 after the set-up pushes, so that only the steps under test
    // are counted.
    Integer Switches = 0, Statuses = 0, Colours = 0;
};

class Indicators : public ElementComponentTest {
protected:
    // The tests ask for components and elements by class name, such as "TBTLed" and "TPLed", so
    // the element classes and both groups of rows are registered before a test body runs.
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(LedRows());
        RegisterRows(LampRows());
    }

    // The colour of the symbol's lamp point with states shown.
    static QColor SymbolColour(TIOBauteil& component, QPoint at) { return Symbol(component).pixelColor(at); }
    // The centre of the body moved up by 12 pixels. The lamp test works out its own point, 10
    // pixels up, because its symbol is sampled at another height.
    static QPoint LedPoint(const TIOBauteil& c)
    {
        return {c.BodyRect.Left + c.BodyRect.Width() / 2, c.BodyRect.Top + c.BodyRect.Height() / 2 - 12};
    }
};

// The component has to remember what it last told the element. Three steps at 0 V push nothing,
// and three steps at 5 V push once, in whichever step the new level reaches the input.
TEST_F(Indicators, TheLedIsToldOnlyOfChangesAndDarkAfterEveryStart)
{
    auto* led = Place<TSingleLedBT>("TBTLed", 1000, 100);
    TCountingLED element;
    led->SetPanelElement(&element);
    TBTTestSource* source = Feed(led, 1);

    led->ResetForStart();
    EXPECT_FALSE(element.GetEingeschaltet());
    // The reset above may push the dark state itself, so the count starts after it.
    element.Switches = 0;
    for (int i = 0; i < 3; ++i)
        t.CalculateAll();
    EXPECT_EQ(element.Switches, 0);   // low stays low
    source->Values[0] = 5;
    for (int i = 0; i < 3; ++i)
        t.CalculateAll();
    EXPECT_EQ(element.Switches, 1);
    EXPECT_TRUE(element.GetEingeschaltet());
    EXPECT_EQ(element.GetLedColor(), 0x00FF00u);
    // Stopped and started again: dark, then the first step lights it.
    led->SimulationStopped();
    EXPECT_FALSE(element.GetEingeschaltet());
    // The source still holds 5, so the input does not change across the restart. The LED lights up
    // again only if the start also clears what the component remembers; otherwise high would pass
    // for "no change" and the LED would stay dark.
    led->ResetForStart();
    t.CalculateAll();
    EXPECT_TRUE(element.GetEingeschaltet());
}

TEST_F(Indicators, SensorOutputsFollowTheMouseAndDropOnAHiddenPage)
{
    auto* led = Place<TSingleLedBT>("TBTLed", 1000, 100);
    EXPECT_TRUE(led->HasPropertyDialog);
    // Opens the property dialog and sets its only check box. The hook has to exist before
    // EditProperties is called, because the dialog is modal and the hook's function is what
    // presses OK while it is open.
    auto tick = [&](bool on) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.Caption(), "LED");
            EXPECT_EQ(dlg.HelpContext(), 18005);
            ASSERT_EQ(dlg.Props->Rows.size(), 1u);
            auto* box = dlg.Props->findChild<QCheckBox*>();
            ASSERT_NE(box, nullptr);
            box->setChecked(on);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        led->EditProperties();
    };
    tick(true);
    // One tick adds all three outputs together, while the input keeps its empty name.
    ASSERT_EQ(led->OutputCount, 3);
    EXPECT_EQ(led->Outputs[0].Name, "S");
    EXPECT_EQ(led->Outputs[1].Name, "R");
    EXPECT_EQ(led->Outputs[2].Name, "L");
    EXPECT_EQ(led->Inputs[0].Name, "");

    TDesign design;
    // This test uses an element that belongs to a design, because its last part depends on which
    // panel page is active.
    auto* element = dynamic_cast<TPLED*>(design.AddElement("TPLed"));
    ASSERT_NE(element, nullptr);
    element->OwnerDesign = &design;
    led->SetPanelElement(element);
    led->ResetForStart();
    struct TCase {
        bool Over, Right, Left;
    };
    // S follows MouseOver_, R follows RightPressed_ and L follows LeftPressed_, each on its own.
    // The third case has the left button down without the mouse over the LED, and L is still high.
    // The last case shows that all outputs drop again.
    for (const TCase& c : {TCase{true, false, false}, {true, true, false}, {false, false, true}, {false, false, false}}) {
        element->MouseOver_ = c.Over;
        element->RightPressed_ = c.Right;
        element->LeftPressed_ = c.Left;
        t.CalculateAll();
        EXPECT_EQ(led->Outputs[0].Level != 0, c.Over);
        EXPECT_EQ(led->Outputs[1].Level != 0, c.Right);
        EXPECT_EQ(led->Outputs[2].Level != 0, c.Left);
    }
    // The LED's page is not shown: all three drop.
    element->SetFrontplattenNR(1);
    // The element sits on page 1, so it is hidden once page 0 is the active one. The ASSERT makes
    // sure of that before the outputs are judged.
    design.SetAktiveFrontplatte(1);
    design.SetAktiveFrontplatte(0);
    ASSERT_TRUE(element->OnHiddenPage());
    // All three flags are set by hand, so a low output can only come from the hidden page and not
    // from a mouse that has left.
    element->MouseOver_ = element->RightPressed_ = element->LeftPressed_ = true;
    t.CalculateAll();
    for (Integer o = 0; o < 3; ++o)
        EXPECT_EQ(led->Outputs[o].Level, 0) << o;

    // Unticking removes the outputs, and ticking again has to bring back both their number and
    // their names.
    tick(false);
    EXPECT_EQ(led->OutputCount, 0);
    tick(true);
    EXPECT_EQ(led->OutputCount, 3);
    EXPECT_EQ(led->Outputs[2].Name, "L");
}

// The status has one bit for each input: L1 counts 1 and L2 counts 2, so 5 V on both gives 3. Each
// status has its own colour, with red in the lowest byte: 1 green, 2 red, 3 yellow, 0 grey.
TEST_F(Indicators, TheDuoLedShowsTheStatusOfBothInputs)
{
    auto* duo = t.Place("TBTDuoLED", 1000, 100);
    EXPECT_EQ(duo->Inputs[0].Name, "L1");
    EXPECT_EQ(duo->Inputs[1].Name, "L2");
    TCountingLED element;
    // The counting element derives from the plain LED, so it is made a duo LED by this flag.
    element.IsDuo = true;
    duo->SetPanelElement(&element);
    TBTTestSource* source = Feed(duo, 2);
    duo->ResetForStart();
    struct TCase {
        Extended A, B;
        Byte Status;
        TColor Colour;
    };
    // Each case differs from the one before it, and the first differs from the dark start, so
    // exactly one push is due every time. Ending with 0, 0 also covers the way back to dark.
    for (const TCase& c : {TCase{5, 0, 1, 0x00FF00}, {0, 5, 2, 0x0000FF}, {5, 5, 3, 0x00FFFF}, {0, 0, 0, 0x808080}}) {
        source->Values = {c.A, c.B};
        // Two steps follow: one may still see the old input, the other sees the new one. A single
        // push over both shows that the repeated status is held back.
        element.Statuses = 0;
        t.CalculateAll();
        t.CalculateAll();
        EXPECT_EQ(element.Statuses, 1);   // once per change
        EXPECT_EQ(element.GetDuoLEDStatus(), c.Status);
        EXPECT_EQ(element.GetLedColor(), c.Colour);
        EXPECT_EQ(SymbolColour(*duo, LedPoint(*duo)), QColor(ColorToQColor(c.Colour)));
    }
}

TEST_F(Indicators, TheRgbLedMapsFiveVoltsToFullBrightnessInEveryStep)
{
    // A channel is volts / 5 * 255, kept within 0 to 255 and rounded. 10 V stays at 255, and both
    // a negative voltage and NaN give 0, so no channel can spill into the next byte of the colour.
    EXPECT_EQ(TRGBLedBT::Channel(2.5L), 128);   // 127.5 rounds to even
    EXPECT_EQ(TRGBLedBT::Channel(5), 255);
    EXPECT_EQ(TRGBLedBT::Channel(10), 255);
    EXPECT_EQ(TRGBLedBT::Channel(-1), 0);
    EXPECT_EQ(TRGBLedBT::Channel(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(TRGBLedBT::Channel(0.5L / 255 * 5 * 3), 2);   // 1.5 rounds to 2

    auto* rgb = t.Place("TBTRGB_LED", 1000, 100);
    TCountingLED element;
    element.IsRGB = true;
    rgb->SetPanelElement(&element);
    TBTTestSource* source = Feed(rgb, 3);
    source->Values = {2.5L, 5, 10};
    // Unlike the LED and the duo LED, this component does not hold back repeated values: four
    // steps give four pushes, although the inputs stay the same.
    for (int i = 0; i < 4; ++i)
        t.CalculateAll();
    EXPECT_EQ(element.Colours, 4);
    EXPECT_EQ(element.GetRGBFarbe(), 128u | 255u << 8 | 255u << 16);
    // The first input is red in the lowest byte, the second green and the third blue. Here -3 and
    // 0 give 0 and 2.5 gives 128, which leaves only 128 << 16.
    source->Values = {-3, 0, 2.5L};
    t.CalculateAll();   // the source comes after the LED in the step
    t.CalculateAll();
    EXPECT_EQ(element.GetRGBFarbe(), 128u << 16);
    // The symbol keeps its dark red.
    EXPECT_EQ(SymbolColour(*rgb, LedPoint(*rgb)), QColor(128, 0, 0));
}

TEST_F(Indicators, TheSymbolFollowsTheElementWhileStatesAreShown)
{
    auto* led = Place<TSingleLedBT>("TBTLed", 1000, 100);
    TPLED element;
    // Blue in TColor order, where red is the lowest byte. A symbol in the default green would not
    // prove that the element's own colour is used.
    element.Colour1 = 0xFF0000;
    led->SetPanelElement(&element);
    EXPECT_EQ(SymbolColour(*led, LedPoint(*led)), QColor(128, 128, 128));
    element.SetEingeschaltet(true);
    EXPECT_EQ(SymbolColour(*led, LedPoint(*led)), QColor(0, 0, 255));
    // Without states shown: grey.
    QImage image(1400, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    // The element is still lit here, so the grey comes from the flag alone.
    led->ShowComponentStates = false;
    led->Draw(canvas);
    EXPECT_EQ(image.pixelColor(LedPoint(*led)), QColor(128, 128, 128));
    // The live state redraws once per change of the element.
    led->ShowComponentStates = true;
    // Makes the remembered state differ from the lit element, so that DrawLiveState finds a change
    // to draw and has to store the new state.
    led->LastShown = false;
    led->DrawLiveState(canvas);
    EXPECT_TRUE(led->LastShown);
}

TEST_F(Indicators, TheLampGetsTheVoltageInEveryStepAndKeepsItsLookAfterStop)
{
    auto* lamp = Place<TLampeBT>("TBTLampe", 1000, 100);
    TPLampe element;
    lamp->SetPanelElement(&element);
    TBTTestSource* source = Feed(lamp, 1);
    source->Values[0] = 3;
    t.CalculateAll();   // the source comes after the lamp in the step
    t.CalculateAll();
    EXPECT_EQ(element.GetLampColor(), 0x000099u);
    EXPECT_EQ(element.IstSpannung, 3.0L);
    // The sign is dropped and the result is limited to twice the nominal voltage: -20 becomes 20
    // and then 2 * 5 = 10.
    source->Values[0] = -20;
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_EQ(element.IstSpannung, 10.0L);
    // Stopping does not darken the lamp as it does the LED; the last voltage stays.
    lamp->SimulationStopped();
    EXPECT_EQ(element.IstSpannung, 10.0L);
    const QPoint middle(lamp->BodyRect.Left + lamp->BodyRect.Width() / 2,
                        lamp->BodyRect.Top + lamp->BodyRect.Height() / 2 - 10);
    EXPECT_EQ(SymbolColour(*lamp, middle), QColor(255, 0, 0));
    // 0 is not the lamp's colour, so the live drawing has a change to show and must record it. At
    // 10 V a pure red lamp is still 0x0000FF, because its red channel has no room left to
    // brighten.
    lamp->ShownColor = 0;
    QImage image(1400, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    lamp->DrawLiveState(canvas);
    EXPECT_EQ(lamp->ShownColor, 0x0000FFu);
}

// Each component goes through start, step, stop and drawing with no element attached. The loop has
// no expectations; it passes if nothing on that path uses the absent element.
TEST_F(Indicators, WithoutAnElementTheStepDoesNothing)
{
    // Library palette entries have no element.
    for (const char* name : {"TBTLed", "TBTDuoLED", "TBTRGB_LED", "TBTLampe"}) {
        TIOBauteil* c = t.Place(name, 1000, 100);
        c->ResetForStart();
        c->Calculate();
        c->SimulationStopped();
        QImage image(1400, 800, QImage::Format_RGB32);
        QPainter painter(&image);
        TCanvas canvas(painter);
        c->ShowComponentStates = true;
        c->Draw(canvas);
    }
    // An element of another kind is no LED: the open input (high) does not
    // switch the lamp on.
    auto* led = Place<TSingleLedBT>("TBTLed", 1000, 100);
    TPLampe lamp;
    led->SetPanelElement(&lamp);
    led->Calculate();
    EXPECT_FALSE(lamp.Eingeschaltet);
}

TEST_F(Indicators, WhoTheyAre)
{
    CheckIdentities({{"TBTLed", {"LED", "LED", "Led"}, "LED", "TPLed", 18005, 1, 0, true},
                     {"TBTDuoLED", {"Duo-LED", "Duo-LED", "Led double"}, "DLED", "TDuoLED", 18010, 2, 0},
                     {"TBTRGB_LED", {"RGB-LED", "RGB-LED", "Led RGB"}, "RGB", "TRGBLED", 18012, 3, 0},
                     {"TBTLampe", {"Plastikleuchte", "Plastic lamp", "Lampe plastique"}, "LA", "TPLampe", 18015, 1, 0}},
                    [](TBTFront& component) {
                        EXPECT_EQ(component.ClassType().Parent, &TBTFront::StaticClass());
                        // The class name stored in the component and the one found through
                        // FrontElementClassOf have to agree, since an element is created from that
                        // name alone.
                        EXPECT_EQ(component.PanelElementClass, FrontElementClassOf(component.ClassType().Name));
                        EXPECT_EQ(component.BodyColor1, 0xEAEAEAu);
                        EXPECT_EQ(component.BodyColor2, 0xCAA0A0u);
                        // The element class is found whatever its letter case.
                        std::unique_ptr<TPersistent> element(CreateObjectByName(component.PanelElementClass.View()));
                        EXPECT_NE(dynamic_cast<TFP_Element*>(element.get()), nullptr);
                    });
}

// A record whose pin counts the component cannot have is damaged: refused
// with the stream error; the counts it can have are read back (the LED's
// sensor outputs count 0 to 3).
TEST_F(Indicators, PinCountsOutsideTheRowAreRefused)
{
    // Each row gives the class, the number of inputs, the number of outputs and whether reading is
    // refused. The limits are tried from both sides: the LED may have 3 outputs but not 4, and 1
    // input but not 2.
    CheckPinCounts({{"TBTLed", 1, 0, false}, {"TBTLed", 1, 3, false}, {"TBTLed", 1, 4, true},
                    {"TBTLed", 2, 0, true}, {"TBTDuoLED", 2, 0, false}, {"TBTDuoLED", 1, 0, true},
                    {"TBTRGB_LED", 3, 0, false}, {"TBTRGB_LED", 3, 1, true}, {"TBTLampe", 1, 0, false},
                    {"TBTLampe", 0, 0, true}});
}

} // namespace
