// The hex selector and hex display with their components: stepping the
// digit by buttons, keys, wheel, hotkeys and the web page, the wrap in both
// ranges, the focus colours, the records with their version gate, the state
// text, and the components' pushes and outputs.
#include "OperatingElementTest.h"
#include "ElementComponentTest.h"

#include "panel/elements/BT_Hex.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QWheelEvent>

namespace {

// Tests the hex selector and the hex display first as elements on their own, then together with
// the components that tie them to a circuit. The element tests change Stand by events, hotkeys,
// records, state files or web actions, and call Painted before they read ShownChar, since drawing
// is what brings that character up to date. In the component tests SetPanelElement joins element
// and component, ResetForStart begins a run, and Calculate carries the digit from the input pins
// to the display or from the selector to the output pins.
class Hex : public OperatingElementTest {};

TEST_F(Hex, NewElementsInEachLanguage)
{
    // The strings are Latin-1, where \xE9 is an accented e; the escape ends there because the
    // following l is no hex digit.
    const AnsiString inputs[] = {"Einsteller (HEX)", "HEX selector", "S\xE9lecteur HEX"};
    const AnsiString displays[] = {"HEX-Display", "HEX display", "Afficheur HEX"};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        THexInput input;
        THexDisplay display;
        EXPECT_EQ(input.Hint(), inputs[language]);
        EXPECT_EQ(display.Hint(), displays[language]);
    }
    THexInput input;
    EXPECT_EQ(input.size(), QSize(27, 41));
    EXPECT_EQ(input.Hotkeys.size(), 10u);
    EXPECT_EQ(input.ExtraList, (std::vector<AnsiString>{" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"}));
    // Square buttons at the bottom: "-" at the left, "+" at the right.
    EXPECT_EQ(input.MinusButton->geometry(), QRect(2, 29, 11, 11));
    // In the 27 pixels of width the buttons cover columns 2 to 12 and 14 to 24, which leaves one
    // column between them and two at either side.
    EXPECT_EQ(input.PlusButton->geometry(), QRect(14, 29, 11, 11));
    THexDisplay display;
    EXPECT_EQ(display.size(), QSize(21, 26));
}

TEST_F(Hex, StepsWrapInBothRanges)
{
    struct TCase {
        bool Decimal;
        Integer From, Delta, Expected;
        char Shown;
    };
    for (const TCase& c : {TCase{false, 15, 1, 0, '0'}, TCase{false, 0, -1, 15, 'F'}, TCase{true, 9, 1, 0, '0'},
                           TCase{true, 0, -1, 9, '9'}, TCase{false, 9, 1, 10, 'A'},
                           // Switched to 0..9 while at C: the wrap is at 10, and above F.
                           TCase{true, 12, 1, 13, 'D'}, TCase{true, 15, 1, 0, '0'}}) {
        SCOPED_TRACE(testing::Message() << c.Decimal << " " << c.From << " " << c.Delta);
        THexInput input;
        input.DecimalMode = c.Decimal;
        // The start value goes straight into the field, which also allows 12 and 15 in the 0..9
        // range.
        input.Stand = c.From;
        Painted(input);
        // In the 0..9 range 9 + 1 = 10 becomes 0, but 12 + 1 = 13 is kept, and 15 + 1 = 16 becomes
        // 0 again. A digit left over from the wider range therefore counts on up to F before it
        // wraps.
        input.Step(c.Delta);
        EXPECT_EQ(input.Stand, c.Expected);
        Painted(input);
        EXPECT_EQ(input.ShownChar, c.Shown);
    }
}

