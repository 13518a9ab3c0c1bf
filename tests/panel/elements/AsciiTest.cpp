// The ASCII display, the ASCII keyboard and the text input with their
// components: the display's control codes and its 500 lines, the keys typed
// into the keyboard, the ways a text is accepted and how often OnSetWert
// fires, the records, the state texts and the web pages.
#include "OperatingElementTest.h"
#include "ElementComponentTest.h"

#include "panel/elements/BT_ASCII.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/IniFile.h"
#include "support/ByteSweep.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLMemo.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

// Exercises a character display, a keyboard field and a text input, first as panel elements and
// then as circuit components joined to them. Element tests feed codes, key events, hotkeys,
// records or web values and compare the shown text with the stored value. Component tests put
// levels on a source, run the calculation and read the element or the outputs. The text input's
// tests share a list of accepted values, which shows how often acceptance was announced. Order
// matters: language, names and web globals are set before the code that uses them runs.
class Ascii : public OperatingElementTest {
protected:
    // Each character goes through Byte, so codes from 0x80 up arrive as 128 to 255 even where char
    // is signed. The string_view keeps its own length, so a std::string holding zero bytes is
    // passed on whole.
    static void Put(TASCII_Display& display, std::string_view codes)
    {
        for (char c : codes)
            display.PutChar(static_cast<Byte>(c));
    }
};

TEST_F(Ascii, NewElementsInEachLanguage)
{
    // The literals are split after \xE9 because a hex escape takes all hex digits that follow; the
    // next letter, e, would otherwise become part of the escape.
    const AnsiString keyboards[] = {"ASCII-Eingabefeld", "ASCII input field", "Entr\xE9" "e de saisie ASCII"};
    const AnsiString inputs[] = {"Texteingabe", "Text input", "Entr\xE9" "e texte"};
    for (Integer language : {0, 1, 2}) {
        // The language is set before the elements are constructed, so each round checks the hints
        // of newly made elements and not a change of language on existing ones.
        LanguageIndex = language;
        TASCII_Display display;
        TTastatur keyboard;
        TFP_Str_Edit input;
        EXPECT_EQ(display.Hint(), "ASCII-Display");
        EXPECT_EQ(keyboard.Hint(), keyboards[language]);
        EXPECT_EQ(input.Hint(), inputs[language]);
    }
    TASCII_Display display;
    EXPECT_EQ(display.size(), QSize(160, 64));
    // The memo leaves a border of 3 pixels on each side: 160 - 6 = 154 wide and 64 - 6 = 58 high.
    EXPECT_EQ(display.Memo->geometry(), QRect(3, 3, 154, 58));
    EXPECT_EQ(display.Memo->Color(), 0x09EAB7u);
    EXPECT_EQ(display.Memo->FontColor(), 0x808000u);
    EXPECT_TRUE(display.Memo->ReadOnly());
    EXPECT_EQ(display.ExtraList, (std::vector<AnsiString>{" ---", "= CLR"}));
    TTastatur keyboard;
    EXPECT_EQ(keyboard.size(), QSize(128, 32));
    TFP_Str_Edit input;
    EXPECT_EQ(input.size(), QSize(160, 21));
    EXPECT_EQ(input.Hotkeys.size(), 5u);
    EXPECT_EQ(input.ExtraList, (std::vector<AnsiString>{" ---", "= CLR", "= RST"}));
}

