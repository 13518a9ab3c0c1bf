// The operating components with their real elements: what the knob, slider,
// numeric input, list, joystick and thumbwheel components write and when,
// across starts, and the outputs that follow the selection list's items.
#include "panel/elements/BT_Auswahlliste.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "panel/elements/BT_Joystick.h"
#include "panel/elements/BT_NumEingabe.h"
#include "panel/elements/BT_Poti.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "ui/controls/UCLComboBox.h"
#include "ui/controls/UCLEdit.h"

#include "ElementComponentTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A value no component writes, to see whether a step wrote an output.
constexpr Extended Untouched = -777;

// Fixture for component tests with real elements. A test places a component by its name, links an
// element to it with SetPanelElement, starts it with ResetForStart and then runs single steps with
// CalculateAll, reading the outputs between them. The order matters, because some components
// already write at the start and others only in a step.
class Operating : public ElementComponentTest {
protected:
    void SetUp() override
    {
        // The element classes and pin rows are registered before the test body runs, since the
        // tests place components by their registered names.
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(PotiRows());
        RegisterRows(NumEingabeRows());
        RegisterRows(AuswahllisteRows());
        RegisterRows(JoystRows());
    }
    // Overwrites every output with Untouched, so that a later comparison tells a written output
    // from one left alone. Call it after ResetForStart when the step is what is being checked;
    // otherwise a value written by the start would wipe out the mark.
    static void Mark(TIOBauteil* component)
    {
        for (TBauteilPin& pin : component->Outputs)
            pin.SetValue(Untouched);
    }
    // Reads the outputs from the given index to the last as a text of ones and zeros, high above
    // 2.5. The first output read becomes the leftmost digit, which is the highest bit. Untouched
    // also reads as 0, so a check that nothing was written has to compare Value itself.
    static AnsiString Bits(TIOBauteil* component, Integer from)
    {
        AnsiString bits;
        for (Integer i = from; i < component->OutputCount; ++i)
            bits += component->Outputs[i].Value > 2.5L ? '1' : '0';
        return bits;
    }
};

// Both components remember what they last wrote. The test goes through first step, idle step,
// changed setting and new start, marking the outputs wherever a missing write would otherwise look
// like a correct value.
TEST_F(Operating, KnobAndSliderWriteTheFirstStepAndThenOnlyChanges)
{
    auto* knob = Place<TPotiBT>("TBTPoti", 1000, 100);
    auto* slider = Place<TSliderBT>("TBTSlider", 1000, 600);
    TPoti poti;
    poti.SetMinValue(0);
    poti.SetMaxValue(1);
    // With a hundred steps over 0 to 1, the settings 0.5 and 0.25 used below fall on whole steps,
    // so they can be compared exactly.
    poti.SetStepCount(100);
    TSlider bar;
    knob->SetPanelElement(&poti);
    slider->SetPanelElement(&bar);
    EXPECT_EQ(knob->Outputs[0].Name, "");
    poti.SetValue(0.5);
    bar.SetWert(100);
    for (TIOBauteil* c : {static_cast<TIOBauteil*>(knob), static_cast<TIOBauteil*>(slider)}) {
        c->ResetForStart();
        Mark(c);
    }
    // The outputs were marked after the reset, so the values below can only come from this step.
    t.CalculateAll();
    EXPECT_EQ(knob->Outputs[0].Value, 0.5L);
    EXPECT_EQ(slider->Outputs[0].Value, 100);
    // Left alone: nothing is written again.
    Mark(knob);
    Mark(slider);
    t.CalculateAll();
    EXPECT_EQ(knob->Outputs[0].Value, Untouched);
    EXPECT_EQ(slider->Outputs[0].Value, Untouched);
    poti.SetValue(0.25);
    bar.SetWert(7);
    t.CalculateAll();
    EXPECT_EQ(knob->Outputs[0].Value, 0.25L);
    EXPECT_EQ(slider->Outputs[0].Value, 7);
    // A new start writes the unchanged setting again.
    knob->ResetForStart();
    // The knob still stands at 0.25. Only the mark makes the check below prove that the step after
    // a reset wrote it again.
    Mark(knob);
    t.CalculateAll();
    EXPECT_EQ(knob->Outputs[0].Value, 0.25L);
}

