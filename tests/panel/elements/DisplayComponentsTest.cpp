// The bar and display components with their real elements: what they push
// and when, the LED display's colour and EN, the unformatted numeric display,
// the text display's choice, sheet and record, the bars emptied at the start
// without animation, the symbols, who they are, and the elements on web
// pages.
#include "panel/elements/BT_Balken.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_Balken.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "support/TestBoard.h"

#include "ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "ui/controls/UCLLEDLabel.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Places display and bar components on a test board, links each to a panel element, feeds voltages
// or texts into their inputs and checks what arrives in the element. A value needs two calculation
// passes to travel from source to element, which Step provides for the shared board. The later
// tests cover drawing, identity and pin counts, and then the elements alone, publishing themselves
// for web pages. Elements belong to the tests, not to the components, so the links are cut by the
// base fixture or, for boards made inside a test, by the test itself.
class DisplayComponents : public ElementComponentTest {
protected:
    // The tests place components and create elements by class name, so the classes and component
    // rows are registered before a test body runs.
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(BalkenRows());
        RegisterRows(NumDisplayRows());
    }
    // Two steps: the sources come after the displays in the step.
    void Step()
    {
        // In the first pass the display still reads the source's former output; the second hands
        // it the new one.
        t.CalculateAll();
        t.CalculateAll();
    }
};

TEST_F(DisplayComponents, TheNumericDisplayPushesValuesAndTexts)
{
    auto* component = Place<TNumDisplayBT>("TBTNumDisplay", 1000, 100);
    EXPECT_EQ(component->Inputs[0].Name, "");
    TNumDisplay display;
    component->SetPanelElement(&display);
    TBTTestSource* source = Feed(component, 1);
    source->Values[0] = 12.5;
    component->ResetForStart();
    Step();
    EXPECT_DOUBLE_EQ(display.NDValue, 12.5);
    // Compared with what the element holds: a value changed there is
    // overwritten in the next step.
    display.NDValue = 3;
    Step();
    EXPECT_DOUBLE_EQ(display.NDValue, 12.5);
    // Finer than a double: pushed in every step.
    source->Values[0] = 1 + std::numeric_limits<Extended>::epsilon();
    Step();
    display.NDValue = 7;
    Step();
    EXPECT_DOUBLE_EQ(display.NDValue, 1);
    component->SimulationStopped();
    EXPECT_DOUBLE_EQ(display.NDValue, 0);

    // Unformatted: the input's text, a number as its text.
    display.DisplayFormat.Options = {TFormatOption::Unformatted};
    // A second source and display on the same board, so one Step serves both the text and the
    // number case.
    auto* texts = t.Place<TBTTestTextSource>(100, 600);
    texts->SetOutputCount(1);
    texts->Texts = {"abc"};
    auto* textual = Place<TNumDisplayBT>("TBTNumDisplay", 1000, 600);
    TNumDisplay other;
    other.DisplayFormat.Options = {TFormatOption::Unformatted};
    textual->SetPanelElement(&other);
    t.Connect(texts, 0, textual, 0);
    Step();
    EXPECT_EQ(other.NDUserText(), "abc");
    source->Values[0] = 2.5;
    Step();
    // The wording of the number is left to InputString; the line after it rules out that both are
    // merely empty.
    EXPECT_EQ(display.NDUserText(), component->InputString(0));
    EXPECT_NE(display.NDUserText(), "");
}

