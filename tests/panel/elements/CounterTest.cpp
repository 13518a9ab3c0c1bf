// The counter element: wrapping at both ends, the cells it shows, the width
// that follows the digits, the hotkeys, the "Count" state in a real state
// file, the record with its version gate, and the settings sheet (a preset
// that is no number changes nothing).
#include "panel/elements/FP_Counter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/Dialogs.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"
#include "support/StreamBytes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a TCounter directly, with no circuit board around it: readings go in through the setters,
// count calls, hotkeys, a state file, a binary record or the settings sheet, and are read back
// with GetCZaehlerstand. Three values interact in these tests: the digit count sets the highest
// reading, the reading wraps against it, and the preset held by the Wheel is where the reading
// starts after a reset, a record load or a state load without a stored count. Edit opens the sheet
// and operates it through a form hook, so the sheet test needs no user.
class Counter : public ::testing::Test {
protected:
    // The first test leaves LanguageIndex at 2; a reset on both sides of a test is there so that
    // such a setting does not reach the next one.
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
};

TEST_F(Counter, ReadingsWrapAtBothEnds)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TCounter counter;
        // The text is in single-byte characters: \xE4 is the a-umlaut, and the escape ends there
        // because h is no hex digit.
        EXPECT_EQ(counter.Hint(), ByLanguage<AnsiString>("Z\xE4hler", "Counter", "Compteur"));
    }
    TCounter counter;
    EXPECT_EQ(counter.GetCStellen(), 4);
    EXPECT_EQ(counter.height(), 32);
    struct TCase {
        Integer Digits, From;
        Integer Step;   // +1 count up, -1 count down, else set to Step
        Integer Reading;
    };
    // A reading out of range is not taken modulo: with 4 digits 123456 gives 0, not 3456, and -7
    // gives 9999, not 9993. Above the highest reading it goes to 0, below 0 to the highest. Steps
    // of +1 and -1 are taken as counts, so this table cannot express writing the readings 1 or -1.
    for (const TCase& c : {TCase{4, 9999, +1, 0}, {4, 0, -1, 9999}, {4, 7, +1, 8}, {4, 0, 123456, 0},
                           {5, 0, 123456, 0}, {1, 9, +1, 0}, {8, 99999999, +1, 0}, {8, 0, -1, 99999999},
                           {4, 5, -7, 9999}}) {
        SCOPED_TRACE(testing::Message() << c.Digits << " " << c.From << " " << c.Step);
        // Digits go first, as the reading is wrapped against the digits in force. After the
        // 1-digit case, writing 99999999 before widening to 8 digits would store 0, and the count
        // up would end at 1 instead of 0.
        counter.SetCStellen(c.Digits);
        counter.SetCZaehlerstand(c.From);
        if (c.Step == 1)
            counter.CountUp();
        else if (c.Step == -1)
            counter.CountDown();
        else
            counter.SetCZaehlerstand(c.Step);
        EXPECT_EQ(counter.GetCZaehlerstand(), c.Reading);
    }
    // Digit counts outside 1 to 8 have no highest reading and give 0, while the setter moves them
    // to the nearer end: 12 becomes 8, -3 becomes 1.
    EXPECT_EQ(TCounter::MaxReading(0), 0);
    EXPECT_EQ(TCounter::MaxReading(9), 0);
    counter.SetCStellen(12);
    EXPECT_EQ(counter.GetCStellen(), 8);
    counter.SetCStellen(-3);
    EXPECT_EQ(counter.GetCStellen(), 1);
}

TEST_F(Counter, CellsShowTheReadingRightAlignedAndTheWidthFollowsTheDigits)
{
    TCounter counter;
    counter.SetCZaehlerstand(7);
    EXPECT_EQ(counter.Wheel->CellText(), "0007");
    EXPECT_EQ(counter.Wheel->ShownText, "0007");
    // Fewer digits through the property: the reading stays, the cells show
    // its last digits, and the next count wraps.
    counter.SetCZaehlerstand(1234);
    counter.SetCStellen(2);
    EXPECT_EQ(counter.GetCZaehlerstand(), 1234);
    EXPECT_EQ(counter.Wheel->CellText(), "34");
    // 1234 is already above the 2-digit limit of 99, so counting to 1235 wraps to 0; it does not
    // go from the shown 34 to 35.
    counter.CountUp();
    EXPECT_EQ(counter.GetCZaehlerstand(), 0);

    const Integer frame = counter.FrameWidth();
    EXPECT_EQ(frame, 2);
    for (Integer digits : {1, 4, 8}) {
        counter.SetCStellen(digits);
        const Integer five = QFontMetrics(counter.Wheel->DigitFont()).horizontalAdvance('5');
        // A cell is a 5 of the digit font plus 2 pixels. With a 5 that is 10 wide, 4 digits and a
        // frame of 2 give 12 * 4 + 4 - 1 = 51.
        EXPECT_EQ(counter.width(), (five + 2) * digits + 2 * frame - 1);
        // The index one past the last cell is valid for CellLeft and gives the right edge, which
        // the painting test relies on for its last cell.
        EXPECT_EQ(counter.Wheel->CellLeft(digits), counter.Wheel->width());
    }
    // Taller: wider digits; the user sets the height, the width follows.
    const Integer narrow = counter.width();
    counter.SetBounds(0, 0, 10, 64);
    // Qt holds back the resize event of a hidden widget until it is shown, so the size is read
    // after show().
    counter.show();
    EXPECT_GT(counter.width(), narrow);
    EXPECT_EQ(counter.height(), 64);
}