// The two digital components differ in one point: after a stop and a new start the knob still
// compares with the code it wrote before, while the slider writes its code in any case.
TEST_F(Operating, DigitalKnobAndSliderWriteBitsAndOnlyTheSliderForgetsItsCodeAtStart)
{
    auto* knob = Place<TDPotiBT>("TBTDPoti", 1000, 100);
    auto* slider = Place<TDSliderBT>("TBTDSlider", 1000, 600);
    TDPoti poti;
    TDSlider bar;
    knob->SetPanelElement(&poti);
    slider->SetPanelElement(&bar);
    ASSERT_EQ(knob->OutputCount, 8);
    EXPECT_EQ(knob->Outputs[0].Name, "D7");
    EXPECT_EQ(knob->Outputs[7].Name, "D0");
    poti.SetValue(200);
    bar.SetWert(200);
    knob->ResetForStart();
    slider->ResetForStart();
    t.CalculateAll();
    // 200 is 128 + 64 + 8, so D7, D6 and D3 are high.
    EXPECT_EQ(Bits(knob, 0), "11001000");
    EXPECT_EQ(Bits(slider, 0), "11001000");
    poti.SetValue(37);
    bar.SetWert(37);
    t.CalculateAll();
    // 37 is 32 + 4 + 1, so D5, D2 and D0 are high.
    EXPECT_EQ(Bits(knob, 0), "00100101");
    // Stopped and started again with both still at 37.
    knob->SimulationStopped();
    slider->SimulationStopped();
    knob->ResetForStart();
    slider->ResetForStart();
    Mark(knob);
    Mark(slider);
    t.CalculateAll();
    // D0 would be high for 37, so the mark still standing there shows that the knob skipped the
    // write. The output is compared directly because Bits would show the mark as a plain 0.
    EXPECT_EQ(knob->Outputs[7].Value, Untouched);
    EXPECT_EQ(Bits(slider, 0), "00100101");
}

// This component works without steps: the start takes the text in the field, and after that each
// accepted value reaches the output through the element's report. CalculateAll is therefore not
// called here.
TEST_F(Operating, TheNumericInputStartsWithTheFieldAndWritesEveryAcceptedValue)
{
    auto* component = Place<TNumEingabeBT>("TBTNumEingabe", 1000, 100);
    EXPECT_EQ(component->Outputs[0].Name, "A");
    EXPECT_EQ(component->Designator, "NE");
    auto input = std::make_unique<TNumEingabe>();
    component->SetPanelElement(input.get());
    // The text is set but not confirmed, so the 12.5 on the output shows that the start itself
    // takes what the field holds.
    input->Edit->SetText(QStringLiteral("12.5"));
    component->ResetForStart();
    EXPECT_EQ(component->Outputs[0].Value, 12.5L);
    input->Take(-3);
    EXPECT_EQ(component->Outputs[0].Value, -3);
    // Unlinked, the element's report no longer reaches the component.
    component->SetPanelElement(nullptr);
    input->Take(8);
    EXPECT_EQ(component->Outputs[0].Value, -3);
    // A component freed while the element lives: the report goes nowhere.
    auto* second = Place<TNumEingabeBT>("TBTNumEingabe", 1000, 600);
    second->SetPanelElement(input.get());
    second->ResetForStart();
    // The element outlives its component here, so the removal has to cut the link. Otherwise the
    // next Take would report to a freed object.
    t.Board().RemoveObject(second);
    input->Take(9);
    EXPECT_EQ(input->Value, 9);
}

