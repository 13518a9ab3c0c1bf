// The mask edit's integer entry and the spin edits.
#include "ui/controls/UCLSpinEdit.h"

#include "MouseHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "support/TestNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a focused spin edit S and a second one, Other, whose only job is to take the
// focus away. Changes and Errors count the events of S, and are attached last so that building and
// focusing the window are not counted.
class SpinEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The edit mode belongs to the application and not to one edit, so it is set for each
        // test; the expected texts assume that typed characters are inserted.
        LibraryApplication().SetEditMode(emInsert);
        Window.resize(300, 100);
        S = new TUCLSpinEdit(&Window);
        S->setGeometry(10, 10, 100, 21);
        Other = new TUCLSpinEdit(&Window);
        Other->setGeometry(10, 50, 100, 21);
        Window.show();
        QApplication::setActiveWindow(&Window);
        S->setFocus(Qt::OtherFocusReason);
        S->OnChange = [this](TPersistent*) { ++Changes; };
        S->OnValidationError = [this](TPersistent*) { ++Errors; };
    }
    void Type(const char* Text) { QTest::keyClicks(S, Text); }
    // Option 5 is the caret, counted from 1: in "12", 1 is before the first digit and 3 is after
    // the last.
    void Put(const QString& Text, Integer Caret)
    {
        S->SetText(Text);
        S->SetIntegerOption(5, Caret);
    }
    void LeaveEdit() { Other->setFocus(Qt::TabFocusReason); }
    // What the spin told the user.
    std::vector<AnsiString> Told() const
    {
        std::vector<AnsiString> texts;
        for (const TModalRequest& r : Person.Requests())
            texts.push_back(r.Text);
        return texts;
    }

    // Answers every message box with OK, so no test blocks, and records the requests for Told.
    // Declared before Window, it is built first and destroyed last, and so covers the widgets for
    // their whole life.
    TModalHook Person{[](const TModalRequest&) { return TModalAnswer::Button(IDOK); }};
    QWidget Window;
    TUCLSpinEdit* S = nullptr;
    TUCLSpinEdit* Other = nullptr;
    int Changes = 0;
    int Errors = 0;
};

// Later tests rely on this range of 0 to 100 without setting it.
TEST_F(SpinEdit, StartsAtZeroInZeroToHundred)
{
    EXPECT_EQ(S->GetText(), "0");
    EXPECT_EQ(S->MinValue(), 0);
    EXPECT_EQ(S->MaxValue(), 100);
    EXPECT_TRUE(S->AutoSize());
    EXPECT_TRUE(S->AutoSelect());
}

TEST_F(SpinEdit, MinusKeyTogglesSignAndMovesCaret)
{
    // The caret keeps its place relative to the digits: at 3, the end of "12", it becomes 4 in
    // "-12" and goes back to 3 when the sign is removed.
    Put("12", 3);
    Type("-");
    EXPECT_EQ(S->GetText(), "-12");
    EXPECT_EQ(S->CaretPos(), 4);
    Type("-");
    EXPECT_EQ(S->GetText(), "12");
    EXPECT_EQ(S->CaretPos(), 3);
    // With everything selected the minus replaces the text instead of toggling its sign, which is
    // why only "-" is left.
    S->SelectAll();
    Type("-");
    EXPECT_EQ(S->GetText(), "-");
}

TEST_F(SpinEdit, OnlyDigitsAreTypedAndNeverBeforeMinus)
{
    QString pressed;
    S->OnKeyPress = [&](TPersistent*, QChar& Key) { pressed += Key; };
    // Caret 1 is in front of the minus, so even the valid digit 7 is refused. At caret 3, after
    // the 5, the digit 3 goes in.
    Put("-5", 1);
    Type("7x.");
    EXPECT_EQ(S->GetText(), "-5");
    EXPECT_EQ(pressed, "7x.") << "refused characters still reach OnKeyPress";
    S->SetIntegerOption(5, 3);
    Type("3");
    EXPECT_EQ(S->GetText(), "-53");
}