TEST_F(DisplayComponents, TheLedDisplayMixesItsColourAndSwitchesByEn)
{
    auto* component = Place<TLEDDisplayBT>("TBTLEDDisplay", 1000, 100);
    const char* names[] = {"IN", "R", "G", "B", "EN"};
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(component->Inputs[i].Name, names[i]);
    TLEDDisplay led;
    component->SetPanelElement(&led);
    auto* source = t.Place<TBTTestSource>(100, 100);
    source->SetOutputCount(3);
    // Source outputs and component inputs do not run in parallel here: output 2 goes to input 4,
    // and inputs 2 and 3 stay open. An open input reads high, which is why green and blue come out
    // as 255.
    t.Connect(source, 0, component, 0);
    t.Connect(source, 1, component, 1);   // R; G and B open
    t.Connect(source, 2, component, 4);   // EN
    source->Values = {42, 2.5, 5};
    component->ResetForStart();
    Step();
    // 5 V is the full 255, so 2.5 V gives 127.5, rounded to 128.
    EXPECT_EQ(led.LedRed, 128);
    EXPECT_EQ(led.LedGreen, 255);
    EXPECT_EQ(led.LedBlue, 255);
    // Red sits in the lowest byte: 128 is 0x80, with green and blue at 0xFF above it.
    EXPECT_EQ(led.ActiveColor(), 0xFFFF80u);
    EXPECT_DOUBLE_EQ(led.NDValue, 42);
    EXPECT_TRUE(led.NDEingeschaltet);
    // 7 V counts as 255, a negative level and no number as 0.
    for (const auto& [level, channel] : {std::pair<Extended, Byte>{7, 255}, {-1, 0}, {0.01L, 1}, {5, 255}})
        EXPECT_EQ(TLEDDisplayBT::Channel(level), channel) << double(level);
    EXPECT_EQ(TLEDDisplayBT::Channel(std::numeric_limits<Extended>::quiet_NaN()), 0);
    // EN low: blanks; the value is still taken and shown when EN rises.
    source->Values = {43, 2.5, 0};
    Step();
    EXPECT_FALSE(led.NDEingeschaltet);
    EXPECT_DOUBLE_EQ(led.NDValue, 43);
    const AnsiString off = led.LabelText();
    // The expected text is built from the label's own length, so the check asks for blanks alone
    // and does not fix the number of places.
    EXPECT_EQ(off, AnsiString(off.size(), ' '));
    // Only EN changes; the value is the 43 already taken while the display was dark, so its digits
    // must return without a new value being pushed.
    source->Values = {43, 2.5, 5};
    Step();
    EXPECT_NE(led.LabelText().find('4'), AnsiString::npos);
    component->SimulationStopped();
    EXPECT_DOUBLE_EQ(led.NDValue, 0);
}

TEST_F(DisplayComponents, TheTextDisplayShowsTheChosenText)
{
    auto* component = Place<TTextDisplayBT>("TBTTextDisplay", 1000, 100);
    TTDisplay display;
    component->SetPanelElement(&display);
    // Texts are T0 to T15, so the number in the shown text is the index chosen by the inputs.
    for (Integer i = 0; i < 16; ++i)
        component->Texts[i] = std::to_string(i).insert(0, 1, 'T');
    // Open inputs read high: text 15.
    component->ResetForStart();
    // The start puts the language's default text into the element; the choice made by the inputs
    // appears with the first Calculate.
    EXPECT_EQ(display.NDUserText(), "Text");
    component->Calculate();
    EXPECT_EQ(display.NDUserText(), "T15");
    TBTTestSource* source = Feed(component, 4);
    // Input 0 weighs 1 and input 3 weighs 8, so these levels choose text 1 + 8 = 9.
    source->Values = {5, 0, 0, 5};
    Step();
    EXPECT_EQ(display.NDUserText(), "T9");
    // Unchanged: not written again, nothing to repaint.
    FlushDisplayRepaints();
    Step();
    EXPECT_TRUE(display.PendingRepaint().isEmpty());
    // The default text is looked up when the simulation stops, so a language changed in between
    // takes effect: the French one appears.
    LanguageIndex = 2;
    component->SimulationStopped();
    EXPECT_EQ(display.NDUserText(), "Texte");
}

TEST_F(DisplayComponents, TheTextDisplaysSheetAndRecordKeepSixteenTexts)
{
    auto* component = Place<TTextDisplayBT>("TBTTextDisplay", 1000, 100);
    component->Texts[3] = "old";
    auto edit = [&](bool ok) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.HelpContext(), 18035);
            Integer rows = 0;
            for (const auto& row : dlg.Props->Rows)
                if (auto* e = dynamic_cast<TEditPropEditor*>(row->Editor); e && row->Caption.starts_with("E = ")) {
                    // 6 characters and 60 x make 66, more than a text may hold. After OK 50
                    // remain: "new 3 " and 44 x.
                    e->Edit->setText(QString("new %1 ").arg(rows) + QString(60, 'x'));
                    ++rows;
                }
            EXPECT_EQ(rows, 16);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return component->EditProperties();
    };
    // The rows are filled in here too, but Cancel must leave the component's texts as they were.
    EXPECT_EQ(edit(false), 2);
    EXPECT_EQ(component->Texts[3], "old");
    EXPECT_EQ(edit(true), 1);
    EXPECT_EQ(component->Texts[3].substr(0, 6), "new 3 ");
    EXPECT_EQ(component->Texts[3].size(), 50u);

    // Bytes above 0x7F in the last text: they must come through the record unchanged, as must the
    // full-length texts before it.
    component->Texts[15] = "\xE4\xF6\xFC";
    const std::vector<Byte> bytes = t.WriteToMemory();
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    auto* read = dynamic_cast<TTextDisplayBT*>(FindComponent(copy.Board(), "TBTTextDisplay"));
    ASSERT_NE(read, nullptr);
    for (Integer i = 0; i < 16; ++i)
        EXPECT_EQ(read->Texts[i], component->Texts[i]) << i;
    // A record cut in the texts is the stream error.
    std::vector<Byte> cut(bytes.begin(), bytes.end() - 400);
    TTestBoard damaged;
    EXPECT_THROW(damaged.ReadFromMemory(cut), EReadError);
}