TEST_F(Ascii, TheDisplaysControlCodes)
{
    struct TCase {
        std::string_view Codes;
        std::vector<AnsiString> Lines;
    };
    // Bytes a device sent that a literal would spell as UTF-8 sequences.
    const std::string receivedE = HexBytes("81 C4 9B");
    // TCase keeps only a view of its codes, so these strings need names and must live until the
    // loop ends.
    const std::string receivedOmega = HexBytes("81 CE A9");
    // The codes 8, 13 and 18 act on the text, 7 and 10 leave no trace, and 9 and 12 stay in the
    // line as characters. Code 8 removes one character and does nothing on an empty display. Code
    // 13 opens a new line at once, so a final one leaves an empty last line. Code 18 drops all
    // text so far.
    for (const TCase& c : {TCase{"AB\x08" "C", {"AC"}}, TCase{"\x08\x08X", {"X"}}, TCase{"A\tB", {"A\tB"}},
                           TCase{"A\nB", {"AB"}}, TCase{"A\x0C", {"A\x0C"}}, TCase{"A\x07" "B", {"AB"}},
                           TCase{"AB\rCD\r", {"AB", "CD", ""}}, TCase{"AB\x12X", {"X"}},
                           TCase{"\xE4\xFF", {"\xE4\xFF"}},
                           // One character a byte: bytes never join into a letter.
                           TCase{receivedE, {QStringToAnsi(QString::fromUtf16(u"\u0081\u00C4\u203A"))}},
                           TCase{receivedOmega, {QStringToAnsi(QString::fromUtf16(u"\u0081\u00CE\u00A9"))}},
                           TCase{"A\x81\x08" "B", {"AB"}}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Codes)));
        TASCII_Display display;
        Put(display, c.Codes);
        // For "AB", 8, "C" the B is removed and C takes its place, giving "AC". In the last case
        // code 8 removes the single byte 0x81, so one stored byte counts as one character there
        // too.
        EXPECT_EQ(display.TextLines(), c.Lines);
        EXPECT_TRUE(display.Memo->ReadOnly());
    }
    // 18 on an empty display, then a character: one line.
    TASCII_Display display;
    Put(display, "\x12X");
    EXPECT_EQ(display.TextLines(), std::vector<AnsiString>{"X"});
    // A cleared display has no lines at all, which differs from having one empty line.
    display.ClearText();
    EXPECT_TRUE(display.IsEmpty());
    EXPECT_TRUE(display.TextLines().empty());
}

// Every byte the component writes comes back from the display as that byte.
TEST_F(Ascii, TheDisplayKeepsEveryByte)
{
    for (const std::string& bytes : DeviceByteRuns()) {
        TASCII_Display display;
        Put(display, bytes);
        // A run must come back as a single line, so the runs may hold no code that starts a line
        // or removes text.
        ASSERT_EQ(display.TextLines().size(), 1u);
        EXPECT_EQ(AnsiToDeviceBytes(display.TextLines()[0]), bytes);
        // Equal lengths show that each byte became one UTF-16 unit; two bytes joined into one
        // letter would make the text shorter.
        EXPECT_EQ(AnsiToQString(display.TextLines()[0]).size(), qsizetype(bytes.size()));
    }
}

TEST_F(Ascii, TheDisplayKeepsFiveHundredLines)
{
    TASCII_Display display;
    for (int i = 0; i < 500; ++i) {
        Put(display, std::to_string(i));
        // The last number gets no line end, so 499 line ends give exactly 500 lines, "0" to "499".
        if (i < 499)
            display.PutChar(13);
    }
    EXPECT_EQ(display.LineCount(), 500);
    display.PutChar(13);
    Put(display, "end");
    const std::vector<AnsiString> lines = display.TextLines();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines[498], "499");
    EXPECT_EQ(lines.back(), "end");
}