// Keys bring the characters of the user's keyboard layout or input method:
// a digit of any script goes in as the digit it shows, a minus or a dash
// meant as one toggles the sign, anything else goes nowhere (a character
// beyond the 16-bit plane comes as one key of two halves).
TEST_F(SpinEdit, DigitsAndMinusSignsOfOtherScriptsAreTypedAsTheDigitsTheyShow)
{
    const struct {
        const char* Typed;   // UTF-8, one key per character
        const char* Shown;
    } cases[] = {
        {"\u06F1\u06F2", "12"},             // Persian
        {"\uFF12\uFF15\uFF15", "255"},      // full-width
        {"\uFF0D\u0665", "-5"},             // full-width minus, Arabic-Indic five
        {"\u2013" "7", "-7"},                // an en dash for a minus
        {"\u2212\u0969", "-3"},             // the minus sign, Devanagari three
        {"\U0001E953\U00011067", "31"},     // Adlam three, Brahmi one
        {"\u0F22\u17E4", "24"},             // Tibetan two, Khmer four
        {"abc\u066C.", ""},                  // no digits: nothing goes in
    };
    for (const auto& c : cases) {
        Put("", 1);
        const QString typed = QString::fromUtf8(c.Typed);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // QString holds UTF-16, so a character beyond the 16-bit plane takes two units that
            // must travel in one key event. The Adlam and Brahmi row has four units and sends two
            // keys; adding n - 1 skips the low half.
            const qsizetype n = typed.at(i).isHighSurrogate() ? 2 : 1;
            // The key code is unknown on purpose: the edit has only the event's text to go by.
            QTest::sendKeyEvent(QTest::Click, S, Qt::Key_unknown, typed.mid(i, n), Qt::NoModifier);
            i += n - 1;
        }
        EXPECT_EQ(S->GetText(), c.Shown) << c.Typed;
    }
    // Pasted the same way.
    Put("", 1);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u2013\u06F4\u06F2"));
    S->PasteFromClipboard();
    EXPECT_EQ(S->GetText(), "-42");
}

// SelStart counts from 1 and is used for both the caret and the start of the selection. A
// SelLength of 0 makes it a plain insertion.
struct TPasteCase {
    const char* Name;
    const char* Text;
    Integer SelStart;
    Integer SelLength;
    const char* Clipboard;
    const char* Expected;
};

class PasteCases : public SpinEdit, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(PasteCases, InsertOnlyASignedRunOfDigits)
{
    const TPasteCase& c = GetParam();
    S->SetText(c.Text);
    S->SetIntegerOption(5, c.SelStart);
    S->SetIntegerOption(1, c.SelStart);
    S->SetIntegerOption(2, c.SelLength);
    QGuiApplication::clipboard()->setText(c.Clipboard);
    S->PasteFromClipboard();
    EXPECT_EQ(S->GetText(), c.Expected);
}

// A paste is taken whole or not at all: "5a" does not leave its 5 behind. In DigitsInside,
// position 2 of "12" lies between the digits, giving 13452. ReplaceSignedText is accepted because
// the selection covers the old minus, so just one remains.
INSTANTIATE_TEST_SUITE_P(Table, PasteCases,
                         ::testing::Values(TPasteCase{"SignedIntoEmpty", "", 1, 0, "-7", "-7"},
                                           TPasteCase{"SecondMinusRefused", "-3", 3, 0, "-7", "-3"},
                                           TPasteCase{"DigitThenLetterRefused", "1", 2, 0, "5a", "1"},
                                           TPasteCase{"DigitsInside", "12", 2, 0, "345", "13452"},
                                           TPasteCase{"MinusInsideRefused", "12", 2, 0, "-5", "12"},
                                           TPasteCase{"DigitsBeforeMinusRefused", "-5", 1, 0, "3", "-5"},
                                           TPasteCase{"ReplaceSignedText", "-3", 1, 2, "-7", "-7"}),
                         TRowName());

// Starts from "12 V", where the digits take positions 1 and 2. Caret 3 is thus the last place that
// belongs to the number, and 4 and 5 lie within or after the suffix.
class Suffixed : public SpinEdit {
protected:
    void SetUp() override
    {
        // Has to run first: it creates S, and gtest calls only the overriding SetUp.
        SpinEdit::SetUp();
        S->SetSuffix(" V");
        S->SetText("12 V");
    }
};

TEST_F(Suffixed, TypingAfterSuffixIsIgnored)
{
    S->SetIntegerOption(5, 5);
    Type("3");
    EXPECT_EQ(S->GetText(), "12 V");
    S->SetIntegerOption(5, 3);
    Type("3");
    EXPECT_EQ(S->GetText(), "123 V");
    EXPECT_EQ(S->GetAsInteger(), 123);
}