TEST_F(Counter, TheDigitsArePaintedInTheirCells)
{
    TCounter counter;
    counter.SetCStellen(2);
    counter.SetBounds(0, 0, 10, 60);
    // The same digit in both cells, and a thin one, so both can be held to one low pixel count.
    counter.SetCZaehlerstand(11);
    QImage shown;
    counter.PaintToBitmap(shown);
    // White digit strokes in each cell on black.
    const Integer f = counter.FrameWidth();
    for (Integer cell = 0; cell < 2; ++cell) {
        Integer white = 0;
        // CellLeft counts from the wheel's own left edge, the picture from the counter's; the
        // frame width is added on both axes to get from one to the other.
        for (Integer x = counter.Wheel->CellLeft(cell); x < counter.Wheel->CellLeft(cell + 1); ++x)
            for (Integer y = 0; y < counter.Wheel->height(); ++y)
                white += shown.pixelColor(f + x, f + y).lightness() > 200;
        EXPECT_GT(white, 30) << cell;
    }
}

TEST_F(Counter, HotkeysActOnTheReading)
{
    TCounter counter;
    // An assertion that ends the test, because the loop below indexes the list.
    ASSERT_EQ(counter.Hotkeys.size(), 10u);
    EXPECT_EQ(counter.ExtraList, (std::vector<AnsiString>{" ---", "= NUL", "= RST", "= INC", "= DEC"}));
    counter.Wheel->Preset = 42;
    const Integer actions[] = {TCounter::Decrement, TCounter::ToPreset, TCounter::Increment, TCounter::ToZero};
    for (Integer i = 0; i < 4; ++i) {
        counter.Hotkeys[i]->Key = 'A' + i;
        counter.Hotkeys[i]->ActionIndex = actions[i];
    }
    struct TCase {
        Word Key;
        Integer Reading;
    };
    // The readings build on each other, starting from 0: A counts down and wraps to 9999, B loads
    // the preset 42, C counts to 43, D clears. E is bound to no slot and leaves the 0.
    for (const TCase& c : {TCase{'A', 9999}, {'B', 42}, {'C', 43}, {'D', 0}, {'E', 0}}) {
        counter.HotkeyDown(c.Key, 0);
        counter.HotkeyUp(c.Key, 0);
        EXPECT_EQ(counter.GetCZaehlerstand(), c.Reading) << char(c.Key);
    }
    counter.SetCZaehlerstand(5);
    counter.ResetToDefault();
    EXPECT_EQ(counter.GetCZaehlerstand(), 42);
}

TEST_F(Counter, TheCountIsKeptInTheStateFile)
{
    QTemporaryDir folder;
    TIniFile file(QStringToAnsi(folder.filePath("_Default.set")));
    TCounter counter;
    counter.SetElementName("CO1");
    counter.Wheel->Preset = 12;
    // With true as the last argument the result tells whether a count is stored: false here, true
    // for the copy after SaveState. With false the call returns true even when the key is absent.
    EXPECT_FALSE(counter.LoadState(file, "MainModul", true));
    // Without the key: the preset.
    counter.SetCZaehlerstand(77);
    EXPECT_TRUE(counter.LoadState(file, "MainModul", false));
    EXPECT_EQ(counter.GetCZaehlerstand(), 12);
    counter.SetCZaehlerstand(345);
    counter.SaveState(file, "MainModul");
    // The section is the module name, a dot and the element name, so the copy below needs the same
    // name CO1 to find its count.
    EXPECT_EQ(file.ReadString("MainModul.CO1", "Count", ""), "345");
    // A second file object on the same path: the count has to come from what was written to disk,
    // not from the first object.
    TIniFile again(QStringToAnsi(folder.filePath("_Default.set")));
    TCounter copy;
    copy.SetElementName("CO1");
    EXPECT_TRUE(copy.LoadState(again, "MainModul", true));
    EXPECT_TRUE(copy.LoadState(again, "MainModul", false));
    EXPECT_EQ(copy.GetCZaehlerstand(), 345);
    // A stored count beyond the digits wraps as any write does.
    again.WriteInteger("MainModul.CO1", "Count", 123456);
    copy.LoadState(again, "MainModul", false);
    EXPECT_EQ(copy.GetCZaehlerstand(), 0);
}