// Output 0 carries the text of the chosen item, the others its index in binary with D0 last. There
// are at least two bits, and more as soon as the highest index needs them.
TEST_F(Operating, TheSelectionListFitsItsBitOutputsToTheItems)
{
    auto* component = Place<TAuswahllisteBT>("TBTAuswahlliste", 1000, 100);
    ASSERT_EQ(component->OutputCount, 5);
    EXPECT_EQ(component->Outputs[0].Name, "$");
    EXPECT_EQ(component->Outputs[4].Name, "D0");
    TAuswahlliste list;
    component->SetPanelElement(&list);
    struct TCase {
        Integer Items, Outputs;
        const char* FirstBit;
    };
    // With 4 items the highest index is 3, which fits in two bits; with 5 it is 4 and needs three.
    // Likewise 9 items need four bits and 17 need five. The text output adds one to each count.
    for (const TCase& c : {TCase{1, 3, "D1"}, TCase{4, 3, "D1"}, TCase{5, 4, "D2"}, TCase{9, 5, "D3"},
                           TCase{17, 6, "D4"}}) {
        SCOPED_TRACE(c.Items);
        std::vector<AnsiString> items;
        for (Integer i = 0; i < c.Items; ++i)
            items.push_back("Item " + std::to_string(i));
        list.SetItems(items);
        // The report of new items is raised by hand, and the outputs are counted straight after
        // it, with no step in between.
        list.OnItemsChanged(&list);
        // An assertion rather than an expectation, because the names below are read at indexes
        // that depend on this count.
        ASSERT_EQ(component->OutputCount, c.Outputs);
        EXPECT_EQ(component->Outputs[1].Name, c.FirstBit);
        EXPECT_EQ(component->Outputs[c.Outputs - 1].Name, "D0");
    }
    // 17 items, the third chosen: its text and 00010.
    list.Choose(2);
    component->ResetForStart();
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[0].GetText(), "Item 2");
    // Index 2 in five bits; reading starts at output 1 to leave out the text.
    EXPECT_EQ(Bits(component, 1), "00010");
    // Nothing chosen: empty text, every bit high.
    list.Choose(-1);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[0].GetText(), "");
    EXPECT_EQ(Bits(component, 1), "11111");
    // An unchanged index writes nothing.
    Mark(component);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[1].Value, Untouched);
}

// The component's sheet changes the outputs only when the mode changes: a
// new list keeps its five outputs through Cancel and through OK with the
// mode left alone.
TEST_F(Operating, TheSelectionListsModeSheetRebuildsTheOutputsOnlyForANewMode)
{
    auto* component = Place<TAuswahllisteBT>("TBTAuswahlliste", 1000, 100);
    TAuswahlliste list;
    component->SetPanelElement(&list);
    // Five items would need only four outputs, the text and three bits. That makes the five
    // outputs of a new component a sign that nothing has rebuilt them.
    list.SetItems({"A", "B", "C", "D", "E"});
    struct TCase {
        Integer Mode;   // the combo's entry chosen, -1: left as shown
        bool Ok;
        Integer Outputs;
    };
    // The cases run in order on the same component, each starting from the mode the one before
    // left. Choosing the mode already set keeps five outputs, analog mode gives two, a cancelled
    // change back keeps two, and the accepted one at the end fits the outputs to the five items,
    // giving four.
    for (const TCase& c : {TCase{1, false, 5}, TCase{-1, true, 5}, TCase{0, true, 5}, TCase{1, true, 2},
                           TCase{-1, true, 2}, TCase{0, false, 2}, TCase{0, true, 4}}) {
        SCOPED_TRACE(testing::Message() << c.Mode << " " << c.Ok);
        // The hook has to be in place before EditProperties opens the sheet, because that call
        // returns only after the sheet is closed by the click made in here.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            if (c.Mode >= 0)
                dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo->setCurrentIndex(c.Mode);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(component->EditProperties(), c.Ok ? 1 : 2);
        EXPECT_EQ(component->OutputCount, c.Outputs);
    }
}

// With two outputs the component is in analog mode: the text on $ and the index as a plain number
// on Z.
TEST_F(Operating, TheSelectionListInAnalogModeWritesTheIndexOnZ)
{
    auto* component = Place<TAuswahllisteBT>("TBTAuswahlliste", 1000, 100);
    TAuswahlliste list;
    component->SetPanelElement(&list);
    list.SetItems({"A", "B", "C"});
    component->SetOutputCount(2);
    EXPECT_EQ(component->Outputs[0].Name, "$");
    EXPECT_EQ(component->Outputs[1].Name, "Z");
    // Analog mode keeps its two outputs whatever the items.
    list.SetItems({"A", "B", "C", "D", "E", "F"});
    // Six items would give four outputs in bit mode, so the unchanged count shows that the report
    // is ignored here.
    list.OnItemsChanged(&list);
    EXPECT_EQ(component->OutputCount, 2);
    list.Choose(0);
    component->ResetForStart();
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[1].Value, 0);
    EXPECT_EQ(component->Outputs[0].GetText(), "A");
    list.Choose(4);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[1].Value, 4);
    // The counts 2 and 6 are listed with false, a single output and one more than MaxOutputs with
    // true, which covers both ends of the range.
    CheckPinCounts({{"TBTAuswahlliste", 0, 2, false},
                    {"TBTAuswahlliste", 0, 6, false},
                    {"TBTAuswahlliste", 0, 1, true},
                    {"TBTAuswahlliste", 0, TAuswahllisteBT::MaxOutputs + 1, true}});
}