TEST_F(Suffixed, DeletingStopsBeforeSuffix)
{
    // The selection includes the suffix, but only the digits go. The empty number that remains
    // reads as 0.
    S->SelectAll();
    QTest::keyClick(S, Qt::Key_Backspace);
    EXPECT_EQ(S->GetText(), " V");
    EXPECT_EQ(S->GetAsInteger(), 0);

    S->SetText("12 V");
    // Each key is tried on both sides of the border. Backspace at caret 3 takes the 2, but at 4 it
    // would take the space of the suffix; Delete already meets that space at 3.
    struct {
        Integer Caret;
        Qt::Key Key;
        const char* Expected;
    } const cases[] = {
        {3, Qt::Key_Backspace, "1 V"}, {4, Qt::Key_Backspace, "12 V"}, {5, Qt::Key_Backspace, "12 V"},
        {2, Qt::Key_Delete, "1 V"},    {3, Qt::Key_Delete, "12 V"},    {4, Qt::Key_Delete, "12 V"},
    };
    for (const auto& c : cases) {
        S->SetText("12 V");
        S->SetIntegerOption(5, c.Caret);
        QTest::keyClick(S, c.Key);
        EXPECT_EQ(S->GetText(), c.Expected) << "caret " << c.Caret << " key " << c.Key;
    }
}

TEST_F(Suffixed, ClipboardOnlyBeforeSuffix)
{
    QGuiApplication::clipboard()->setText("5");
    S->SetIntegerOption(5, 4);
    // Selects two characters from position 2, the digit 2 and the space after it. Because the
    // selection reaches into the suffix, neither the cut nor the paste may change the text.
    S->SetIntegerOption(1, 2);
    S->SetIntegerOption(2, 2);
    S->CutToClipboard();
    S->PasteFromClipboard();
    EXPECT_EQ(S->GetText(), "12 V");
    S->SetIntegerOption(2, 0);
    S->SetIntegerOption(5, 3);
    // Still inserts the 5 put on the clipboard at the start, so the refused cut did not overwrite
    // it either.
    S->PasteFromClipboard();
    EXPECT_EQ(S->GetText(), "125 V");
}

TEST_F(Suffixed, StepWritesSuffixAndValueIgnoresIt)
{
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(S->GetText(), "13 V");
    EXPECT_EQ(S->Value(), 13);
    // The new suffix takes the place of the old one in the text already shown, and the number
    // stays.
    S->SetSuffix(" ms");
    EXPECT_EQ(S->GetText(), "13 ms");
}

TEST_F(SpinEdit, LeavingWithOnlyMinusEmptiesThenClamps)
{
    Put("", 1);
    Type("-");
    EXPECT_EQ(S->GetText(), "-");
    // Reading a lone minus through GetAsInteger gives 0 and raises OnValidationError, which is the
    // single error counted below.
    EXPECT_EQ(S->GetAsInteger(), 0);
    EXPECT_EQ(Errors, 1);
    LeaveEdit();
    EXPECT_EQ(S->GetText(), "0");
    EXPECT_EQ(Told(), std::vector<AnsiString>{RefusedNumberText("-")});
}

TEST_F(SpinEdit, AsIntegerSaturatesAndReportsBadText)
{
    // There are two limits. 99999999999 exceeds 32 bits but not 64, so it is cut to 2147483647
    // without an error. The 23-digit text exceeds 64 bits and is handled like "12a": value 0 and
    // one error.
    struct {
        const char* Text;
        Integer Value;
        int Errors;
    } const cases[] = {
        {"", 0, 0},
        {"42", 42, 0},
        {"-42", -42, 0},
        {"  7", 7, 0},
        {"99999999999", 2147483647, 0},
        {"-99999999999", -2147483647 - 1, 0},
        {"12a", 0, 1},
        {"99999999999999999999999", 0, 1},
    };
    for (const auto& c : cases) {
        Errors = 0;
        S->SetText(c.Text);
        EXPECT_EQ(S->GetAsInteger(), c.Value) << c.Text;
        EXPECT_EQ(Errors, c.Errors) << c.Text;
    }
}

TEST_F(SpinEdit, RangeStaysOrdered)
{
    // A maximum below the minimum pulls the minimum along, so 0 to 100 becomes -5 to -5. Raising
    // the minimum to 10 then pulls the maximum up the same way.
    S->SetMaxValue(-5);
    EXPECT_EQ(S->MinValue(), -5);
    EXPECT_EQ(S->MaxValue(), -5);
    S->SetMinValue(10);
    EXPECT_EQ(S->MaxValue(), 10);
    EXPECT_EQ(S->GetText(), "0") << "changing the range leaves the text";
}

TEST_F(SpinEdit, FormOrderMinMaxValueShowsValue)
{
    S->SetMinValue(1);
    S->SetMaxValue(12);
    // The text is still "0", below the new minimum. Comparing the new value with an already
    // clamped old one would find 1 equal to 1 and leave "0" on show.
    S->SetValue(1);
    EXPECT_EQ(S->GetText(), "1");
}