TEST_F(DisplayComponents, BarsGetChangesAndAreEmptiedAtOnceAtTheStart)
{
    for (const char* name : {"TBTLedBar", "TBTLeuchtbalken"}) {
        SCOPED_TRACE(name);
        TTestBoard board;
        auto* component = dynamic_cast<TBalkenBT*>(board.Place(name, 1000, 100));
        ASSERT_NE(component, nullptr);
        // The element is made from the class name the component itself gives, so this also proves
        // that the two belong together.
        std::unique_ptr<TBalken> bar(dynamic_cast<TBalken*>(CreateObjectByName(component->PanelElementClass.View())));
        ASSERT_NE(bar, nullptr);
        component->SetPanelElement(bar.get());
        auto* source = board.Place<TBTTestSource>(100, 100);
        source->SetOutputCount(1);
        board.Connect(source, 0, component, 0);
        // Without a fall time the bar takes a level at once, which keeps the first check
        // independent of timing.
        bar->SetLEDDecay(0);
        source->Values[0] = 90;
        component->ResetForStart();
        board.CalculateAll();
        board.CalculateAll();
        EXPECT_EQ(bar->LEDProzent, 90);
        EXPECT_EQ(component->LastValue, 90);
        // A long fall time: the start still empties the bar at once and
        // keeps the element's settings.
        bar->SetLEDDecay(1000);
        component->ResetForStart();
        EXPECT_EQ(bar->LEDProzent, 0);
        EXPECT_EQ(bar->GetLEDDecay(), 1000);
        if (auto* leds = dynamic_cast<TLEDBAR*>(bar.get())) {
            // The LEDs count from 1, and one more than their number stands for an empty bar. Peak
            // hold stays switched on, yet no held peak may remain lit.
            EXPECT_EQ(leds->ShownLevel, leds->GetLEDAnzahl() + 1);
            EXPECT_TRUE(leds->LEDPeakHold);
            for (Integer j = 1; j <= leds->GetLEDAnzahl(); ++j)
                EXPECT_FALSE(leds->Leds[j].Lit) << j;
        } else {
            auto* light = static_cast<TLeuchtbalken*>(bar.get());
            EXPECT_EQ(light->ShownPos, light->PixelPos(0));
        }
        // The first value after the start is pushed; a steady one is not.
        board.CalculateAll();
        // 90 is also the last value before the restart, so ResetForStart must make the component
        // forget it; otherwise the input would seem unchanged and the bar would stay empty. One
        // pass is enough, as the source already puts out 90.
        EXPECT_EQ(bar->LEDProzent, 90);
        bar->SetWert(10);
        board.CalculateAll();
        // The 10 was set past the component and survives a step with the input still at 90: a bar
        // component compares with its own last value, whereas the numeric display compares with
        // what the element holds.
        EXPECT_EQ(bar->LEDProzent, 10);
        // The bar is destroyed before the board, and TearDown unlinks only the components of the
        // fixture's board, so the link is cut here.
        component->SetPanelElement(nullptr);
    }
}