TEST_F(Operating, TheSettingsListOutputsTheSelectedNameInEveryStep)
{
    QTemporaryDir folder;
    // Two spellings of the extension and one foreign file: the list must take both settings files
    // and leave out the text file.
    for (const char* name : {"Day.EST", "Night.est", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ProjectFolder = folder.path().toStdString();
    std::vector<std::pair<AnsiString, bool>> loads;
    // KeepWindowGeometry is recorded at the moment of the call because it is set only while the
    // settings load; after LoadChosen it is false again.
    SettingsLoader = [&](const AnsiString& file) { loads.emplace_back(file, KeepWindowGeometry); };
    auto* component = Place<TSetlisteBT>("TBTSetliste", 1000, 100);
    EXPECT_EQ(component->Outputs[0].Name, "$");
    EXPECT_EQ(component->Outputs[1].Name, "i");
    TSetliste list;
    component->SetPanelElement(&list);
    // The list is filled here from ProjectFolder, so the folder has to be set before.
    component->PrepareRun();
    ASSERT_EQ(list.List->count(), 2);
    std::vector<AnsiString> names = {QStringToAnsi(list.List->item(0)->text()),
                                     QStringToAnsi(list.List->item(1)->text())};
    // Sorted because the test does not rely on the order of the entries; for the same reason the
    // row of Night is looked up below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<AnsiString>{"Day", "Night"}));
    t.CalculateAll();
    // With no entry selected the index is -1 and the name empty.
    EXPECT_EQ(component->Outputs[1].Value, -1);
    EXPECT_EQ(component->Outputs[0].GetText(), "");
    const Integer night = list.List->item(0)->text() == QStringLiteral("Night") ? 0 : 1;
    list.Select(night);
    list.LoadChosen();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].first, ProjectFolder + "/Night.EST");
    EXPECT_TRUE(loads[0].second);
    EXPECT_FALSE(KeepWindowGeometry);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[1].Value, night);
    EXPECT_EQ(component->Outputs[0].GetText(), "Night");
}

TEST_F(Operating, TheJoystickComponentWritesXYAndWhetherTheKnobIsHeld)
{
    auto* component = Place<TJoystBT>("TBTJoyst", 1000, 100);
    EXPECT_EQ(component->Outputs[0].Name, "MOV");
    EXPECT_EQ(component->Outputs[1].Name, "Y");
    EXPECT_EQ(component->Outputs[2].Name, "X");
    TFPJoystick stick;
    component->SetPanelElement(&stick);
    stick.SetValues(50, -100);
    stick.MouseHeld = true;
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[2].Value, 50);
    EXPECT_EQ(component->Outputs[1].Value, -100);
    EXPECT_GT(component->Outputs[0].Value, 2.5L);
}