TEST_F(SpinEdit, ValueIsClampedWhenWritten)
{
    S->SetValue(500);
    EXPECT_EQ(S->GetText(), "100");
    S->SetValue(-3);
    EXPECT_EQ(S->GetText(), "0");
}

// A dialog used again: the value written before showing it must appear even
// when the user had stepped the number and the same value was written last time.
TEST_F(SpinEdit, WrittenValueReplacesSteppedNumber)
{
    S->SetValue(5);
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(S->Value(), 6);
    // The first SetValue and the key step have changed the text too, so counting starts over here.
    Changes = 0;
    S->SetValue(5);
    EXPECT_EQ(S->GetText(), "5");
    EXPECT_EQ(Changes, 1);
    S->SetValue(5);
    EXPECT_EQ(Changes, 1) << "no OnChange without a change";
}

TEST_F(SpinEdit, StepsStopAtRangeEnds)
{
    S->SetValue(99);
    QTest::keyClick(S, Qt::Key_Up);
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(S->GetText(), "100");
    S->SetValue(3);
    // A page step is 10: 3 - 10 = -7 is held at 0, and the next page up gives 10.
    QTest::keyClick(S, Qt::Key_PageDown);
    EXPECT_EQ(S->GetText(), "0");
    QTest::keyClick(S, Qt::Key_PageUp);
    EXPECT_EQ(S->GetText(), "10");
    QTest::keyClick(S, Qt::Key_Down);
    EXPECT_EQ(S->GetText(), "9");
}

TEST_F(SpinEdit, TypedNumberIsClampedOnFocusLoss)
{
    S->SelectAll();
    Type("500");
    // While typing, Value() returns the number as it stands, even above the maximum of 100. The
    // range is applied when the focus leaves.
    EXPECT_EQ(S->Value(), 500);
    LeaveEdit();
    EXPECT_EQ(S->Value(), 100);
    EXPECT_EQ(S->GetText(), "100");
}

TEST_F(SpinEdit, ButtonsFireTheirEventsKeysDoNot)
{
    int ups = 0, downs = 0;
    S->OnSpinBtnUpClick = [&](TPersistent*) { ++ups; };
    S->OnSpinBtnDownClick = [&](TPersistent*) { ++downs; };
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(ups, 0);
    TUCLSpinButton& b = S->SpinButton();
    // The two points sit near opposite corners, upper left for up and lower right for down. The
    // value is already 1 from the key, so the clicks take it to 2 and back to 1.
    Press(&b, {2, 2});
    Release(&b, {2, 2});
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(S->Value(), 2);
    Press(&b, {b.width() - 2, b.height() - 2});
    Release(&b, {b.width() - 2, b.height() - 2});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(S->Value(), 1);
}

TEST_F(SpinEdit, WheelSteps)
{
    // An angle delta of 120 is one notch of a usual wheel, and each notch is one step.
    QWheelEvent up(QPointF(5, 5), S->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(S, &up);
    QApplication::sendEvent(S, &up);
    EXPECT_EQ(S->Value(), 2);
}

TEST_F(SpinEdit, ReadOnlyStopsStepsEditorDisabledOnlyTyping)
{
    // Boolean option 1 makes the edit read-only, which blocks steps as well. EditorEnabled set to
    // false blocks typing but lets the arrow key change the value.
    S->SetBooleanOption(1, true);
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(S->Value(), 0);
    S->SetBooleanOption(1, false);
    S->EditorEnabled = false;
    S->SelectAll();
    Type("7");
    EXPECT_EQ(S->GetText(), "0");
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(S->Value(), 1);
}

TEST_F(SpinEdit, NonNumberStepsFromZero)
{
    // SetText does not filter as typing does, so a letter can get in this way. The step reads it
    // as 0 with one error and then writes 1.
    S->SetText("x");
    QTest::keyClick(S, Qt::Key_Up);
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(S->GetText(), "1");
}

TEST_F(SpinEdit, SpinButtonSitsRightOfTextArea)
{
    const TRect area = S->TextAreaRect();
    const QRect b = S->SpinButton().geometry();
    // One pixel stays free between the text area and the button. The button is a square of the
    // area's height until a width is set; after that the area ends at the client's right edge less
    // this pixel and the 12.
    EXPECT_EQ(b.left(), area.Right + 1);
    EXPECT_EQ(b.top(), area.Top);
    EXPECT_EQ(b.width(), area.Height());
    EXPECT_EQ(b.height(), area.Height());
    S->SetSpinBtnWidth(0, 12);
    EXPECT_EQ(S->SpinButton().width(), 12);
    EXPECT_EQ(S->TextAreaRect().Right, S->ClientRectangle().Right - 1 - 12);
}

} // namespace