TEST_F(DisplayComponents, SymbolsAndLiveStates)
{
    auto* component = Place<TNumDisplayBT>("TBTNumDisplay", 1000, 100);
    TNumDisplay display;
    component->SetPanelElement(&display);
    display.SetNDValue(98.7);
    QImage image(1400, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    component->ShowComponentStates = true;
    component->DrawLiveState(canvas);
    EXPECT_EQ(component->ShownTextCache, display.ShownText);
    // The live text is green inside the grey window.
    const QImage symbol = Symbol(*component);
    const TRect body = component->BodyRect;
    // Cut down to the body, so that green drawn elsewhere in the symbol cannot satisfy the check.
    const QImage window = symbol.copy(body.Left, body.Top, body.Width(), body.Height());
    bool green = false;
    for (int y = 0; y < window.height() && !green; ++y)
        for (int x = 0; x < window.width() && !green; ++x)
            green = window.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_TRUE(green);
    // Every class draws, steps and stops without an element too.
    for (const char* name : {"TBTLedBar", "TBTLeuchtbalken", "TBTNumDisplay", "TBTLEDDisplay", "TBTTextDisplay"}) {
        TIOBauteil* c = t.Place(name, 1000, 400);
        c->ResetForStart();
        c->Calculate();
        c->SimulationStopped();
        EXPECT_FALSE(Symbol(*c).isNull());
    }
}

TEST_F(DisplayComponents, WhoTheyAre)
{
    // The type names are in the order of LanguageIndex: German, English, French; \r breaks a name
    // into two lines. Of these classes the text display alone has a settings dialog, hence its
    // extra true.
    CheckIdentities(
        {
            {"TBTNumDisplay", {"Numerisches\rDisplay", "Numeric display", "Afficheur\rnum\xE9rique"}, "ND",
             "TNumDisplay", 18030, 1, 0},
            {"TBTLEDDisplay", {"LED-Display", "LED display", "Afficheur\rnum\xE9rique LED"}, "LD", "TLEDDisplay", 18044,
             5, 0},
            {"TBTTextDisplay", {"Text-Display", "Text display", "Afficheur texte"}, "TD", "TTDisplay", 18035, 4, 0, true},
            {"TBTLedBar", {"LED-Bar", "LED bar", "Bar-Graph Led"}, "LB", "TLEDBAR", 18020, 1, 0},
            {"TBTLeuchtbalken", {"Leuchtbalken", "Luminous row", "Rampe lumineuse"}, "LE", "TLeuchtbalken", 18025, 1,
             0},
        },
        [](TBTFront& component) {
            std::unique_ptr<TPersistent> element(CreateObjectByName(component.PanelElementClass.View()));
            EXPECT_NE(dynamic_cast<TFP_Element*>(element.get()), nullptr);
        });
    // A record is accepted with the class's own pin counts and refused with one pin too many or
    // too few: the LED display reads with 5 inputs, not with 4.
    CheckPinCounts({{"TBTLedBar", 1, 0, false}, {"TBTLedBar", 2, 0, true}, {"TBTLEDDisplay", 5, 0, false},
                    {"TBTLEDDisplay", 4, 0, true}, {"TBTTextDisplay", 4, 0, false}, {"TBTNumDisplay", 1, 1, true}});
}

// ---- On web pages

TEST_F(DisplayComponents, EachElementPublishesItsPictureAndIgnoresBrowserValues)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    WebBaseFolder = QStringToAnsi(base.path()) + "/";
    WebClientNumber = 3;
    TLEDBAR ledBar;
    TLeuchtbalken lightBar;
    TNumDisplay numeric;
    TLEDDisplay led;
    TTDisplay text;
    ledBar.SetLEDDecay(0);
    ledBar.SetWert(60);
    lightBar.SetLEDDecay(0);
    lightBar.SetWert(60);
    numeric.SetNDValue(1.25);
    led.SetNDValue(2.5);
    // The pair's type is spelled out once so that the addresses of five different element classes
    // all convert to the common base pointer.
    for (auto [element, name] : {std::pair<TFP_Element*, const char*>{&ledBar, "LB1"}, {&lightBar, "LE1"},
                                 {&numeric, "ND1"}, {&led, "LD1"}, {&text, "TD1"}}) {
        SCOPED_TRACE(name);
        element->SetElementName(name);
        element->MatchFullName("MainModul", "");
        THtmlLines lines;
        element->WriteHtml(lines);
        // The element is copied into the capture because not every compiler lets a lambda capture
        // a structured binding by reference.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&, element = element](const AnsiString& l) {
            return l.find(element->WebPictureName() + ".jpg") != l.npos;
        }));
        element->WebAction(1);
        const QString file = base.path() + "/TempFiles/" + AnsiToQString(element->WebPictureName()) + ".JPG";
        // A missing or unreadable file loads as an empty image of size 0 x 0, so comparing sizes
        // also proves that WebAction(1) wrote the picture.
        EXPECT_EQ(QImage(file).size(), element->size());
        // What a browser might send: a number too big for an integer, a negative one, one too big
        // for a double, nothing, and bytes that are no text. The checks after the loop expect the
        // values set before it.
        for (const char* value : {"99999999999", "-1", "1e999", "", "\xFF\xFE"})
            element->WebSetValue(value);
        // Actions other than 1, with both ends of the byte range among them, must leave the values
        // alone as well.
        for (Byte action : {Byte(0), Byte(2), Byte(12), Byte(255)})
            element->WebAction(action);
    }
    EXPECT_EQ(ledBar.LEDProzent, 60);
    EXPECT_EQ(lightBar.LEDProzent, 60);
    EXPECT_DOUBLE_EQ(numeric.NDValue, 1.25);
    EXPECT_DOUBLE_EQ(led.NDValue, 2.5);
    EXPECT_EQ(text.NDUserText(), "Text");
}

} // namespace