TEST_F(Operating, AWebPressOnTheJoystickReturnsAfter250Ms)
{
    TFakeClock clock;
    // The fake clock is in use before the press, so the press is timed from 1000 and the test sets
    // how much time has passed.
    TScopedClock use(clock);
    clock.SetTickCount(1000);
    auto* component = Place<TJoystBT>("TBTJoyst", 1000, 100);
    TFPJoystick stick;
    stick.AutoReturn = true;
    component->SetPanelElement(&stick);
    // Codes 100 to 124 cover a grid of five by five. Code 104 is the last cell of the top row, so
    // both X and Y are 100.
    stick.WebAction(104);   // row 0, column 4
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[2].Value, 100);
    EXPECT_EQ(component->Outputs[1].Value, 100);
    clock.SetTickCount(1250);
    // Exactly 250 ms after the press it still holds; the return needs more than that.
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[2].Value, 100);
    // The first read after 250 ms still gives the press, the second the rest.
    clock.SetTickCount(1251);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[2].Value, 100);
    // One step reads the stick twice, X from the first read and Y from the second. X therefore
    // still shows the press while Y is already at rest, and X follows in the next step.
    EXPECT_EQ(component->Outputs[1].Value, 0);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[2].Value, 0);
    // Codes outside the grid move nothing.
    for (Byte code : {Byte(99), Byte(125), Byte(255)}) {
        stick.WebAction(code);
        // Started at 1, so the zeros below show that GetValues really wrote both. The codes 99 and
        // 125 lie just outside the grid on either side.
        Integer x = 1, y = 1;
        stick.GetValues(x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

// The wheel queues its steps in Events, and the component works them off one after another,
// holding the direction while the clock pulses.
TEST_F(Operating, EveryThumbwheelStepIsOnePulseOfSixHighAndSixLowSteps)
{
    auto* component = Place<TRaendelBT>("TBTRaendel", 1000, 100);
    EXPECT_EQ(component->Outputs[0].Name, "|CLK");
    EXPECT_EQ(component->Outputs[1].Name, "U/D");
    TFPRaendel wheel;
    component->SetPanelElement(&wheel);
    // Steps made while stopped are dropped at the start.
    wheel.StepDown();
    component->ResetForStart();
    EXPECT_TRUE(wheel.Events.empty());
    wheel.StepUp();
    wheel.StepUp();
    AnsiString clock, direction;
    // Two pulses of twelve steps make 24; the two further steps show that the clock then stays
    // low.
    for (int i = 0; i < 26; ++i) {
        t.CalculateAll();
        clock += component->Outputs[0].Value > 2.5L ? '1' : '0';
        direction += component->Outputs[1].Value > 2.5L ? '1' : '0';
    }
    EXPECT_EQ(clock, "11111100000011111100000000");
    // The direction stays high after the last pulse too; it does not fall back when the queue is
    // empty.
    EXPECT_EQ(direction, AnsiString(26, '1'));
    EXPECT_TRUE(wheel.Events.empty());
    wheel.StepDown();
    // Clock and direction change in the same step, so the direction is already valid when the
    // pulse begins.
    t.CalculateAll();
    EXPECT_GT(component->Outputs[0].Value, 2.5L);
    EXPECT_LT(component->Outputs[1].Value, 2.5L);
}

// The type names by language (the numeric input's designator too); with
// ZK_LOOK_DIR set, every symbol in every language as a picture there.
TEST_F(Operating, TypeNamesAndSymbolsInEachLanguage)
{
    // Without the variable the path is empty and nothing is saved, but each symbol is still drawn.
    // With it, nine components in three languages give 27 pictures. The folder must exist, since
    // saving an image does not create it.
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    const char* const thumbwheel[3] = {"Einstellrad", "Thumbwheel", "Molette"};
    const char* const numeric[3] = {"NE", "NI", "EN"};
    for (Integer language = 0; language < 3; ++language) {
        // Set before the component is placed, so that its names and symbol come up in this
        // language.
        LanguageIndex = language;
        for (const char* name : {"TBTDPoti", "TBTDSlider", "TBTAuswahlliste", "TBTRaendel", "TBTSetliste", "TBTPoti",
                                 "TBTSlider", "TBTNumEingabe", "TBTJoyst"}) {
            SCOPED_TRACE(testing::Message() << name << " " << language);
            TIOBauteil* component = t.Place(name, 1000, 100);
            ASSERT_NE(component, nullptr);
            if (std::string_view(name) == "TBTRaendel") {
                EXPECT_EQ(component->GetTypeName(), thumbwheel[language]);
            }
            if (std::string_view(name) == "TBTNumEingabe") {
                EXPECT_EQ(component->Designator, numeric[language]);
            }
            const QImage image = Symbol(*component);
            if (!look.isEmpty())
                image.copy(QRect(700, 0, 700, 500)).save(look + "/symbol-" + name + "-" + QString::number(language) + ".png");
        }
    }
}

} // namespace