// A text that shows no number (a minus alone, a number beyond 64 bits) is
// told once, in the sheets' words, when the spin is left or Return is pressed
// in it; the spin keeps its value, reads it, and shows it again. Return then
// stays with the spin (the window's default button does not take the text);
// with a number it goes on to the window.
TEST_F(SpinEdit, ATextThatIsNoNumberIsToldOnceAndKeepsTheValue)
{
    const struct {
        const char* Name;
        std::function<void(TUCLSpinEdit&)> Enter;   // the text given
        AnsiString Shown;
    } texts[] = {
        {"a minus typed", [](TUCLSpinEdit& s) { QTest::keyClicks(&s, "-"); }, "-"},
        {"a minus sign of another script typed",
         [](TUCLSpinEdit& s) {
             // The key code is 0 and only the text carries the sign, U+2212, which must show up as
             // a plain "-".
             QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x2212)));
             QApplication::sendEvent(&s, &press);
         },
         "-"},
        {"beyond 64 bits", [](TUCLSpinEdit& s) { s.SetText("99999999999999999999"); }, "99999999999999999999"},
    };
    for (const bool byReturn : {false, true})
        for (const auto& t : texts) {
            const std::string what = std::string(t.Name) + (byReturn ? ", Return" : ", left");
            S->setFocus(Qt::OtherFocusReason);
            S->SetValue(50);
            // Needed for the minus rows: without a selection the minus would toggle the sign and
            // give "-50", which is a number.
            S->SelectAll();
            t.Enter(*S);
            ASSERT_EQ(QStringToAnsi(S->GetText()), t.Shown) << what;
            EXPECT_EQ(S->Value(), 50) << what;
            // Person keeps its requests through all six rounds, so each round checks for one more
            // than before, not for a total.
            const std::size_t before = Told().size();
            if (byReturn) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                QApplication::sendEvent(S, &press);
                // A key event that stays accepted goes no further. One that is ignored is passed
                // on to the parent, where a default button could act on it.
                EXPECT_TRUE(press.isAccepted()) << what << ": the window's default button took it";
            } else {
                LeaveEdit();
            }
            ASSERT_EQ(Told().size(), before + 1) << what;
            EXPECT_EQ(Told().back(), RefusedNumberText(t.Shown)) << what;
            EXPECT_EQ(S->GetText(), "50") << what;
            EXPECT_EQ(S->Value(), 50) << what;
            // Shown again, nothing more to tell.
            S->setFocus(Qt::OtherFocusReason);
            LeaveEdit();
            EXPECT_EQ(Told().size(), before + 1) << what;
        }
    S->setFocus(Qt::OtherFocusReason);
    S->SelectAll();
    Type("7");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(S, &press);
    EXPECT_FALSE(press.isAccepted()) << "a number's Return is the window's";
    EXPECT_EQ(S->Value(), 7);
    // Neither Value() nor leaving raises OnValidationError for such texts, in contrast to
    // GetAsInteger.
    EXPECT_EQ(Errors, 0);
}

// Another window made active keeps the text as typed, untold, for the
// user's return; leaving the spin then tells it.
TEST_F(SpinEdit, AnotherWindowKeepsATextThatIsNoNumber)
{
    S->SetValue(50);
    S->SelectAll();
    Type("-");
    // Sent by hand, so Qt itself still has S as the focus widget, and LeaveEdit can then make a
    // real change of focus with another reason.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(S, &away);
    EXPECT_EQ(S->GetText(), "-");
    EXPECT_TRUE(Told().empty());
    S->setFocus(Qt::OtherFocusReason);
    LeaveEdit();
    EXPECT_EQ(Told(), std::vector<AnsiString>{RefusedNumberText("-")});
    EXPECT_EQ(S->GetText(), "50");
}

// A text that shows no number (a minus alone) changes nothing: the spin
// keeps its value, reads it, and shows it again once it is left.
TEST_F(SpinEdit, AMinusAloneKeepsTheValue)
{
    S->SetValue(50);
    S->SelectAll();
    Type("-");
    EXPECT_EQ(S->GetText(), "-");
    // The kept value, not a reading of the text: GetAsInteger would give 0 for the same "-" and
    // count an error.
    EXPECT_EQ(S->Value(), 50);
    LeaveEdit();
    EXPECT_EQ(S->GetText(), "50");
    EXPECT_EQ(S->Value(), 50);
    EXPECT_EQ(Errors, 0);
}