TEST_F(Counter, TheRecordStartsAtThePresetAndOlderFilesHaveWhiteDigits)
{
    TCounter counter;
    counter.SetCStellen(6);
    counter.Wheel->Preset = 500;
    counter.Wheel->DigitColor = 0x00FFFF;
    counter.SetBounds(0, 0, 10, 40);
    // The reading differs from the preset, so the 500 found in the copy shows that loading starts
    // at the preset and does not bring back the 9.
    counter.SetCZaehlerstand(9);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        counter.WriteData(stream, writer);
        // The writer collects its output in a buffer; it must be flushed before the stream is
        // rewound and read.
        writer.FlushBuffer();
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TCounter copy;
    {
        TReader reader(stream);
        copy.ReadData(stream, reader, 46);
    }
    EXPECT_EQ(copy.GetCStellen(), 6);
    EXPECT_EQ(copy.Wheel->Preset, 500);
    EXPECT_EQ(copy.GetCZaehlerstand(), 500);
    EXPECT_EQ(copy.height(), 40);
    EXPECT_EQ(copy.width(), counter.width());
    EXPECT_EQ(copy.Wheel->DigitColor, 0x00FFFFu);

    // Version 39: the base record ends after the run-time flag, the counter
    // has no digit colour: white.
    TStreamBytes old;
    old.Int(3).Bool(false).Int(-10000).Raw({60, 0, 40, 0}).Str("").Bool(false);
    old.Raw({3, 0, 0xF4, 0x01, 0, 0, 30, 0, 60, 0});
    TCounter older;
    // Set to something other than white first, so that the white found below must come from
    // ReadData.
    older.Wheel->DigitColor = 0x123456;
    TMemoryStream oldStream(old.Bytes);
    TReader reader(oldStream);
    older.ReadData(oldStream, reader, 39);
    EXPECT_EQ(older.GetCStellen(), 3);
    EXPECT_EQ(older.GetCZaehlerstand(), 500);
    EXPECT_EQ(older.height(), 30);
    EXPECT_EQ(older.Wheel->DigitColor, 0xFFFFFFu);
    // The old record has to be used up exactly; reading a field it lacks, or leaving one out,
    // would end at another position.
    EXPECT_EQ(oldStream.Position(), oldStream.Size());
}

// The sheet with the digits and preset rows set.
Integer Edit(TCounter& counter, Integer digits, const char* preset, bool ok)
{
    // The hook acts on the sheet while EditProperties runs it, so it must exist before that call.
    // EditProperties returns 1 when the sheet is accepted.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.HelpContext(), 18050);
        Integer hotkeys = 0;
        for (const auto& row : dlg.Props->Rows) {
            // Rows are found by editor type and translated caption together, so the test follows
            // the language in force and does not depend on the order of the rows.
            if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor); spin && row->Caption == Translate("Stellen"))
                spin->Spin->SetValue(digits);
            if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor); edit && row->Caption == Translate("Vorgabe"))
                edit->Edit->setText(preset);
            hotkeys += row->Caption.starts_with("Hotkey ");
        }
        EXPECT_EQ(hotkeys, 10);
        QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
    }});
    return counter.EditProperties();
}

TEST_F(Counter, TheSheetAppliesDigitsAndPresetAndRefusesAPresetThatIsNoNumber)
{
    TCounter counter;
    counter.SetCStellen(1);
    EXPECT_EQ(Edit(counter, 1, "5", true), 1);
    // In edit mode the reading goes to the preset.
    EXPECT_EQ(counter.GetCZaehlerstand(), 5);
    // Operated: 4 to 2 digits with reading 1234 ends at 99.
    counter.userEdit = false;
    counter.SetCStellen(4);
    counter.SetCZaehlerstand(1234);
    EXPECT_EQ(Edit(counter, 2, "5", true), 1);
    EXPECT_EQ(counter.GetCStellen(), 2);
    // The sheet limits the reading to the new highest value, unlike SetCStellen alone, which keeps
    // 1234, and unlike a write, which would wrap to 0.
    EXPECT_EQ(counter.GetCZaehlerstand(), 99);

    // No number: a message, the sheet stays open to correct it; closed so,
    // nothing of the counting changes.
    std::vector<AnsiString> messages;
    TModalHook answer([&](const TModalRequest& request) {
        messages.push_back(request.Text);
        return TModalAnswer::Button(IDOK);
    });
    // The result is 2 although OK was clicked, and the valid 6 digits are dropped along with the
    // bad preset: the sheet applies both or neither.
    EXPECT_EQ(Edit(counter, 6, "12x", true), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("12x"), AnsiString::npos);
    EXPECT_EQ(counter.GetCStellen(), 2);
    EXPECT_EQ(counter.Wheel->Preset, 5);
    EXPECT_EQ(counter.GetCZaehlerstand(), 99);

    Integer value = 0;
    // Read as every whole-number field reads: "1e3" is the thousand it shows.
    for (const char* text : {"", " ", "-", "1.5", "0x10", "99999999999"})
        EXPECT_FALSE(ParsePreset(text, value)) << text;
    for (const auto& [text, expected] : {std::pair{" 12 ", 12}, {"-3", -3}, {"+7", 7}, {"0", 0}, {"1e3", 1000}}) {
        // Ends the test on a refusal, since value would otherwise still hold the number of an
        // earlier text.
        ASSERT_TRUE(ParsePreset(text, value)) << text;
        EXPECT_EQ(value, expected);
    }
}

} // namespace