TEST_F(Ascii, TheKeyboardKeepsTheLastKey)
{
    TTastatur keyboard;
    Operated(keyboard);
    keyboard.Memo->setFocus();
    // Press and release are sent separately to show that KeyDown lasts only while the key is held,
    // while LastKey outlives the release.
    QTest::keyPress(keyboard.Memo, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(keyboard.LastKey, 'a');
    EXPECT_TRUE(keyboard.KeyDown);
    QTest::keyRelease(keyboard.Memo, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(keyboard.KeyDown);
    // Each character is pressed and released in turn, so the later one wins: 99 is the code of
    // 'c'.
    QTest::keyClicks(keyboard.Memo, "bc");
    EXPECT_EQ(keyboard.LastKey, 99);
    EXPECT_FALSE(keyboard.KeyDown);
    EXPECT_EQ(keyboard.Memo->toPlainText(), "abc");
    QTest::keyClick(keyboard.Memo, Qt::Key_Return);
    EXPECT_EQ(keyboard.LastKey, 13);
    // A key without a character (Shift) changes nothing.
    QTest::keyClick(keyboard.Memo, Qt::Key_Shift);
    EXPECT_EQ(keyboard.LastKey, 13);
    keyboard.ClearText();
    EXPECT_TRUE(keyboard.Memo->toPlainText().isEmpty());

    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    keyboard.SetElementName("KB1");
    // Nothing is saved under this name yet, so the call with true returns false. The text input's
    // test shows that the call with false returns true in the same situation.
    EXPECT_FALSE(keyboard.LoadState(file, "MAIN", true));
    keyboard.SaveState(file, "MAIN");
    // The key's code is stored as decimal text, in a section made of the given prefix, a dot and
    // the element's name. A second keyboard therefore needs the same name to read it back.
    EXPECT_EQ(file.ReadString("MAIN.KB1", "Value", ""), "13");
    TTastatur other;
    other.SetElementName("KB1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", false));
    EXPECT_EQ(other.LastKey, 13);
}

TEST_F(Ascii, TheHotkeysClearTheFields)
{
    TTastatur* keyboard = OnRunningPanel<TTastatur>("TTastatur");
    ASSERT_NE(keyboard, nullptr);
    keyboard->Memo->setPlainText("typed");
    // The focus moves to the panel first, so that the memo does not hold it when the hotkey
    // arrives.
    Panel->setFocus();
    PressHotkey(*keyboard, TAsciiField::ToClear);
    EXPECT_TRUE(keyboard->Memo->toPlainText().isEmpty());
    TASCII_Display* display = OnRunningPanel<TASCII_Display>("TASCII_Display");
    ASSERT_NE(display, nullptr);
    display->PutChar('Q');
    Panel->setFocus();
    PressHotkey(*display, TAsciiField::ToClear);
    EXPECT_TRUE(display->IsEmpty());
}

TEST_F(Ascii, TheFieldRecords)
{
    TASCII_Display display;
    display.resize(200, 80);
    display.FieldFont.Name = "Courier New";
    display.FieldFont.Height = -14;
    display.FieldFont.Style = fsBold;
    display.FieldFont.Color = 0x0000FF;
    display.SetHintergrundFarbe(0x203040);
    const TBytes bytes = Record(display);
    TStreamBytes own;
    // The display's own part of the record: width, height, font name, font height, one style byte,
    // then font colour and background in four bytes each, lowest byte first. 0x203040 therefore
    // appears as 40 30 20 00.
    own.Int(200).Int(80).Str("Courier New").Int(-14).Raw({1, 0xFF, 0, 0, 0, 0x40, 0x30, 0x20, 0});
    TASCII_Display copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_EQ(copy.size(), QSize(200, 80));
    EXPECT_EQ(copy.Memo->FontColor(), 0x0000FFu);
    EXPECT_EQ(copy.Memo->Color(), 0x203040u);

    // Negative colours are not taken: the memo keeps the background of the
    // element's look.
    TBytes negative = bytes;
    // The last eight bytes are the two colours, so filling them with 0xFF makes both -1. The memo
    // then keeps its initial font colour, and its background comes from an earlier part of the
    // record.
    std::fill(negative.end() - 8, negative.end(), Byte(0xFF));
    TASCII_Display kept;
    Read(kept, negative, 255);
    EXPECT_EQ(kept.Memo->FontColor(), 0x808000u);
    EXPECT_EQ(kept.Memo->Color(), 0x203040u);

    TTastatur keyboard;
    keyboard.SetHintergrundFarbe(0x00FFFF);
    TTastatur keyboardCopy;
    Read(keyboardCopy, Record(keyboard), 255);
    EXPECT_EQ(keyboardCopy.HintergrundFarbe, 0x00FFFFu);
    // Colours hold red in the lowest byte, so 0x00FFFF is red 255, green 255, blue 0, which Qt
    // shows as yellow.
    EXPECT_EQ(keyboardCopy.Memo->palette().color(QPalette::Base), QColor(255, 255, 0));
    TBytes cut = Record(keyboard);
    // Three bytes less leave the last field incomplete; reading must end in an exception and not
    // in a half-read value.
    cut.resize(cut.size() - 3);
    EXPECT_THROW(Read(keyboardCopy, cut, 255), EReadError);
}

TEST_F(Ascii, TheFieldSheet)
{
    TASCII_Display display;
    std::vector<AnsiString> captions;
    // Starting at -1 makes sure that the 0 checked below was really delivered by the sheet.
    Integer help = -1;
    Sheet([&] { return display.EditProperties(); }, [](const AnsiString&, TPropEditor*) {}, true, &captions, &help);
    EXPECT_EQ(help, 0);
    for (const char* caption : {"Farbe", "Text", "Hintergrund", "Schriftart", "Stil", "Hotkey 5", "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    // "Hotkey 5" is present and "Hotkey 6" is not, so the sheet offers no sixth hotkey.
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Hotkey 6"), captions.end());
}

// ---- The text input

class StrEdit : public Ascii {
protected:
    // Prepares an input for typing and records its value at each OnSetWert. The handler holds
    // references to the input and to this fixture, so both must outlive any later call of it.
    TFP_Str_Edit& Typed(TFP_Str_Edit& input)
    {
        Operated(input);
        input.Edit->setFocus();
        input.OnSetWert = [this, &input] { Taken.push_back(input.Value); };
        return input;
    }
    // Reads what the edit shows, which can differ from Value, the text last accepted.
    static AnsiString Text(const TFP_Str_Edit& input) { return QStringToAnsi(input.Edit->GetText()); }
    std::vector<AnsiString> Taken;
};

TEST_F(StrEdit, TheWaysATextIsAccepted)
{
    TFP_Str_Edit input;
    // A second field is needed only to take the focus away from the input, since leaving is one of
    // the ways to accept.
    QLineEdit next(&Host);
    next.move(20, 100);
    next.show();
    Typed(input);
    QTest::keyClicks(input.Edit, "abc");
    EXPECT_EQ(input.Edit->Color(), 0x0000FFu);   // the complement of 0xFFFF00
    EXPECT_TRUE(Taken.empty());
    EXPECT_EQ(input.Value, "");
    // Leaving the field accepts once.
    next.setFocus();
    // Typing three characters announced nothing; the single entry comes from losing the focus. The
    // edit's colour goes back to normal at the same moment.
    EXPECT_EQ(Taken, std::vector<AnsiString>{"abc"});
    EXPECT_EQ(input.Edit->Color(), 0u);
    // Return accepts; leaving afterwards accepts again.
    input.Edit->setFocus();
    QTest::keyClicks(input.Edit, "d");
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(Taken, (std::vector<AnsiString>{"abc", "abcd"}));
    // Leaving announces the text even though Return has just accepted it and nothing changed, so a
    // handler must cope with the same value twice.
    next.setFocus();
    EXPECT_EQ(Taken.size(), 3u);
    // The button.
    input.Edit->setFocus();
    QTest::keyClicks(input.Edit, "!");
    QTest::mouseClick(input.ReturnButton, Qt::LeftButton, Qt::NoModifier, QPoint(8, 9));
    EXPECT_EQ(input.Value, "abcd!");
    // Only the last entry is compared here, so this does not fix how many times a click on the
    // button announces the text.
    EXPECT_EQ(Taken.back(), "abcd!");
}

TEST_F(StrEdit, HotkeysResetAndState)
{
    TFP_Str_Edit* input = OnRunningPanel<TFP_Str_Edit>("TFP_Str_Edit");
    ASSERT_NE(input, nullptr);
    input->Vorgabe = "preset";
    input->OnSetWert = [this, input] { Taken.push_back(input->Value); };
    input->Take("typed");
    Panel->setFocus();
    // Cleared after Take and the change of focus, so that the count below holds only what the
    // hotkey causes.
    Taken.clear();
    // "= RST": the default, announced twice (directly and by acceptance).
    PressHotkey(*input, TFP_Str_Edit::ToDefault);
    EXPECT_EQ(input->Value, "preset");
    EXPECT_EQ(Text(*input), "preset");
    EXPECT_EQ(Taken.size(), 2u);
    PressHotkey(*input, TFP_Str_Edit::ToEmpty);
    EXPECT_EQ(input->Value, "");
    EXPECT_EQ(Text(*input), "");
    // " ---": the accepted text again; a text typed but not accepted gives way.
    input->Edit->SetText("77");
    // The last accepted text is the empty one from the step before, so the unaccepted "77"
    // disappears and Value stays empty.
    PressHotkey(*input, TFP_Str_Edit::NoAction);
    EXPECT_EQ(input->Value, "");
    EXPECT_EQ(Text(*input), "");

    input->Vorgabe = "again";
    Taken.clear();
    input->ResetToDefault();
    EXPECT_EQ(input->Value, "again");
    // A direct call announces the default twice, just as the hotkey does.
    EXPECT_EQ(Taken.size(), 2u);

    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    input->SetElementName("SE1");
    EXPECT_FALSE(input->LoadState(file, "MAIN", true));
    // No "Value": the empty text.
    EXPECT_TRUE(input->LoadState(file, "MAIN", false));
    EXPECT_EQ(input->Value, "");
    input->Take("kept \xE4");
    input->SaveState(file, "MAIN");
    TFP_Str_Edit other;
    other.SetElementName("SE1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", true));
    other.LoadState(file, "MAIN", false);
    // The byte 0xE4 passes through the file unchanged, both in Value and in the shown text.
    EXPECT_EQ(other.Value, "kept \xE4");
    EXPECT_EQ(Text(other), "kept \xE4");
}

TEST_F(StrEdit, TheRecordAndItsVersionGate)
{
    TFP_Str_Edit input;
    input.resize(150, 24);
    input.Vorgabe = "Hallo";
    input.SetHintergrundFarbe(0x102030);
    input.TextColor = 0x405060;
    const TBytes bytes = Record(input);
    TStreamBytes own;
    // The input's own part: width, height, default text, then background and text colour, each
    // lowest byte first, so 0x102030 becomes 30 20 10 00.
    own.Int(150).Int(24).Str("Hallo").Raw({0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0});
    TFP_Str_Edit copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_EQ(Text(copy), "Hallo");
    EXPECT_EQ(copy.Edit->Color(), 0x102030u);
    EXPECT_EQ(copy.Edit->FontColor(), 0x405060u);
    EXPECT_EQ(copy.BevelWidth, 1);
    // Rebuilds the record without the eight bytes that stand just before the input's own part.
    // Read as version 42 it must not expect them, or the fields after them would be read from the
    // wrong place; BevelWidth is then 0, where the full record gives 1.
    TBytes old(bytes.begin(), bytes.end() - own.Bytes.size() - 8);
    old.insert(old.end(), own.Bytes.begin(), own.Bytes.end());
    TFP_Str_Edit early;
    Read(early, old, 42);
    EXPECT_EQ(early.BevelWidth, 0);
}

TEST_F(StrEdit, TheWebForm)
{
    QTemporaryDir base;
    // The web output takes client number, prefix and folder from globals, so they are set before
    // any page is written.
    WebBaseFolder = base.path().toStdString() + "/";
    WebClientNumber = 2;
    WebPanelPrefix = "PANEL";
    TFP_Str_Edit input;
    input.FullName = "MainModul.SE1";
    input.SetFrontplattenNR(1);
    input.Edit->SetText(QString::fromLatin1("a\"<b>"));
    THtmlLines lines;
    input.WriteHtmlDetails(lines);
    ASSERT_GE(lines.size(), 5u);
    // The field's name joins client number, panel number and full name: 2, 1 and "MainModul.SE1".
    // The quote and angle brackets must be escaped, or the text would end the Value attribute
    // early.
    EXPECT_EQ(lines[lines.size() - 3], "<input style=\"width:160px;\" name=\"Client2.FPL1.MainModul.SE1\" type=\"text\" "
                                       "size=\"30\" maxlength=\"30\" Value=\"a&quot;&lt;b&gt;\">");
    // Emptied so that the four lines counted next come from the body alone.
    lines.clear();
    input.WriteHtmlBody(lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find("coords=\"0,0,160,21\""), AnsiString::npos);
    EXPECT_NE(lines[2].find("Action=1"), AnsiString::npos);
    input.OnSetWert = [this, &input] { Taken.push_back(input.Value); };
    input.WebSetValue("from the web \xFF");
    EXPECT_EQ(input.Value, "from the web \xFF");
    // One value set from the web is announced twice, as with the reset to the default.
    EXPECT_EQ(Taken.size(), 2u);
}

// ---- The display on the web

TEST_F(Ascii, TheDisplaysWebPageShowsItsLinesAsText)
{
    WebPanelPrefix = "PANEL";
    TASCII_Display display;
    display.SetElementName("ASCII1");
    display.MatchFullName("MainModul", "");
    display.WebTitle = false;
    for (char c : std::string_view("<b>x&y</b>\rline 2"))
        display.PutChar(static_cast<Byte>(c));
    THtmlLines lines;
    display.WriteHtmlDetails(lines);
    ASSERT_GE(lines.size(), 3u);
    // Only the last three lines are compared, whatever precedes them. Each display line is escaped
    // before its break is added, so markup sent by a device shows as text, and one more break
    // closes the output.
    EXPECT_EQ(std::vector<AnsiString>(lines.end() - 3, lines.end()),
              (std::vector<AnsiString>{"&lt;b&gt;x&amp;y&lt;/b&gt;</BR>", "line 2</BR>", "</BR>"}));
}

// ---- The components

class AsciiComponents : public ElementComponentTest {
protected:
    // Registers the element classes and the component rows before each test, because the tests ask
    // for both by name.
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(AsciiRows());
    }
    // Clocks a byte in: data with the clock low, high, low.
    void Clock(TBTTestSource* source, Byte code, Integer clk = 8)
    {
        // Bit n goes to source value n, with 5 for a one and 0 for a zero. 'H' is 0x48, so values
        // 3 and 6 are raised.
        for (Integer bit = 0; bit < 8; ++bit)
            source->Values[bit] = (code >> bit) & 1 ? 5 : 0;
        // The clock starts low to give a clear rise and ends low because the character is written
        // at the fall. It is left low, ready for the next byte.
        for (Extended level : {0.0L, 5.0L, 0.0L}) {
            source->Values[clk] = level;
            t.CalculateAll();
            t.CalculateAll();
        }
    }
};

TEST_F(AsciiComponents, TheDisplayWritesAtTheFallingClock)
{
    auto* component = Place<TASCII_DisplayBT>("TBTASCII_Display", 1000, 100);
    TASCII_Display display;
    component->SetPanelElement(&display);
    // Ten values feed the ten inputs: 0 to 7 carry the data, 8 the clock and 9 "/CLR", which must
    // be high or nothing would be written.
    TBTTestSource* source = Feed(component, 10);
    source->Values[9] = 5;
    component->ResetForStart();
    Clock(source, 'H');
    Clock(source, 'i');
    EXPECT_EQ(display.TextLines(), std::vector<AnsiString>{"Hi"});
    // Taken at the rising edge: data changed while the clock is high do not count.
    for (Integer bit = 0; bit < 8; ++bit)
        source->Values[bit] = ('!' >> bit) & 1 ? 5 : 0;
    source->Values[8] = 5;
    t.CalculateAll();
    t.CalculateAll();
    for (Integer bit = 0; bit < 8; ++bit)
        source->Values[bit] = 0;
    // The inputs now carry zeros while the clock is still high. If the byte were taken at the fall
    // it would be 0 and nothing would appear, so the "!" below proves that the rise took it.
    t.CalculateAll();
    source->Values[8] = 0;
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_EQ(display.TextLines(), std::vector<AnsiString>{"Hi!"});
    // The code 0 is never written; 13 starts a new line.
    Clock(source, 0);
    Clock(source, 13);
    Clock(source, 'x');
    EXPECT_EQ(display.TextLines(), (std::vector<AnsiString>{"Hi!", "x"}));
    // "/CLR" low clears, and nothing is taken meanwhile.
    source->Values[9] = 0;
    Clock(source, 'y');
    EXPECT_TRUE(display.IsEmpty());
    source->Values[9] = 5;
    component->SimulationStopped();
    // Stopping must forget the stored byte and the clock level, so that the next run does not
    // begin with an old character or a false edge.
    EXPECT_EQ(component->Latched, 0);
    EXPECT_FALSE(component->LastClock);

    // Open inputs: nothing is written.
    auto* open = Place<TASCII_DisplayBT>("TBTASCII_Display", 1000, 500);
    TASCII_Display quiet;
    open->SetPanelElement(&quiet);
    open->ResetForStart();
    // Several passes are run, so that an unconnected clock read as an edge in a later one would
    // also show up.
    for (int i = 0; i < 4; ++i)
        open->Calculate();
    EXPECT_TRUE(quiet.IsEmpty());
}

TEST_F(AsciiComponents, TheKeyboardPutsItsKeyOnTheOutputs)
{
    auto* component = Place<TTastaturBT>("TBTTastatur", 1000, 100);
    EXPECT_EQ(component->Inputs[0].Name, "/CLR");
    // After CLK the data outputs run from the highest bit down, so bit n is found at output 8 - n.
    const char* names[] = {"CLK", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"};
    for (Integer i = 0; i < 9; ++i)
        EXPECT_EQ(component->Outputs[i].Name, names[i]);
    TTastatur keyboard;
    component->SetPanelElement(&keyboard);
    keyboard.LastKey = 'a';   // 0x61: D6, D5 and D0
    keyboard.KeyDown = true;
    component->ResetForStart();
    component->Calculate();
    // 0x61 is 01100001 in binary, which gives the eight levels after CLK, from D7 to D0.
    const bool levels[] = {true, false, true, true, false, false, false, false, true};
    for (Integer i = 0; i < 9; ++i)
        EXPECT_EQ(component->Outputs[i].Level, levels[i]) << i;
    // Releasing the key lowers only CLK; D0 stays high, so the code can still be read after the
    // fall.
    keyboard.KeyDown = false;
    component->Calculate();
    EXPECT_EQ(component->Outputs[0].Level, 0);
    EXPECT_EQ(component->Outputs[8].Level, 1);

    // An open "/CLR" never clears; a falling edge clears once.
    keyboard.Memo->setPlainText("abc");
    component->Calculate();
    EXPECT_EQ(keyboard.Memo->toPlainText(), "abc");
    TBTTestSource* source = Feed(component, 1);
    // Going from open to low counts as a falling edge, so this first low level clears the memo.
    source->Values[0] = 0;
    t.CalculateAll();
    t.CalculateAll();
    EXPECT_TRUE(keyboard.Memo->toPlainText().isEmpty());
    keyboard.Memo->setPlainText("more");
    // "/CLR" is still low but has not fallen again, so text entered meanwhile stays.
    t.CalculateAll();
    EXPECT_EQ(keyboard.Memo->toPlainText(), "more");
}

// A letter composed with a dead key comes as the input method's text and its
// key's release: the code page's letters give their codes, a letter outside
// it the byte 0x81 that begins it in the program's texts (never a character
// of the code page itself, so no typed key is taken for it); each raises the
// keyboard's CLK until the key is released, and the field shows it as typed.
TEST_F(AsciiComponents, TheKeyboardTakesComposedAndForeignLetters)
{
    auto* component = Place<TTastaturBT>("TBTTastatur", 1000, 100);
    TTastatur keyboard;
    component->SetPanelElement(&keyboard);
    keyboard.show();
    keyboard.Memo->setFocus();
    component->ResetForStart();
    const struct {
        const char* Name;
        const char16_t* Typed;
        bool Composed;   // input-method text, else a key press
        int Code;
    } cases[] = {
        {"dead ^ then e", u"\u00EA", true, 234},
        {"dead acute then e", u"\u00E9", true, 233},
        {"German a with diaeresis", u"\u00E4", false, 228},
        {"Czech e with caron", u"\u011B", false, '?'},
        {"Czech r with caron composed", u"\u0159", true, '?'},
        {"Russian ef", u"\u0444", false, '?'},
        {"Hebrew shin", u"\u05E9", false, '?'},
        {"Greek omega", u"\u03C9", false, '?'},
        {"an emoji", u"\U0001F600", true, '?'},
        {"two characters composed", u"^x", true, 'x'},
    };
    QString shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString typed = QString::fromUtf16(c.Typed);
        if (c.Composed) {
            // Composed text arrives without a key press, so the commit alone has to set LastKey
            // and raise CLK. Of "^x" the last character remains as the key.
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(keyboard.Memo, &commit);
        } else {
            // The key number is 0, so the code can come only from the event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(keyboard.Memo, &press);
        }
        shown += typed;
        EXPECT_EQ(keyboard.LastKey, c.Code);
        component->Calculate();
        EXPECT_EQ(component->Outputs[0].Level, 1);   // CLK
        // For 234, binary 11101010, the outputs D7, D6, D5, D3 and D1 are high and the others low.
        for (Integer bit = 0; bit < 8; ++bit)
            EXPECT_EQ(component->Outputs[8 - bit].Level, (c.Code >> bit) & 1) << "D" << bit;
        // The same release of E follows each case, whatever letter was entered, so CLK must fall
        // on a release that does not match the text.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_E, Qt::NoModifier);
        QApplication::sendEvent(keyboard.Memo, &release);
        component->Calculate();
        EXPECT_EQ(component->Outputs[0].Level, 0);
    }
    // The field is not cleared between cases, so it must hold all typed texts in order, including
    // letters that have no code of their own.
    EXPECT_EQ(keyboard.Memo->toPlainText(), shown);
}

TEST_F(AsciiComponents, WhoTheyAre)
{
    // The last two numbers of each entry are the input and output counts: 10 and 0 for the
    // display, 1 and 9 for the keyboard. The function at the end also draws each component's
    // symbol and calculates it with no panel element set here.
    CheckIdentities({{"TBTASCII_Display", {"ASCII-Display", "ASCII display", "Afficheur ASCII"}, "ASCII",
                      "TASCII_Display", 18090, 10, 0},
                     {"TBTTastatur", {"ASCII\rEingabe", "ASCII\rInput", "Entr\xE9" "e\rASCII"}, "KB", "TTastatur", 18130,
                      1, 9}},
                    [](TBTFront& component) {
                        EXPECT_FALSE(Symbol(component).isNull());
                        component.ResetForStart();
                        component.Calculate();
                    });
    // The unique_ptr owns the created object. The cast gives null both for an unknown class and
    // for one without the text entry interface, so one check covers both.
    std::unique_ptr<TPersistent> element(CreateObjectByName("TFP_Str_Edit"));
    EXPECT_NE(dynamic_cast<ITextEntryElement*>(element.get()), nullptr);
    // With the last value true, each component has one pin fewer: the display loses an input and
    // the keyboard an output.
    CheckPinCounts({{"TBTASCII_Display", 10, 0, false}, {"TBTASCII_Display", 9, 0, true}, {"TBTTastatur", 1, 9, false},
                    {"TBTTastatur", 1, 8, true}});
}

} // namespace