TEST_F(Hex, ButtonsKeysAndWheelStepAndTakeTheFocus)
{
    THexInput input;
    QWidget other(&Host);
    other.setFocusPolicy(Qt::StrongFocus);
    Operated(input);
    other.show();
    // Another widget holds the focus first, so the click on the button has to bring it over to the
    // selector.
    other.setFocus();
    QTest::mouseClick(input.PlusButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(input.Stand, 1);
    EXPECT_TRUE(input.hasFocus());
    QTest::mouseClick(input.MinusButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(input.MinusButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Two steps down from 1 go over 0 to 15.
    EXPECT_EQ(input.Stand, 15);
    QTest::keyClick(&input, Qt::Key_PageUp);
    EXPECT_EQ(input.Stand, 0);
    QTest::keyClick(&input, Qt::Key_PageDown);
    EXPECT_EQ(input.Stand, 15);
    QTest::keyClick(&input, Qt::Key_Home);
    EXPECT_EQ(input.Stand, 0);
    input.DecimalMode = true;
    // End goes to the top of the current range, here 9 and no longer 15.
    QTest::keyClick(&input, Qt::Key_End);
    EXPECT_EQ(input.Stand, 9);
    // A wheel notch is 120 units in Qt. From 9 the three turns give 0, 1 and 0 again.
    for (int delta : {120, 120, -120}) {
        QWheelEvent wheel(QPointF(5, 5), input.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&input, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
    }
    EXPECT_EQ(input.Stand, 0);
}

// The wheel turned up or down steps the digit and is taken; turned sideways
// it is no step and is left, so the window system's event goes on to what
// holds the element (the panel scrolls sideways).
TEST_F(Hex, ASidewaysTurnOfTheWheelIsLeftToThePanel)
{
    THexInput input;
    Operated(input);
    input.SetStand(3);
    struct TCase {
        QPoint Turn;
        Integer Stand;
        bool Taken;
    };
    // The cases share one selector, so each starts from the digit the last one left. In the third
    // the vertical part of 120 decides, and the sideways -40 beside it is ignored.
    for (const TCase& c : {TCase{{120, 0}, 3, false}, TCase{{-120, 0}, 3, false}, TCase{{-40, 120}, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.Turn.x() << "," << c.Turn.y());
        QWheelEvent wheel(QPointF(5, 5), input.mapToGlobal(QPointF(5, 5)), QPoint(), c.Turn, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&input, &wheel);
        EXPECT_EQ(input.Stand, c.Stand);
        EXPECT_EQ(wheel.isAccepted(), c.Taken);
    }
}

TEST_F(Hex, TheHotkeysOfARunningPanel)
{
    THexInput* input = OnRunningPanel<THexInput>("THexInput");
    ASSERT_NE(input, nullptr);
    // A default of 7 differs from both ends of the range, so ToDefault cannot be mistaken for
    // ToMin or ToMax.
    input->Vorgabe = 7;
    // Each expected digit builds on the one before: from 0 the presses lead to 1, 0, 15, 0, 15, 7,
    // and the last action leaves 7 alone. Changing the order changes the expected values.
    const std::pair<Integer, Integer> presses[] = {{THexInput::StepUp, 1},   {THexInput::StepDown, 0},
                                                   {THexInput::StepDown, 15}, {THexInput::ToMin, 0},
                                                   {THexInput::ToMax, 15},    {THexInput::ToDefault, 7},
                                                   {THexInput::NoAction, 7}};
    input->SetStand(0);
    for (const auto& [action, expected] : presses) {
        PressHotkey(*input, action);
        EXPECT_EQ(input->Stand, expected) << action;
    }
}

TEST_F(Hex, AFocusedSelectorDrawsInTheHighlightColours)
{
    THexInput input;
    Operated(input);
    input.SetStand(0xB);
    const QImage focused = Painted(input);
    // A pixel of the digit's area beside the digit.
    EXPECT_EQ(focused.pixelColor(2, 2), ColorToQColor(clHighlight));
    // The same pixel is read again without the focus: only the colours depend on it, so the
    // highlight gives way to the black background.
    input.clearFocus();
    const QImage plain = Painted(input);
    EXPECT_EQ(plain.pixelColor(2, 2), QColor(0, 0, 0));
    // Searches the whole image for one pixel in exactly the digit colour, so the test does not
    // depend on the shape or place of the digit.
    bool green = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            green = green || plain.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_TRUE(green);
    // Transparent: the buttons turn flat and take the digit colour.
    input.SetBisteTransparent(true);
    EXPECT_EQ(input.PlusButton->ButtonStyle(), ubsFlat);
    EXPECT_EQ(input.PlusButton->FontColor(), 0x00FF00u);
    input.SetBisteTransparent(false);
    // Opaque again, the button captions go back to black rather than keeping the digit colour.
    EXPECT_EQ(input.PlusButton->FontColor(), 0u);
}

TEST_F(Hex, ADisplayKeepsItsDigitForValuesBeyondF)
{
    THexDisplay display;
    display.SetStand(12);
    Painted(display);
    EXPECT_EQ(display.ShownChar, 'C');
    // Neither 20 nor -1 has a hex digit, so painting leaves the character of the last valid value,
    // 12, in place.
    display.SetStand(20);
    Painted(display);
    EXPECT_EQ(display.ShownChar, 'C');
    display.SetStand(-1);
    Painted(display);
    EXPECT_EQ(display.ShownChar, 'C');
}

TEST_F(Hex, RecordsAndTheVersionGate)
{
    THexInput input;
    // The bytes of each colour all differ, so the record check also fixes their order: 0x112233 is
    // stored as 33 22 11 00.
    input.ZeichenFarbe = 0x112233;
    input.HintergrundFarbe = 0x445566;
    input.Vorgabe = 12;
    input.DecimalMode = true;
    const TBytes bytes = Record(input);
    TStreamBytes own;
    // What the selector adds to its record: two colours of four bytes, the default digit, and the
    // range flag last.
    own.Raw({0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}).Int(12).Bool(true);
    THexInput copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_TRUE(copy.DecimalMode);
    // The default is taken at once; in 0..9 mode 12 still shows C.
    EXPECT_EQ(copy.Stand, 12);
    copy.SetStand(3);
    // The digit was moved to 3 first, so the C can only come from the default being taken again.
    copy.ResetToDefault();
    Painted(copy);
    EXPECT_EQ(copy.ShownChar, 'C');

    // Version 2: no range flag (and no base parts of later versions).
    THexInput early;
    TStreamBytes old;
    // The integer and the flag in front stand for the base part; the colours and the default 5
    // follow, and the record ends there. A reader that expected the range flag would run past the
    // end.
    old.Int(0).Bool(false).Raw({0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}).Int(5);
    Read(early, old.Bytes, 2);
    EXPECT_FALSE(early.DecimalMode);
    EXPECT_EQ(early.Stand, 5);
    EXPECT_EQ(early.ZeichenFarbe, 0x112233u);

    THexDisplay display;
    display.ZeichenFarbe = 0x010203;
    const TBytes shown = Record(display);
    // The display's record closes with the digit colour 0x010203, lowest byte first, and four zero
    // bytes.
    EXPECT_EQ(TBytes(shown.end() - 8, shown.end()), (TBytes{3, 2, 1, 0, 0, 0, 0, 0}));
    THexDisplay other;
    Read(other, shown, 255);
    EXPECT_EQ(Record(other), shown);
    // Two bytes less cut the last four-byte value in half, so the read must fail instead of
    // filling it up.
    TBytes cut(shown.begin(), shown.end() - 2);
    EXPECT_THROW(Read(other, cut, 255), EReadError);
}

// A default outside the sixteen digits (a damaged, hand-edited or newer
// record) is refused rather than read as 0 or F.
TEST_F(Hex, ADefaultDigitOutsideTheDigitsIsRefused)
{
    // 16 and -1 are the nearest values on either side of the valid 0 to 15.
    for (const Integer stored : {16, 100, -1}) {
        SCOPED_TRACE(stored);
        THexInput input;
        TStreamBytes old;
        old.Int(0).Bool(false).Raw({0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}).Int(stored);
        // The default is the last value of a version 2 record and nothing is missing from it, so
        // the exception comes from the value and not from a short stream.
        EXPECT_THROW(Read(input, old.Bytes, 2), EReadError);
    }
}

TEST_F(Hex, TheStateValue)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    THexInput input;
    input.SetElementName("HI1");
    input.Vorgabe = 4;
    // With true as last argument the result tells whether the file holds a state: false here, true
    // after SaveState. With false and no entry the call still succeeds and sets the default 4.
    EXPECT_FALSE(input.LoadState(file, "MAIN", true));
    EXPECT_TRUE(input.LoadState(file, "MAIN", false));
    EXPECT_EQ(input.Stand, 4);
    input.SetStand(11);
    input.SaveState(file, "MAIN");
    // The section joins the given path and the element name with a dot, and the digit is stored as
    // a decimal number, 11 and not B.
    EXPECT_EQ(file.ReadString("MAIN.HI1", "Value", ""), "11");
    THexInput other;
    other.SetElementName("HI1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", true));
    other.LoadState(file, "MAIN", false);
    EXPECT_EQ(other.Stand, 11);
    // A stranger's file with a number that is no digit: the digit stays, and
    // steps on from there in both directions.
    for (const char* stored : {"16", "-2", "2147483647", "-2147483648"}) {
        SCOPED_TRACE(stored);
        // The last two numbers are the ends of the 32-bit range, where a step up or down would
        // overflow if the value had been taken.
        file.WriteString("MAIN.HI1", "Value", stored);
        other.LoadState(file, "MAIN", false);
        EXPECT_EQ(other.Stand, 11);
        other.Step(+1);
        EXPECT_EQ(other.Stand, 12);
        other.Step(-1);
        EXPECT_EQ(other.Stand, 11);
    }
}

TEST_F(Hex, TheSettingsSheets)
{
    THexInput input;
    input.SetStand(12);
    std::vector<AnsiString> captions;
    Integer help = 0;
    // Runs for the editors of the sheet and picks the first entry of "Bereich", which is the 0..9
    // range, as DecimalMode shows afterwards. The dynamic_cast keeps it away from editors that are
    // not combo boxes.
    auto fill = [](const AnsiString& caption, TPropEditor* editor) {
        if (auto* combo = dynamic_cast<TComboPropEditor*>(editor); combo && caption == "Bereich")
            combo->Combo->setCurrentIndex(0);
    };
    EXPECT_EQ(Sheet([&] { return input.EditProperties(); }, fill, true, &captions, &help), 1);
    EXPECT_EQ(help, 18120);
    EXPECT_TRUE(input.DecimalMode);
    // The digit is not changed by the sheet.
    EXPECT_EQ(input.Stand, 12);
    for (const char* caption : {"Farbe", "Hintergrund", "Bereich", "Vorgabe", "Hotkey 10", "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    THexDisplay display;
    // The list is used again, and front() below must come from the display's own sheet.
    captions.clear();
    Sheet([&] { return display.EditProperties(); }, [](const AnsiString&, TPropEditor*) {}, false, &captions, &help);
    EXPECT_EQ(help, 18040);
    EXPECT_EQ(captions.front(), "Farbe");
}

TEST_F(Hex, TheWebPageStepsTheDigit)
{
    QTemporaryDir base;
    WebBaseFolder = base.path().toStdString() + "/";
    WebClientNumber = 1;
    WebPanelPrefix = "PANEL";
    THexInput input;
    input.SetElementName("HI1");
    // Gives the element the full name MainModul.HI1, which the links, the map name and the picture
    // file are built from.
    input.MatchFullName("MainModul", "");
    THtmlLines lines;
    input.WriteHtmlDetails(lines);
    const auto has = [&](const AnsiString& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const AnsiString& l) { return l.find(text) != l.npos; });
    };
    EXPECT_TRUE(has("<meta http-equiv=\"refresh\" content=\"3\">"));
    EXPECT_TRUE(has("usemap=\"#1.MainModul.HI1\""));
    // The areas follow the button geometry: the plus button at (14, 29) with 11 by 11 pixels
    // reaches to 14 + 11 = 25 and 29 + 11 = 40.
    EXPECT_TRUE(has("coords=\"14,29,25,40\" HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.HI1&Action=4\""));
    EXPECT_TRUE(has("coords=\"2,29,13,40\" HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.HI1&Action=5\""));
    // This area covers the whole element, buttons included. In an HTML image map the first
    // matching area wins, so it has to come after the two buttons; the search here proves only
    // that it is present.
    EXPECT_TRUE(has("coords=\"0,0,27,41\" HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.HI1&Action=0\""));
    EXPECT_TRUE(QFile::exists(base.filePath("TempFiles/1.MainModul.HI1.JPG")));
    input.WebAction(THexInput::WebStepUp);
    input.WebAction(THexInput::WebStepUp);
    input.WebAction(THexInput::WebStepDown);
    EXPECT_EQ(input.Stand, 1);
    // Codes other than the two steps, and any text sent as a value, must leave the digit at 1.
    for (Byte code : {Byte(0), Byte(1), Byte(2), Byte(6), Byte(12), Byte(255)})
        input.WebAction(code);
    for (const char* value : {"5", "-1", "\xFF"})
        input.WebSetValue(value);
    EXPECT_EQ(input.Stand, 1);
}

// ---- The components

class HexComponents : public ElementComponentTest, protected TElementRecords {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(HexRows());
    }
    // Calculates twice, so that a value put out by a source in the first pass reaches the
    // component in the second, whichever of the two comes first in the order.
    void Step()
    {
        t.CalculateAll();
        t.CalculateAll();
    }
};

TEST_F(HexComponents, TheDisplayShowsItsInputsDigit)
{
    auto* component = Place<THexDisplayBT>("TBTHexDisplay", 1000, 100);
    THexDisplay display;
    component->SetPanelElement(&display);
    component->ResetForStart();
    EXPECT_EQ(display.Stand, 0);
    // Open inputs read high: F.
    component->Calculate();
    EXPECT_EQ(display.Stand, 15);
    TBTTestSource* source = Feed(component, 4);
    // High levels in the first and third place make 1 + 4 = 5, so the first value counts as the
    // lowest bit. The selector's outputs run the other way, with D3 first.
    source->Values = {5, 0, 5, 0};
    Step();
    EXPECT_EQ(display.Stand, 5);
    // Compared with the element: a digit changed there is written again.
    display.Stand = 9;
    Step();
    EXPECT_EQ(display.Stand, 5);
    // Stopping clears the display although its inputs still carry 5.
    component->SimulationStopped();
    EXPECT_EQ(display.Stand, 0);
    // The live digit on the symbol.
    display.SetStand(10);
    Painted(display);
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    component->ShowComponentStates = true;
    component->DrawLiveState(canvas);
    EXPECT_EQ(component->ShownCharCache, 'A');
}

TEST_F(HexComponents, TheSelectorWritesItsOutputsOnChangesOnly)
{
    auto* component = Place<THexInputBT>("TBTHexInput", 1000, 100);
    const char* names[] = {"D3", "D2", "D1", "D0", "$"};
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(component->Outputs[i].Name, names[i]);
    THexInput input;
    component->SetPanelElement(&input);
    input.SetStand(10);
    component->ResetForStart();
    component->Calculate();
    EXPECT_EQ(component->Outputs[4].GetText(), "A");
    // Output 0 is D3, the highest bit, so the digit 10 appears as 1, 0, 1, 0.
    const bool levels[] = {true, false, true, false};
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(component->Outputs[i].Level, levels[i]) << i;
    // Unchanged: not written again.
    component->SetOutputLogic(0, false);
    // Output 0 was forced low by hand; it stays low because Calculate finds the digit still at 10
    // and writes nothing.
    component->Calculate();
    EXPECT_EQ(component->Outputs[0].Level, 0);
    input.SetStand(3);
    component->Calculate();
    EXPECT_EQ(component->Outputs[4].GetText(), "3");
    EXPECT_EQ(component->Outputs[0].Level, 0);
    // 3 is 0011 in binary, so D0 goes high while D3 stays low.
    EXPECT_EQ(component->Outputs[3].Level, 1);
    // A start forgets the last value: everything is written again.
    component->SetOutputLogic(3, false);
    // This call alone drops the remembered digit. The selector still stands at 3, yet the next
    // Calculate writes D0 again.
    component->SimulationStopped();
    component->Calculate();
    EXPECT_EQ(component->Outputs[3].Level, 1);

    // Four outputs: no text output, nothing written beyond D0.
    auto* four = Place<THexInputBT>("TBTHexInput", 1000, 500);
    four->SetOutputCount(4);
    THexInput other;
    four->SetPanelElement(&other);
    // 15 sets all four bits, so each output that exists has to go high.
    other.SetStand(15);
    four->ResetForStart();
    four->Calculate();
    EXPECT_EQ(four->OutputCount, 4);
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(four->Outputs[i].Level, 1);
}

TEST_F(HexComponents, WhoTheyAre)
{
    // Without an element: nothing happens.
    CheckIdentities({{"TBTHexDisplay", {"HEX-Display", "HEX display", "Afficheur HEX"}, "HD", "THexDisplay", 18040, 4,
                      0},
                     {"TBTHexInput", {"Einsteller\rhexadezimal", "HEX selector", "S\xE9lecteur HEX"}, "HI", "THexInput",
                      18120, 0, 5}},
                    [](TBTFront& component) {
                        // The callback works on a component with no element joined to it, so
                        // ResetForStart and Calculate must cope with none.
                        EXPECT_FALSE(Symbol(component).isNull());
                        component.ResetForStart();
                        component.Calculate();
                    });
    CheckPinCounts({{"TBTHexInput", 0, 4, false}, {"TBTHexInput", 0, 6, true}, {"TBTHexDisplay", 4, 0, false},
                    {"TBTHexDisplay", 3, 0, true}});
}

} // namespace
