/*
 * Tests the property sheet, a dialog whose rows are added by the caller and bound to the caller's
 * variables. Most tests add rows, show the sheet through a hook that runs scripted actions, and
 * then check which variables changed. Value rows write back on OK; rows that open a dialog of
 * their own write as soon as that dialog closes. Rows are freed after every showing, so they are
 * added anew each time. Further tests cover layout, focus, links, and the ready-made sheets for
 * one text row and for a label.
 */
#include "ui/controls/BitmapButton.h"
#include "support/TextLimit.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/DLG_Sync.h"
#include "dialogs/PropEditors.h"
#include "engine/Hotkey.h"

#include "engine/Formats.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLImageList.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

namespace {

using TAction = TFormHook::TAction;

// Holds one sheet per test and resets the language and the engine's globals afterwards, because
// several tests change them.
class PropertySheet : public ::testing::Test {
protected:
    void TearDown() override
    {
        LanguageIndex = 0;
        ResetGlobals();
    }

    // Shows the sheet; the actions act on it and on the sub-dialogs it opens,
    // in the order they are shown.
    Integer Run(std::vector<TAction> actions)
    {
        // The hook must exist for the whole modal run. An action that does not close its form ends
        // in a cancelled result, which tests that only look at the rows make use of.
        TFormHook hook(std::move(actions));
        return Dlg.ShowModal();
    }
    template <class E>
    E& Row(std::size_t index)
    {
        // Rows are numbered in the order they were added, headings included. A wrong index or
        // editor type throws instead of giving a bad reference. The result is valid only until the
        // showing ends, since the rows are freed then.
        return dynamic_cast<E&>(*Dlg.Props->Rows.at(index)->Editor);
    }

    TDefault_Dlg Dlg;
};

// The cast is unchecked, so this may only be given a property sheet, not one of the sub-dialogs.
void PressOk(TModalForm& form)
{
    QTest::mouseClick(static_cast<TDefault_Dlg&>(form).OKBtn, Qt::LeftButton);
}

void PressCancel(TModalForm& form)
{
    QTest::mouseClick(static_cast<TDefault_Dlg&>(form).CancelBtn, Qt::LeftButton);
}

// ---- Binding ------------------------------------------------------------------

struct TBound {
    // The rows write into these members on OK, so the object has to outlive the showing. Each
    // start value differs from what the test enters, which makes a missing or an unwanted write
    // visible.
    AnsiString Text = "alt";
    bool Checked = false;
    Integer Item = 1;
    Integer Spin = 5;
    AnsiString From = "0";
    AnsiString To = "9";
    AnsiString EditCombo = "b";
    std::vector<AnsiString> Lines{"eins", "zwei"};
};

TEST_F(PropertySheet, RowsWriteTheirValuesBackOnOkOnly)
{
    // Cancel comes first and OK second on the same sheet, with fresh variables and newly added
    // rows in each pass. The second pass also shows that the sheet can be used again after a
    // cancelled showing.
    for (bool ok : {false, true}) {
        TBound v;
        auto& p = *Dlg.Props;
        p.AddEdit("Text", v.Text, 0, 100);
        p.AddCheck("Check", v.Checked);
        p.AddCombo("Combo", v.Item, {"a", "b", "c"}, 64);
        p.AddSpin("Spin", v.Spin, 0, 10, 60);
        p.AddRange("Range", v.From, v.To, 0);
        p.AddEditCombo("EditCombo", v.EditCombo, {"a", "b"}, 80);
        p.AddMemo("Memo", v.Lines, 100, 40);
        const Integer result = Run({[&](TModalForm& form) {
            // The umlaut goes in as a Windows-1252 byte, is shown as Unicode and must come back as
            // the same byte.
            Row<TEditPropEditor>(0).Edit->setText(AnsiToQString("neu \xE4"));
            QTest::mouseClick(Row<TCheckPropEditor>(1).Check, Qt::LeftButton);
            Row<TComboPropEditor>(2).Combo->setCurrentIndex(2);
            Row<TSpinPropEditor>(3).Spin->SetValue(8);
            Row<TRangePropEditor>(4).FromEdit->setText("1");
            Row<TRangePropEditor>(4).ToEdit->setText("7");
            Row<TEditComboPropEditor>(5).Combo->setEditText("frei");
            Row<TMemoPropEditor>(6).Memo->setPlainText("x\ny\nz");
            ok ? PressOk(form) : PressCancel(form);
        }});
        EXPECT_EQ(result, ok ? mrOk : mrCancel);
        EXPECT_EQ(v.Text, ok ? "neu \xE4" : "alt");
        EXPECT_EQ(v.Checked, ok);
        EXPECT_EQ(v.Item, ok ? 2 : 1);
        EXPECT_EQ(v.Spin, ok ? 8 : 5);
        EXPECT_EQ(v.From, ok ? "1" : "0");
        EXPECT_EQ(v.To, ok ? "7" : "9");
        EXPECT_EQ(v.EditCombo, ok ? "frei" : "b");
        EXPECT_EQ(v.Lines, ok ? (std::vector<AnsiString>{"x", "y", "z"}) : (std::vector<AnsiString>{"eins", "zwei"}));
        EXPECT_TRUE(Dlg.Props->Rows.empty()) << "rows are freed after every showing";
        // NextTop is where the next row would be placed. It has to return to 0 with the rows, or
        // the next set would start below an empty gap.
        EXPECT_EQ(Dlg.Props->NextTop, 0);
    }
}

TEST_F(PropertySheet, RowsShowTheBoundValues)
{
    TBound v;
    v.Checked = true;
    auto& p = *Dlg.Props;
    // The third argument is the text limit, here 3, just enough for the bound "alt".
    p.AddEdit("Text", v.Text, 3, 100);
    p.AddCheck("Check", v.Checked);
    p.AddCombo("Combo", v.Item, {"a", "b", "c"}, 64);
    p.AddEditCombo("EditCombo", v.EditCombo, {"a", "b"}, 80);
    // This action closes nothing, so the sheet is cancelled and only the display is tested.
    Run({[&](TModalForm&) {
        EXPECT_EQ(Row<TEditPropEditor>(0).Edit->text(), "alt");
        EXPECT_EQ(TextLimit(*Row<TEditPropEditor>(0).Edit), 3);
        EXPECT_TRUE(Row<TCheckPropEditor>(1).Check->isChecked());
        EXPECT_EQ(Row<TComboPropEditor>(2).Combo->currentText(), "b");
        EXPECT_EQ(Row<TComboPropEditor>(2).Combo->width(), 64);
        EXPECT_EQ(Row<TEditComboPropEditor>(3).Combo->currentText(), "b");
    }});
}

// A value outside a spin row's range shows as the nearest end; OK keeps it
// while the row is left as shown and writes what the user sets.
TEST_F(PropertySheet, SpinAndComboRowsKeepTheirRanges)
{
    // The first two spins are left alone, one value above its range and one below. The third is
    // changed from outside the range, the fourth from inside it.
    Integer spin = 50;
    Integer below = -3;
    Integer changed = 50;
    Integer inside = 5;
    // A combo row treats such a value differently from a spin row: index 7 selects nothing, and OK
    // writes the -1 of the empty selection.
    Integer item = 7;   // no such item
    Dlg.Props->AddSpin("Spin", spin, 0, 10, 60);
    Dlg.Props->AddSpin("Below", below, 1, 10, 60);
    Dlg.Props->AddSpin("Changed", changed, 0, 10, 60);
    Dlg.Props->AddSpin("Inside", inside, 0, 10, 60);
    Dlg.Props->AddCombo("Combo", item, {"a", "b"}, 64);
    Run({[&](TModalForm& form) {
        EXPECT_EQ(Row<TSpinPropEditor>(0).Spin->Value(), 10);
        EXPECT_EQ(Row<TSpinPropEditor>(1).Spin->Value(), 1);
        EXPECT_EQ(Row<TComboPropEditor>(4).Combo->currentIndex(), -1);
        Row<TSpinPropEditor>(2).Spin->SetValue(4);
        Row<TSpinPropEditor>(3).Spin->SetValue(7);
        PressOk(form);
    }});
    EXPECT_EQ(spin, 50);
    EXPECT_EQ(below, -3);
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(inside, 7);
    EXPECT_EQ(item, -1);
}

TEST_F(PropertySheet, DayTimeRowDropsTheDate)
{
    // The whole part of a TDateTime counts days and the fraction is the time of day, so 0.75 means
    // 18 of 24 hours.
    TDateTime time = 2.75;   // a date plus 18:00
    // Noon plus 3 minutes and 4 seconds, as 184 seconds divided by the 86400 of a day.
    TDateTime second = 0.5 + (3 * 60 + 4) / 86400.0;
    Dlg.Props->AddDayTime("Zeit", time);
    Dlg.Props->AddDayTime("Zweite", second);
    Run({[&](TModalForm& form) {
        auto& ed = Row<TDayTimePropEditor>(1);
        EXPECT_EQ(ed.Hours->Value(), 12);
        EXPECT_EQ(ed.Minutes->Value(), 3);
        EXPECT_EQ(ed.Seconds->Value(), 4);
        EXPECT_EQ(ed.Hours->MaxValue(), 23);
        EXPECT_EQ(ed.Seconds->MaxValue(), 59);
        ed.Seconds->SetValue(30);
        PressOk(form);
    }});
    // The first row was not touched, yet OK takes away its two days: 2.75 becomes 0.75.
    EXPECT_DOUBLE_EQ(time, 0.75);
    // Only the seconds were edited, so the result is 12:03:30, or 43410 seconds of the day.
    EXPECT_DOUBLE_EQ(second, (12 * 3600 + 3 * 60 + 30) / 86400.0);
}

TEST_F(PropertySheet, HotkeyRowEditsKeyModifiersAndAction)
{
    THotkey withActions;
    withActions.Key = 'B';
    // ssLeft is a mouse state and no keyboard modifier. It is put in to see whether the row drops
    // it when it writes the modifiers back.
    withActions.Shift = ssCtrl | ssLeft;
    withActions.ActionIndex = 1;
    THotkey bare;
    bare.Key = 0x70;   // F1: not offered by the list
    bare.ActionIndex = 4;
    Dlg.Props->AddHotkey("Taste", withActions, {"Ein", "Aus", "Um"});
    Dlg.Props->AddHotkey("Andere", bare, {});
    Run({[&](TModalForm& form) {
        auto& a = Row<THotkeyPropEditor>(0);
        // With 38 entries the last index is 37, the entry chosen below; it stands for the space
        // key.
        EXPECT_EQ(a.KeyList->count(), 38);
        EXPECT_EQ(a.KeyList->currentText(), " < B >");
        EXPECT_TRUE(a.CtrlBtn->isChecked());
        EXPECT_FALSE(a.AltBtn->isChecked());
        EXPECT_EQ(a.ActionList->currentText(), "Aus");
        a.KeyList->setCurrentIndex(37);
        QTest::mouseClick(a.AltBtn, Qt::LeftButton);
        a.ActionList->setCurrentIndex(2);

        auto& b = Row<THotkeyPropEditor>(1);
        EXPECT_EQ(b.KeyList->currentText(), "Kein");
        // Without action names there is nothing to choose from, so the action list is hidden.
        EXPECT_FALSE(b.ActionList->isVisibleTo(&b));
        PressOk(form);
    }});
    EXPECT_EQ(withActions.Key, ' ');
    // Ctrl was set before and Alt has been added by the click; the modifiers are written from what
    // the buttons show.
    EXPECT_EQ(withActions.Shift, ssCtrl | ssAlt);   // the mouse bit is gone
    EXPECT_EQ(withActions.ActionIndex, 2);
    // A key the list does not offer, left as shown, stays.
    EXPECT_EQ(bare.Key, 0x70);
    // Its action list is hidden: the action stays.
    EXPECT_EQ(bare.ActionIndex, 4);
}

// A list left as shown keeps the hotkey's key and action, also one it does
// not offer (shown as "Kein" or as no action); a pick writes, also a pick of
// the entry shown.
TEST_F(PropertySheet, HotkeyListsLeftAsShownKeepWhatTheyDoNotOffer)
{
    // One row of the table: the stored key and action, whether the user picks the entry already
    // shown, and what the hotkey must hold after OK.
    struct TCase {
        Word Key;
        Integer Action;
        bool PickShownKey;
        Word KeyAfter;
        Integer ActionAfter;
    };
    const TCase cases[] = {
        {0x70, 5, false, 0x70, 5},   // F1, and an action beyond the list
        {0x70, 5, true, 0, 5},       // "Kein" picked where it showed
        {'B', -1, false, 'B', -1},
        {'B', 1, true, 'B', 1},
        {0, 0, false, 0, 0},
    };
    // Sized in full before any row is added, because the rows refer to the elements and a growing
    // vector would move them.
    std::vector<THotkey> hotkeys(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        hotkeys[i].Key = cases[i].Key;
        hotkeys[i].ActionIndex = cases[i].Action;
        Dlg.Props->AddHotkey("Taste " + std::to_string(i), hotkeys[i], {"Ein", "Aus"});
    }
    Run({[&](TModalForm& form) {
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].PickShownKey) {
                QComboBox* list = Row<THotkeyPropEditor>(i).KeyList;
                // Choosing the entry that is already current does not change the index, so
                // setCurrentIndex would send nothing. The signal for a user's pick is therefore
                // emitted by hand.
                emit list->activated(list->currentIndex());
            }
        PressOk(form);
    }});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row with key 0x70 and a pick ends with key 0, because "Kein" was chosen on purpose.
        // Its action 5 stays, since only the key list was used.
        EXPECT_EQ(hotkeys[i].Key, cases[i].KeyAfter) << i;
        EXPECT_EQ(hotkeys[i].ActionIndex, cases[i].ActionAfter) << i;
    }
}

TEST_F(PropertySheet, ColourRowAsksTheColourChooserAndWritesBackOnOk)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    TColor colour = clRed;
    Dlg.Props->AddColor("Farbe", colour);
    // The two clicks below open the chooser twice: the first request is cancelled, the second
    // answered with clLime.
    TModalHook colours({TModalAnswer::Cancel(), TModalAnswer::Colour(clLime)});
    Run({[&](TModalForm& form) {
        auto& ed = Row<TColorPropEditor>(0);
        TProp& row = *Dlg.Props->Rows[0];
        EXPECT_EQ(ed.ColorBtn->Color(), clRed);
        QTest::mouseClick(ed.ColorBtn, Qt::LeftButton);
        EXPECT_TRUE(row.Changed);                    // marked even though cancelled
        EXPECT_EQ(ed.ColorBtn->Color(), clRed);
        QTest::mouseClick(ed.PropPanel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));   // the value area
        EXPECT_EQ(ed.ColorBtn->Color(), clLime);
        // The chosen colour lives in the row's button until the sheet is accepted; the bound
        // variable is still the old one here.
        EXPECT_EQ(colour, clRed);                    // not before OK
        PressOk(form);
    }});
    EXPECT_EQ(colour, clLime);
    // ASSERT is used because the next line reads the first request, which must exist. The chooser
    // was opened with the colour the row showed.
    ASSERT_EQ(colours.Requests().size(), 2u);
    EXPECT_EQ(colours.Requests()[0].Color, clRed);
    SetProgramFolder("");
}

// A press on the colour field that slides off and comes back before the
// release is still a click; a release outside is none.
TEST_F(PropertySheet, ColourFieldClicksWhenTheReleaseIsBackInside)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    for (const bool backInside : {true, false}) {
        SCOPED_TRACE(backInside);
        TColor colour = clRed;
        Dlg.Props->AddColor("Farbe", colour);
        // A new hook for each pass, so the count of requests starts at 0 both times. In the pass
        // with the release outside, its answer is never asked for.
        TModalHook colours({TModalAnswer::Colour(clLime)});
        Run({[&](TModalForm& form) {
            auto* field = Row<TColorPropEditor>(0).ColorBtn;
            // The enter event is sent by hand so that the field is hot before the press. Without
            // that state the test would not begin like a real click.
            QEnterEvent enter(QPointF(10, 8), QPointF(10, 8), field->mapToGlobal(QPointF(10, 8)));
            QApplication::sendEvent(field, &enter);   // the mouse comes over the field
            ASSERT_TRUE(field->IsHot());
            QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
            // The point (60, 8) lies beyond the field, so the press slides off. The next move
            // either returns to (12, 9) or stays outside before the button is released.
            QTest::mouseMove(field, QPoint(60, 8));
            const QPoint release = backInside ? QPoint(12, 9) : QPoint(60, 8);
            QTest::mouseMove(field, release);
            QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, release);
            PressOk(form);
        }});
        EXPECT_EQ(colours.Requests().size(), backInside ? 1u : 0u);
        EXPECT_EQ(colour, backInside ? clLime : clRed);
    }
    SetProgramFolder("");
}

// Enter accepts the sheet wherever the focus is, a colour row's button
// included (the first row's editor has the focus when a sheet opens); Space
// on that button chooses the colour.
TEST_F(PropertySheet, EnterAcceptsTheSheetAlsoAtAColourRow)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    // Key is pressed while the colour button has the focus. Choosers is the number of times the
    // colour chooser must open: 0 for both Enter keys and 1 for Space.
    const struct {
        const char* Name;
        bool ColourFirst;
        int Key;
        Integer Result;
        std::size_t Choosers;
    } cases[] = {
        {"Enter, colour row first", true, Qt::Key_Return, mrOk, 0},
        {"keypad Enter, colour row first", true, Qt::Key_Enter, mrOk, 0},
        {"Enter, colour row tabbed to", false, Qt::Key_Return, mrOk, 0},
        {"Space, colour row first", true, Qt::Key_Space, mrCancel, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TColor colour = clRed;
        AnsiString text = "alt";
        if (c.ColourFirst)
            Dlg.Props->AddColor("Farbe", colour);
        Dlg.Props->AddEdit("Text", text, 0, 80);
        if (!c.ColourFirst)
            Dlg.Props->AddColor("Farbe", colour);
        TModalHook colours({TModalAnswer::Colour(clLime)});
        const Integer result = Run({[&](TModalForm& form) {
            // QApplication::focusWidget needs an active window, so the test waits for it. A failed
            // ASSERT leaves only the action, and the sheet is then cancelled.
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            auto& ed = Row<TColorPropEditor>(c.ColourFirst ? 0 : 1);
            // With the colour row second, the focus starts in the text row. Its text is changed
            // first, then the focus moves on as the Tab key would move it.
            if (!c.ColourFirst) {
                Row<TEditPropEditor>(0).Edit->setText("neu");
                ed.ColorBtn->setFocus(Qt::TabFocusReason);
            }
            ASSERT_EQ(QApplication::focusWidget(), ed.ColorBtn);
            // Space opens the chooser but leaves the sheet open. The action then ends without
            // closing it, which explains the expected mrCancel.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.Key));
        }});
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(colours.Requests().size(), c.Choosers);
        EXPECT_EQ(colour, clRed);   // chosen, then cancelled; or accepted unchanged
        // The text was changed only in the case with the colour row second, and that case ends
        // with OK, so it alone yields "neu".
        EXPECT_EQ(text, c.ColourFirst || c.Result != mrOk ? "alt" : "neu");
    }
    SetProgramFolder("");
}

// A text box's lines as the list takes them: a line break ends a line, so one
// after the last line adds no empty entry; empty lines before it stay.
TEST_F(PropertySheet, TextBoxRowTakesALineBreakAsTheEndOfItsLine)
{
    // The text and the lines it must give. A lone line break is one empty line, while an empty
    // text is no line at all.
    const struct {
        const char* Text;
        std::vector<AnsiString> Lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts with an entry, so that an empty result shows the list was really replaced and not
        // just left empty.
        std::vector<AnsiString> lines{"alt"};
        Dlg.Props->AddMemo("Liste", lines, 100, 40);
        Run({[&](TModalForm& form) {
            Row<TMemoPropEditor>(0).Memo->setPlainText(QString::fromLatin1(c.Text));
            PressOk(form);
        }});
        EXPECT_EQ(lines, c.Lines);
    }
}

TEST_F(PropertySheet, FontRowsEditNameSizeAndStyle)
{
    // The font lists are fed from here, so the test does not depend on the fonts installed on the
    // machine. The replacement is global and has to be undone with ResetFontSource at the end.
    FontSource().Families = [] {
        return std::vector<std::pair<QString, int>>{{"Outline Sans", TrueTypeFontType}, {"Other Outline", TrueTypeFontType}};
    };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    TFont font;
    font.Name = "Outline Sans";
    // A negative height is the character height in pixels. At 96 pixels per inch 12 points are 12
    // * 96 / 72 = 16, and the 24 points chosen below give -32.
    font.Height = -16;   // 12 points
    font.Style = fsBold | fsUnderline;
    Dlg.Props->AddFontName("Schrift", font);
    Dlg.Props->AddFontStyle("Stil", font);
    Run({[&](TModalForm& form) {
        auto& name = Row<TFontNamePropEditor>(0);
        EXPECT_EQ(name.NameCombo->GetSelectedFont(), "Outline Sans");
        EXPECT_EQ(name.SizeCombo->GetFontSize(), 12);
        EXPECT_FALSE(name.NameCombo->Options() & foDisplaySymbol);
        EXPECT_EQ(name.NameCombo->width(), 220);
        EXPECT_EQ(name.SizeCombo->x(), 229);
        // Both boxes of one row are changed: the name goes to font.Name and the size to
        // font.Height on OK.
        name.NameCombo->SelectFont("Other Outline");
        name.SizeCombo->SetFontSize(24);

        auto& style = Row<TFontStylePropEditor>(1);
        EXPECT_TRUE(style.BoldBtn->isChecked());
        EXPECT_TRUE(style.UnderBtn->isChecked());
        EXPECT_FALSE(style.ItalicBtn->isChecked());
        // Bold was on and goes off, strike-out was off and goes on, and underline is not touched.
        // The two rows share one TFont, so each must write only its own part.
        QTest::mouseClick(style.BoldBtn, Qt::LeftButton);
        QTest::mouseClick(style.StrikeBtn, Qt::LeftButton);
        PressOk(form);
    }});
    ResetFontSource();
    EXPECT_EQ(font.Name, "Other Outline");
    EXPECT_EQ(font.Height, -32);
    EXPECT_EQ(font.Style, fsUnderline | fsStrikeOut);
}

// A size typed key by key in digits of other scripts is the size it shows,
// whether OK is clicked (the size box loses the keys first) or Return
// pressed; a size the box cannot take is told once and the font stays.
TEST_F(PropertySheet, ATypedFontSizeIsTheSizeItShowsOnEitherWayOfClosing)
{
    FontSource().Families = [] { return std::vector<std::pair<QString, int>>{{"Outline Sans", TrueTypeFontType}}; };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    // The first four entries use Persian, full-width, Devanagari and Latin digits. The last two
    // cannot be taken as a size and must leave the font alone.
    const struct {
        const char* Typed;   // UTF-8
        int Size;            // 0: refused
    } cases[] = {
        {"\u06F1\u06F2", 12}, {"\uFF12\uFF13", 23}, {"\u0967\u0966", 10}, {"37", 37},
        {"\u06F1\u066C\u06F2\u06F3\u06F4", 0},   // 1234 (the group sign key goes nowhere)
        {"-5", 0},
    };
    // Each text is tried both ways of closing, since the size box loses the focus before the click
    // on OK but still has it when Return is pressed.
    for (const bool byMouse : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(byMouse ? "mouse: " : "Return: ") + c.Typed);
            TFont font;
            font.Name = "Outline Sans";
            font.Height = -16;   // 12 points
            TDefault_Dlg dlg;
            dlg.Props->AddFontName("Schrift", font);
            // Answers the message about a refused size with OK and records it, so the number of
            // messages can be checked.
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            bool stayedOpen = false;
            TFormHook hook({[&](TModalForm& form) {
                TUCLFontSizeComboBox* size = dynamic_cast<TFontNamePropEditor&>(*dlg.Props->Rows.at(0)->Editor).SizeCombo;
                size->setFocus();
                // The typed characters replace the size shown. Without the selection they would be
                // added to the 12 already there.
                size->lineEdit()->selectAll();
                const QString typed = QString::fromUtf8(c.Typed);
                for (const QChar letter : typed)
                    QTest::sendKeyEvent(QTest::Click, size, Qt::Key_unknown, QString(letter), Qt::NoModifier);
                if (byMouse)
                    PressOk(form);
                else
                    QTest::keyClick(size, Qt::Key_Return);
                // Read after the attempt to close: a refused size must keep the sheet open, an
                // accepted one must have closed it.
                stayedOpen = form.isVisible();
            }});
            dlg.ShowModal();
            // An accepted size is expected as the height computed for it, a refused one leaves the
            // stored -16.
            EXPECT_EQ(font.Height, c.Size ? FontHeightForSize(c.Size) : -16);
            EXPECT_EQ(person.Requests().size(), c.Size ? 0u : 1u);
            EXPECT_EQ(stayedOpen, c.Size == 0);
        }
    ResetFontSource();
}

// A Windows family the program maps is no installed family: the row shows
// the family that draws it, and an untouched OK keeps the stored name.
TEST_F(PropertySheet, FontRowOfAMappedFamilyShowsTheFamilyThatDrawsIt)
{
    FontSource().Families = [] {
        return std::vector<std::pair<QString, int>>{{"Liberation Sans", TrueTypeFontType}, {"Other Outline", TrueTypeFontType}};
    };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    // Qt keeps substitutions for the whole application, so this one is removed at the end. The
    // font below spells the name in capitals, which shows that the case does not matter for the
    // mapping.
    QFont::insertSubstitution("Zk Mapped Family", "Liberation Sans");
    for (const bool change : {false, true}) {
        TFont font;
        font.Name = "ZK MAPPED FAMILY";
        font.Height = -11;
        Dlg.Props->AddFontName("Schriftart", font);
        Run({[&](TModalForm& form) {
            auto& name = Row<TFontNamePropEditor>(0);
            EXPECT_EQ(name.NameCombo->GetSelectedFont(), "Liberation Sans");
            if (change)
                name.NameCombo->SelectFont("Other Outline");
            PressOk(form);
        }});
        // The family shown is not the one stored. Writing it back without a change by the user
        // would replace "ZK MAPPED FAMILY" by the substitute.
        EXPECT_EQ(font.Name, change ? "Other Outline" : "ZK MAPPED FAMILY");
    }
    QFont::removeSubstitutions("Zk Mapped Family");
    ResetFontSource();
}

TEST_F(PropertySheet, ImageComboRowTakesThePictureHeight)
{
    // The row is given the address of this list, so it has to live until the showing is over.
    TUCLImageList images;
    images.AddItem(new TUCLImageListItem(20, 12));
    Integer item = 1;
    Dlg.Props->AddImageCombo("Bild", item, {"a", "b"}, 90, &images);
    // The row is as high as the picture, 12, plus 8, so the next row would start at 20.
    EXPECT_EQ(Dlg.Props->NextTop, 12 + 8);
    Run({[&](TModalForm& form) {
        auto& ed = Row<TImageComboPropEditor>(0);
        EXPECT_EQ(ed.Combo->ItemIndex(), 1);
        EXPECT_EQ(ed.Combo->ItemHeight(), 12);
        ed.Combo->SetItemIndex(0);
        PressOk(form);
    }});
    EXPECT_EQ(item, 0);
}

TEST_F(PropertySheet, FileRowsBrowseWithTheirFilterAndWriteBackOnOk)
{
    AnsiString openName = "alt.txt";
    AnsiString saveName = "alt.csv";
    Dlg.Props->AddFile("Quelle", openName, 0, 150, "Text|*.txt", "txt");
    Dlg.Props->AddSaveFile("Ziel", saveName, 100, 150, "CSV|*.csv", "csv");
    // One function answers both dialogs and decides by the kind of request. The name for saving
    // comes without an extension, so the row has to add its default one, giving /daten/neu.csv.
    TModalHook files([](const TModalRequest& r) {
        return TModalAnswer::File(r.File.Kind == TFileDialogKind::Save ? "/daten/neu" : "/daten/messung.txt");
    });
    Run({[&](TModalForm& form) {
        auto& source = Row<TFilePropEditor>(0);
        EXPECT_EQ(source.FileEdit->Filename(), "alt.txt");
        EXPECT_EQ(source.FileEdit->width(), 150);
        EXPECT_EQ(Row<TSaveFilePropEditor>(1).FileEdit->MaxLength(), 100);
        // The button opens the file dialog and returns when it has been answered, so both requests
        // are made before OK is pressed.
        source.FileEdit->ButtonClick();
        Row<TSaveFilePropEditor>(1).FileEdit->ButtonClick();
        EXPECT_EQ(openName, "alt.txt");   // not before OK
        PressOk(form);
    }});
    // The requests are recorded in the order of the clicks: the open dialog first, then the save
    // dialog.
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[0].File.Kind, TFileDialogKind::Open);
    EXPECT_EQ(files.Requests()[0].File.Filter, "Text|*.txt");
    EXPECT_EQ(files.Requests()[1].File.Kind, TFileDialogKind::Save);
    EXPECT_EQ(openName, "/daten/messung.txt");
    EXPECT_EQ(saveName, "/daten/neu.csv");
}

// ---- Sub-dialog rows --------------------------------------------------------------

TEST_F(PropertySheet, FormatRowWritesTheFormatWhenItsDialogCloses)
{
    TFormat format;
    format.Options = {TFormatOption::Float};
    format.Digits = 4;
    TFormatProp* row = Dlg.Props->AddFormat("Anzeige", format);
    TFormat* appliedToAll = nullptr;
    // Setting this handler also makes the check box for all channels visible in the format dialog.
    // It gets the bound format itself, as the address check shows.
    row->OnApplyToAll = [&](TFormat& f) { appliedToAll = &f; };
    const Integer result = Run({
        [&](TModalForm&) {
            EXPECT_EQ(Row<TFormatPropEditor>(0).ValueLabel->text(), "Fliesskomma");
            // The click opens the format dialog modally and returns only after it has closed. The
            // second action of the list runs within this call, so the lines below see its result.
            QTest::mouseClick(Row<TFormatPropEditor>(0).ChangeBtn, Qt::LeftButton);
            EXPECT_TRUE(format.Options.Contains(TFormatOption::Hexadecimal));   // before the sheet's OK
            EXPECT_TRUE(row->Changed);
            EXPECT_EQ(Row<TFormatPropEditor>(0).ValueLabel->text(), "Hexadezimal");
            EXPECT_EQ(appliedToAll, &format);
        },
        [&](TModalForm& form) {
            auto& f = dynamic_cast<TFormatDlg&>(form);
            EXPECT_EQ(f.Caption(), "Anzeige");
            EXPECT_TRUE(f.cb_AllChannels->isVisibleTo(&f));
            f.HexBtn->click();
            f.fStellen->SetValue(6);
            f.cb_AllChannels->setChecked(true);
            QTest::mouseClick(f.Button1, Qt::LeftButton);
        },
    });
    // The first action never closes the sheet, so it is cancelled. The format was written when its
    // own dialog was accepted, and cancelling the sheet does not take that back.
    EXPECT_EQ(result, mrCancel);   // the sheet was cancelled: the format keeps the dialog's values
    EXPECT_EQ(format.Options, (TFormatOptions{TFormatOption::Hexadecimal}));
    EXPECT_EQ(format.Digits, 6);
}

TEST_F(PropertySheet, FormatRowUnchangedByCancelOrAnUnchangedOk)
{
    // A new format is of the Float kind; the last check relies on that default.
    TFormat format;
    TFormatProp* row = Dlg.Props->AddFormat("Anzeige", format);
    Run({[&](TModalForm&) {
             // A click on the value opens the dialog just like the button. The first showing is
             // changed and then cancelled, the second accepted without a change; neither may mark
             // the row as changed.
             QTest::mouseClick(Row<TFormatPropEditor>(0).ValueLabel, Qt::LeftButton);
             QTest::mouseClick(Row<TFormatPropEditor>(0).ValueLabel, Qt::LeftButton);
             EXPECT_FALSE(row->Changed);
         },
         [](TModalForm& form) {
             auto& f = dynamic_cast<TFormatDlg&>(form);
             EXPECT_FALSE(f.cb_AllChannels->isVisibleTo(&f));   // no apply-to-all handler
             f.HexBtn->click();
             QTest::mouseClick(f.Button2, Qt::LeftButton);       // Cancel
         },
         [](TModalForm& form) { QTest::mouseClick(dynamic_cast<TFormatDlg&>(form).Button1, Qt::LeftButton); }});
    EXPECT_EQ(format.Options, (TFormatOptions{TFormatOption::Float}));
}

TEST_F(PropertySheet, SyncAndFrameRowsEditTheirTextsInTheirDialogs)
{
    AnsiString sync = "$0D";
    AnsiString prefix = "\"<\"";
    AnsiString suffix = "13";
    Dlg.Props->AddSync("Sync", sync);
    Dlg.Props->AddFrame("Rahmen", prefix, suffix);
    Run({[&](TModalForm& form) {
             EXPECT_EQ(Row<TSyncPropEditor>(0).ValueLabel->text(), "$0D");
             // A frame row uses the same editor class as a sync row and shows both of its texts
             // joined by two slashes.
             EXPECT_EQ(Row<TSyncPropEditor>(1).ValueLabel->text(), "\"<\" // 13");
             QTest::mouseClick(Row<TSyncPropEditor>(0).ChangeBtn, Qt::LeftButton);
             QTest::mouseClick(Row<TSyncPropEditor>(1).ChangeBtn, Qt::LeftButton);
             EXPECT_EQ(Row<TSyncPropEditor>(0).ValueLabel->text(), "$0A");
             EXPECT_EQ(Row<TSyncPropEditor>(1).ValueLabel->text(), "1 // 2");
             // The sheet is cancelled although both sub-dialogs were accepted. The three texts
             // must still hold the new values, because these rows write when their dialogs close.
             PressCancel(form);
         },
         [](TModalForm& form) {
             auto& d = dynamic_cast<TSync_Dlg&>(form);
             // The sub-dialog takes the name of its row as its caption.
             EXPECT_EQ(d.Caption(), "Sync");
             EXPECT_EQ(d.Definition(), "$0D");
             d.SetDefinition("$0A");
             QTest::mouseClick(d.Button2, Qt::LeftButton);
         },
         [](TModalForm& form) {
             auto& d = dynamic_cast<TFrame_Dlg&>(form);
             EXPECT_EQ(d.Prefix(), "\"<\"");
             EXPECT_EQ(d.Suffix(), "13");
             d.SetPrefix("1");
             d.SetSuffix("2");
             QTest::mouseClick(d.Button2, Qt::LeftButton);
         }});
    EXPECT_EQ(sync, "$0A");
    EXPECT_EQ(prefix, "1");
    EXPECT_EQ(suffix, "2");
}

TEST_F(PropertySheet, DialogRowShowsTheCallersForm)
{
    // The form belongs to the caller and the row only gets its address. It is shown twice here, so
    // it has to stay usable after it was closed.
    TModalForm form;
    Integer result = 0;
    TDialogProp* row = Dlg.Props->AddDialog("Tabelle", result, &form);
    std::vector<std::string> calls;
    row->OnBeforeShow = [&](TDialogProp* sender) {
        EXPECT_EQ(sender, row);
        calls.push_back("before");
    };
    row->OnAfterShow = [&](TDialogProp*) { calls.push_back("after"); };
    Run({[&](TModalForm& sheet) {
             EXPECT_EQ(Row<TDialogPropEditor>(0).ValueLabel->text(), "Bearbeiten");
             QTest::mouseClick(Row<TDialogPropEditor>(0).ValueLabel, Qt::LeftButton);
             // The modal result is written after each showing. Only the accepted one marks the row
             // as changed.
             EXPECT_EQ(result, mrCancel);
             EXPECT_FALSE(row->Changed);
             QTest::mouseClick(Row<TDialogPropEditor>(0).ChangeBtn, Qt::LeftButton);
             EXPECT_EQ(result, mrOk);
             EXPECT_TRUE(row->Changed);
             PressCancel(sheet);
         },
         [](TModalForm& f) { f.reject(); },
         [](TModalForm& f) {
             EXPECT_EQ(f.Caption(), "Tabelle");
             f.done(mrOk);
         }});
    // The two handlers run around every showing, the cancelled one included.
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "before", "after"}));
}

TEST_F(PropertySheet, DialogRowTakesTheCallersOwnClickAction)
{
    Integer result = 0;
    // The row has no form to show. With OnClick set, a click runs that function instead.
    TDialogProp* row = Dlg.Props->AddDialog("Eigene", result, nullptr);
    int clicks = 0;
    row->OnClick = [&] { ++clicks; };
    Run({[&](TModalForm& sheet) {
        QTest::mouseClick(Row<TDialogPropEditor>(0).ValueLabel, Qt::LeftButton);
        QTest::mouseClick(Row<TDialogPropEditor>(0).ChangeBtn, Qt::LeftButton);
        PressOk(sheet);
    }});
    EXPECT_EQ(clicks, 2);
}

// ---- Sections and sizing ----------------------------------------------------------

struct TSections {
    // Targets for the text rows and the check box of the section test; their contents do not
    // matter there.
    AnsiString A, B, C;
    bool D = false;
};

TEST_F(PropertySheet, HeadingsCollapseAndOpenTheirSections)
{
    TSections v;
    // The order gives the indexes used below: 0, 2 and 3 are headings, 1 belongs to the first
    // section, 4 and 5 belong to the last, and the section at 2 has no rows.
    auto& p = *Dlg.Props;
    p.AddCaption("Erste");
    p.AddEdit("A", v.A, 0, 80);
    p.AddCaption("Leer");
    p.AddCaption("Zweite.");
    p.AddEdit("B", v.B, 0, 80);
    p.AddCheck("D", v.D);
    int layoutChanges = 0;
    Run({[&](TModalForm& form) {
        // The present handler is copied into the capture before the new one is assigned, and then
        // called on. The sheet therefore still adapts to the layout while the changes are counted.
        p.OnLayoutChanged = [&, previous = p.OnLayoutChanged](TPropScrollbox* s) {
            ++layoutChanges;
            previous(s);
        };
        auto& first = Row<TCaptionPropEditor>(0);
        auto& empty = Row<TCaptionPropEditor>(2);
        auto& second = Row<TCaptionPropEditor>(3);
        EXPECT_EQ(second.Heading->text(), "Zweite");   // an open heading after the first loses its points
        // The height with all sections open serves as the measure for the collapsed state.
        const Integer full = p.NextTop;

        QTest::mouseClick(first.Heading, Qt::LeftButton);
        EXPECT_TRUE(first.Collapsed);
        EXPECT_EQ(first.Heading->text(), "Erste...");
        EXPECT_TRUE(Row<TEditPropEditor>(1).isHidden());
        // A hidden row gives up its space: the total shrinks by its height, and the next heading
        // moves up to stand directly under the first.
        EXPECT_EQ(p.NextTop, full - Row<TEditPropEditor>(1).height());
        EXPECT_EQ(empty.y(), first.height());
        EXPECT_EQ(layoutChanges, 1);

        QTest::mouseClick(empty.Heading, Qt::LeftButton);   // nothing below it: only its text
        EXPECT_EQ(empty.Heading->text(), "Leer...");
        // The empty section ends at the next heading, so collapsing it must not hide rows of the
        // section that follows.
        EXPECT_FALSE(Row<TEditPropEditor>(4).isHidden());

        QTest::mouseClick(second.Heading, Qt::LeftButton);
        EXPECT_EQ(second.Heading->text(), "Zweite...");
        EXPECT_TRUE(Row<TEditPropEditor>(4).isHidden());
        EXPECT_TRUE(Row<TCheckPropEditor>(5).isHidden());

        QTest::mouseClick(first.Heading, Qt::LeftButton);
        EXPECT_FALSE(first.Collapsed);
        EXPECT_EQ(first.Heading->text(), "Erste");
        EXPECT_FALSE(Row<TEditPropEditor>(1).isHidden());
        // Each section keeps its own state. Opening the first again does not open the last.
        EXPECT_TRUE(Row<TEditPropEditor>(4).isHidden());
        PressOk(form);
    }});
}

TEST_F(PropertySheet, CollapsingTheLastSectionScrollsToTheTop)
{
    // Created in its full size, since each of the 40 rows refers to its own element.
    std::vector<AnsiString> texts(40);
    auto& p = *Dlg.Props;
    // Each section is one heading and 20 rows, so the second heading has index 21.
    for (int section = 0; section < 2; ++section) {
        p.AddCaption("Abschnitt");
        for (int i = 0; i < 20; ++i)
            p.AddEdit("Zeile", texts[section * 20 + i], 0, 80);
    }
    Run({[&](TModalForm& form) {
        QScrollBar* bar = p.verticalScrollBar();
        // There has to be more to scroll than the 60 used below, or the test would prove nothing.
        ASSERT_GT(bar->maximum(), 60);
        auto& first = Row<TCaptionPropEditor>(0);
        auto& last = Row<TCaptionPropEditor>(21);

        bar->setValue(60);
        QTest::mouseClick(first.Heading, Qt::LeftButton);   // an earlier section: the position stays
        // Collapsing shortens the content, and the bar may then not reach 60 any more. In that
        // case its new maximum is the nearest position.
        EXPECT_EQ(bar->value(), std::min(60, bar->maximum()));
        // Opens the first section again, so the last one is collapsed from the same starting
        // state.
        QTest::mouseClick(first.Heading, Qt::LeftButton);

        bar->setValue(60);
        QTest::mouseClick(last.Heading, Qt::LeftButton);
        EXPECT_EQ(bar->value(), 0);
        PressOk(form);
    }});
}

TEST_F(PropertySheet, DialogSizesItselfToTheRows)
{
    // No rows: the width stays, the height is the button panel's.
    const int widthBefore = Dlg.width();
    Run({[&](TModalForm& form) {
        EXPECT_EQ(Dlg.height(), TDefault_Dlg::PanelHeight);
        EXPECT_EQ(Dlg.width(), widthBefore);
        PressOk(form);
    }});

    // Two rows of different width in name and value, to show that the wider one sets the columns
    // for both.
    AnsiString a, b;
    Dlg.Props->AddEdit("Kurz", a, 0, 50);
    Dlg.Props->AddEdit("Eine deutlich l\xE4ngere Beschriftung", b, 0, 300);
    Run({[&](TModalForm& form) {
        auto& shortRow = Row<TEditPropEditor>(0);
        auto& longRow = Row<TEditPropEditor>(1);
        const QFontMetrics fm = longRow.NameLabel->fontMetrics();
        // The name column is as wide as the longest name plus 10, but at least 100. The width is
        // measured with the label's own font, so the test holds for any font.
        const int nameWidth = std::max(fm.horizontalAdvance(longRow.NameLabel->text()) + 10, 100);
        EXPECT_EQ(shortRow.NameWidth(), nameWidth);
        EXPECT_EQ(longRow.NameWidth(), nameWidth);
        EXPECT_EQ(longRow.width(), nameWidth + 4 + 300 + 4);   // the edit's right edge + 4
        EXPECT_EQ(shortRow.width(), longRow.width());
        // Without a scroll bar the dialog is exactly as wide as its rows, and as high as the rows
        // and the button panel together.
        EXPECT_EQ(Dlg.width(), longRow.width());
        EXPECT_EQ(Dlg.height(), Dlg.Props->NextTop + TDefault_Dlg::PanelHeight);
        EXPECT_EQ(longRow.y(), shortRow.height());
        PressOk(form);
    }});
}

TEST_F(PropertySheet, NarrowRowsGetTheMinimumColumns)
{
    bool flag = false;
    Dlg.Props->AddCheck("X", flag);
    Run({[&](TModalForm& form) {
        auto& row = Row<TCheckPropEditor>(0);
        // The name "X" needs far less than 100, so both columns stand at their minimum and the row
        // is 200 wide.
        EXPECT_EQ(row.NameWidth(), 100);   // at least 100 for the names
        EXPECT_EQ(row.width(), 200);       // and at least 100 for the values
        EXPECT_EQ(Dlg.width(), 200);
        PressOk(form);
    }});
}

TEST_F(PropertySheet, TooManyRowsGetAScrollBarAndAWiderDialog)
{
    // The loop below takes the elements by reference, because each row has to be bound to the
    // vector's own string and not to a copy.
    std::vector<AnsiString> texts(60);
    for (auto& t : texts)
        Dlg.Props->AddEdit("Zeile", t, 0, 80);
    Run({[&](TModalForm& form) {
        const int rowWidth = Row<TEditPropEditor>(0).width();
        // The rows need more height than the dialog takes, which is what brings up the scroll bar.
        // The width then grows by the allowance for it, so the bar does not cover the values.
        EXPECT_LT(Dlg.height(), Dlg.Props->NextTop + TDefault_Dlg::PanelHeight);
        EXPECT_EQ(Dlg.width(), rowWidth + TDefault_Dlg::ScrollBarAllowance);
        PressOk(form);
    }});
}

TEST_F(PropertySheet, CaptionLineBreakBecomesABlank)
{
    Dlg.SetCaption("Zwei\rZeilen\rmehr");
    Run({[&](TModalForm& form) {
        // Only the first carriage return is turned into a blank; a second one stays in the
        // caption.
        EXPECT_EQ(Dlg.Caption(), "Zwei Zeilen\rmehr");
        PressOk(form);
    }});
}

TEST_F(PropertySheet, FirstEditorGetsTheFocus)
{
    bool flag = false;
    AnsiString text;
    Dlg.Props->AddCaption("Kopf");
    Dlg.Props->AddEdit("Text", text, 0, 80);
    Dlg.Props->AddCheck("Check", flag);
    Run({[&](TModalForm& form) {
        // The heading in row 0 has nothing to edit and is passed over. The focus is asked from the
        // dialog, not from the application, so the window need not be active.
        EXPECT_EQ(Dlg.focusWidget(), Row<TEditPropEditor>(1).Edit);
        PressOk(form);
    }});
}

// The first row's control has the focus once the sheet is active, the
// library's own combos (font names, picture lists) included.
TEST_F(PropertySheet, FirstRowsComboHasTheFocusOnceTheSheetIsActive)
{
    FontSource().Families = [] { return std::vector<std::pair<QString, int>>{{"Outline Sans", TrueTypeFontType}}; };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    TUCLImageList images;
    images.AddItem(new TUCLImageListItem(20, 12));
    TFont font;
    font.Name = "Outline Sans";
    Integer item = 0;
    AnsiString text;
    bool flag = false;
    // Both steps are kept as functions because the rows do not live long: a row is added just
    // before its showing, and its control can only be looked up while the sheet is open.
    const struct {
        const char* Name;
        std::function<void()> AddFirstRow;
        std::function<QWidget*()> Control;
    } cases[] = {
        {"font name", [&] { Dlg.Props->AddFontName("Schrift", font); },
         [&]() -> QWidget* { return Row<TFontNamePropEditor>(0).NameCombo; }},
        {"picture list", [&] { Dlg.Props->AddImageCombo("Bild", item, {"a"}, 90, &images); },
         [&]() -> QWidget* { return Row<TImageComboPropEditor>(0).Combo; }},
        {"text", [&] { Dlg.Props->AddEdit("Text", text, 0, 80); },
         [&]() -> QWidget* { return Row<TEditPropEditor>(0).Edit; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.AddFirstRow();
        // A second row that can take the focus, so that the first one does not get it merely for
        // want of another.
        Dlg.Props->AddCheck("Check", flag);
        Run({[&](TModalForm& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            // Handles events still waiting after the activation, so that the focus has settled
            // before it is read.
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), c.Control());
            PressOk(form);
        }});
    }
    ResetFontSource();
}

TEST_F(PropertySheet, OptionsSectionOnlyWhileStopped)
{
    AnsiString name = "AND";
    bool adjustable = false;
    const struct {
        bool Running, RunOnly;
        std::size_t Rows;
    } cases[] = {{false, false, 3}, {true, false, 0}, {false, true, 0}};
    // The section has three rows, a heading, the name and the check box, and is left out when
    // either flag is set. No showing takes place here to free the rows, so Clear does it.
    for (const auto& c : cases) {
        SimulationRunning = c.Running;
        RunOnlyMode = c.RunOnly;
        Dlg.Props->AddOptionsSection(name, adjustable);
        EXPECT_EQ(Dlg.Props->Rows.size(), c.Rows);
        Dlg.Props->Clear();
    }
    SimulationRunning = RunOnlyMode = false;
    // Chosen before the section is added, because the rows get their texts at that moment.
    LanguageIndex = 1;
    Dlg.Props->AddOptionsSection(name, adjustable);
    Run({[&](TModalForm& form) {
        EXPECT_EQ(Row<TCaptionPropEditor>(0).Heading->text(), "Options");
        EXPECT_EQ(Row<TEditPropEditor>(1).NameLabel->text(), "Name");
        EXPECT_EQ(Row<TEditPropEditor>(1).Edit->width(), 120);
        EXPECT_EQ(Row<TCheckPropEditor>(2).NameLabel->text(), "Configurable at run-time");
        Row<TEditPropEditor>(1).Edit->setText("UND1");
        QTest::mouseClick(Row<TCheckPropEditor>(2).Check, Qt::LeftButton);
        PressOk(form);
    }});
    EXPECT_EQ(name, "UND1");
    EXPECT_TRUE(adjustable);
}

TEST_F(PropertySheet, ButtonsFollowTheLanguageAndThePinButtonHidesAfterClosing)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        // A sheet of its own for each language, since the texts are set during construction and
        // the fixture's sheet is already built.
        TDefault_Dlg dlg;
        const char* cancel[] = {"&Abbrechen", "&Cancel", "&Annuler"};
        const char* pins[] = {"Anschl\xFCsse...", "Pins connections...", "Raccordements..."};
        EXPECT_EQ(QStringToAnsi(dlg.CancelBtn->text()), cancel[language]);
        EXPECT_EQ(QStringToAnsi(dlg.PinBtn->toolTip()), pins[language]);
    }
    std::vector<AnsiString> shown;
    // Replaces the function behind the pin button and notes the caption it is called with. It
    // refers to a local variable and is therefore cleared again right after the showing.
    PinPortDialogLink().Show = [&](const AnsiString& caption) { shown.push_back(caption); };
    Dlg.SetCaption("Ger\xE4t");
    Dlg.PinBtn->show();
    Run({[&](TModalForm& form) {
        QTest::mouseClick(Dlg.PinBtn, Qt::LeftButton);
        PressOk(form);
    }});
    PinPortDialogLink().Show = nullptr;
    EXPECT_EQ(shown, std::vector<AnsiString>{"Ger\xE4t"});
    // The button was shown by the caller for this one showing; closing the sheet hides it again,
    // so the next user of the sheet does not inherit it.
    EXPECT_TRUE(Dlg.PinBtn->isHidden());
}

TEST_F(PropertySheet, HelpButtonOnlyWithAHelpContextOutsideRunOnlyCopies)
{
    const struct {
        Integer Context;
        bool RunOnly;
        bool Button;
    } cases[] = {{18235, false, true}, {0, false, false}, {18235, true, false}};
    for (const auto& c : cases) {
        RunOnlyMode = c.RunOnly;
        // The context is given before the showing, and the window flags are read while the sheet
        // is open. The button needs both a context other than 0 and a program that is not in
        // run-only mode.
        Dlg.SetHelpContext(c.Context);
        Run({[&](TModalForm& form) {
            EXPECT_EQ(bool(Dlg.windowFlags() & Qt::WindowContextHelpButtonHint), c.Button);
            PressOk(form);
        }});
    }
}

// ---- Links ----------------------------------------------------------------------

TEST(PropLinks, MailAddresses)
{
    const struct {
        const char* Text;
        bool Mail;
    } cases[] = {
        {"a@b.c", true}, {"@b.c", false}, {"a@.b.c", false}, {"a@b", false}, {"abc", false},
        {"info@firma.de", true}, {"", false}, {"a.b@c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMailAddress(c.Text), c.Mail) << c.Text;
}

TEST(PropLinks, EditRowShowsItsLinkButtonForAddressesFilesAndMail)
{
    QTemporaryDir folder;
    const AnsiString file = folder.path().toStdString() + "/Liste.txt";
    // Creates an empty file, which is closed again at the end of the statement when the temporary
    // object goes. The path then names a file that exists.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    const struct {
        AnsiString Text;
        bool Link;
    } cases[] = {
        {"www.example.org", true}, {"Siehe WwW.Example.org", true}, {"http://localhost", true},
        {"https://localhost", false}, {file, true}, {"Pumpe 3", false}, {"a@b.c", true}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLinkText(c.Text), c.Link) << c.Text;

    TDefault_Dlg dlg;
    AnsiString text = "Pumpe 3";
    TPropEditor* row = dlg.Props->AddEditEx("Notiz", text, 0, 100);
    auto& edit = dynamic_cast<TEditPropEditor&>(*row);
    // "Pumpe 3" is no link, so the button starts hidden. It appears as soon as the text becomes
    // one, without the sheet being shown.
    EXPECT_TRUE(row->ChangeBtn->isHidden());
    EXPECT_EQ(row->ChangeBtn->parentWidget(), row->NamePanel);
    edit.Edit->setText("www.example.org");
    EXPECT_FALSE(row->ChangeBtn->isHidden());

    // The kind of text decides the address: mail gets the mailto scheme, a bare host gets http in
    // front, and a file path becomes a local file address.
    EXPECT_EQ(LinkUrl("info@firma.de"), QUrl("mailto:info@firma.de"));
    EXPECT_EQ(LinkUrl("www.example.org"), QUrl("http://www.example.org"));
    EXPECT_EQ(LinkUrl(file), QUrl::fromLocalFile(QString::fromStdString(file)));
}

}   // namespace

// EditTextRow builds and shows its own sheet, so the test reaches it only through the hook. The
// values are copied out in the action, because the sheet is no longer at hand when the call
// returns.
TEST(TextRowSheet, OneRowWithTheTitleTheHelpAndTheLength)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        AnsiString name = "Filter";
        QString title;
        Integer help = 0;
        int maxLength = 0;
        std::size_t rows = 0;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            title = dlg.windowTitle();
            help = dlg.HelpContext();
            rows = dlg.Props->Rows.size();
            auto& row = dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows.at(0)->Editor);
            // The length counts characters: twelve Russian letters typed, ten taken.
            row.Edit->clear();
            for (int k = 0; k < 12; ++k) {
                // The key code is 0 and the letter travels in the event's text, which is what the
                // edit inserts.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0436)));
                QApplication::sendEvent(row.Edit, &press);
            }
            maxLength = int(row.Edit->text().size());
            row.Edit->setText("Tiefpass");
            (ok ? PressOk : PressCancel)(form);
        }});
        // The call returns the modal result, 1 for OK and 2 for Cancel. The argument 10 is the
        // length tested in the action.
        EXPECT_EQ(EditTextRow("Makro", 13010, "Bezeichnung", name, 10, 64), ok ? 1 : 2);
        EXPECT_EQ(title, QStringLiteral("Makro"));
        EXPECT_EQ(help, 13010);
        EXPECT_EQ(rows, 1u);
        EXPECT_EQ(maxLength, 10);
        EXPECT_EQ(name, ok ? "Tiefpass" : "Filter");
    }
}

namespace {

// A field of a fixed-size record (the label's text, a macro's name, a macro
// pin's label, a jump's name) takes, as it is typed, as many characters of
// any alphabet as its length: a letter outside Windows-1252 and a character
// beyond the 16-bit plane are one character each, one more is refused, and
// OK keeps the text whole.
TEST(FixedFieldSheet, TypingStopsAtTheLengthInCharacters)
{
    // Offers one family, so that the font row of the label sheet does not depend on installed
    // fonts.
    FontSource().Families = [] { return std::vector<std::pair<QString, int>>{{"Arial", TrueTypeFontType}}; };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    // Opens the label sheet, whose text takes 50 characters. The font is local because these cases
    // look only at the text.
    const std::function<Integer(AnsiString&)> label = [](AnsiString& text) {
        TFont font;
        font.Name = "Arial";
        font.Height = -27;
        return EditTextLabel(text, font);
    };
    // Returns a function that opens the one-row sheet with the given length. The length is copied
    // into it, since the function is called long after this one has returned.
    const auto row = [](Integer length) {
        return [=](AnsiString& text) { return EditTextRow("Makro", 0, "Bezeichnung", text, length, 64); };
    };
    // Five Greek letters and a blank, six characters together. Nine repeats after "Messung " make
    // 62 characters, of which 50 are kept.
    const QString omega = QString::fromUtf8("\u03A9\u03BC\u03AD\u03B3\u03B1 ");
    // One character made of two UTF-16 units. "Kurve " and 44 of them are 50 characters but 94
    // units, so a limit counted in units would stop too early.
    const QString emoji = QString::fromUtf8("\U0001F600");
    // Typed is sent key by key and Kept is what the field must hold afterwards. The Russian macro
    // name has 11 letters and loses the last; "ab", an emoji and "c" are 4 characters and fit
    // whole.
    const struct {
        const char* Name;
        std::function<Integer(AnsiString&)> Open;
        QString Typed;
        QString Kept;
    } cases[] = {
        {"label, Russian", label, QString(52, QChar(0x0444)), QString(50, QChar(0x0444))},
        {"label, Greek after Latin", label, "Messung " + omega.repeated(9), ("Messung " + omega.repeated(9)).left(50)},
        {"label, Latin-1 letters", label, QString(55, QChar(0x00E4)), QString(50, QChar(0x00E4))},
        {"label, Chinese", label, QString(51, QChar(0x4E2D)), QString(50, QChar(0x4E2D))},
        {"label, emoji", label, "Kurve " + emoji.repeated(45), "Kurve " + emoji.repeated(44)},
        {"macro name, Russian", row(10), QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442\u0441\u0442\u0432\u0438\u0435"),
         QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442\u0441\u0442\u0432\u0438")},
        {"macro name, emoji after two letters", row(10), "ab" + emoji + "c", "ab" + emoji + "c"},
        {"pin label, Greek", row(5), QString::fromUtf8("\u03A9\u03BC"), QString::fromUtf8("\u03A9\u03BC")},
        {"pin label, Czech", row(5), QString::fromUtf8("P\u0159\u00EDkon"), QString::fromUtf8("P\u0159\u00EDko")},
        {"jump name, counted in letters", row(6), QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442!"),
         QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString text;
        QString shown;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            QLineEdit* edit = dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Edit;
            edit->setFocus();
            // Each character as the keyboard sends it.
            for (qsizetype i = 0; i < c.Typed.size(); ++i) {
                // The two halves of a surrogate pair are sent in one key event, as one character.
                // Sent apart, they would be two invalid halves to the edit.
                const qsizetype n = c.Typed.at(i).isHighSurrogate() ? 2 : 1;
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c.Typed.mid(i, n));
                QApplication::sendEvent(edit, &press);
                // Skips the second half of a pair; the loop itself adds the other step.
                i += n - 1;
            }
            shown = edit->text();
            PressOk(form);
        }});
        EXPECT_EQ(c.Open(text), 1);
        // The text is compared twice: as the field showed it before OK, and as it comes back from
        // the stored string. The second check shows that letters outside Windows-1252 survive the
        // storing.
        EXPECT_EQ(shown, c.Kept);
        EXPECT_EQ(AnsiToQString(text), c.Kept);
    }
    ResetFontSource();
}

// The label's sheet shows its height as the size and gives a chosen size
// back as a positive height; the text is cut to 50. Cancel changes nothing,
// neither the text nor a height stored negative, and neither does OK with
// the size left as shown.
TEST(TextLabelSheet, SizeBecomesTheHeightAndTheTextIsCut)
{
    FontSource().Families = [] { return std::vector<std::pair<QString, int>>{{"Arial", TrueTypeFontType}}; };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    struct TCase {
        bool Ok;
        int Size;   // the size chosen, 0: left as shown
        Integer Height;
    };
    // A size chosen and cancelled, a size chosen and accepted, and an accepted sheet with the size
    // left alone. Only the second may change the height.
    for (const TCase& c : {TCase{false, 30, -27}, TCase{true, 30, 30}, TCase{true, 0, -27}}) {
        const bool ok = c.Ok;
        SCOPED_TRACE(testing::Message() << ok << " " << c.Size);
        AnsiString text = "Text";
        TFont font;
        font.Name = "Arial";
        font.Height = -27;
        QString title;
        // Starts at -1 so that the expected 0 must have been read from the sheet.
        Integer help = -1;
        QStringList captions;
        int shownSize = 0;
        int maxLength = 0;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            title = dlg.windowTitle();
            help = dlg.HelpContext();
            // Collects the names of all rows in order. "Schriftart" at index 1 is a row of its
            // own, which puts the font name row read below at index 2.
            for (const auto& row : dlg.Props->Rows)
                captions << row->Editor->NameLabel->text();
            auto& edit = dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows.at(0)->Editor);
            maxLength = TextLimit(*edit.Edit);
            // Ten characters too many, and set as a whole instead of typed, to see that the limit
            // of 50 also holds on this way.
            edit.Edit->setText(QString(60, 'x'));
            auto& names = dynamic_cast<TFontNamePropEditor&>(*dlg.Props->Rows.at(2)->Editor);
            shownSize = names.SizeCombo->GetFontSize();
            if (c.Size)
                names.SizeCombo->SetFontSize(c.Size);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(EditTextLabel(text, font), ok ? 1 : 2);
        EXPECT_EQ(title, QStringLiteral("Text"));
        EXPECT_EQ(help, 0);
        EXPECT_EQ(captions, (QStringList{"Text", "Schriftart", "Name", "Stil", "Farbe"}));
        // The label's size is the height without its sign, 27 for -27. No conversion to points
        // takes place, unlike the font row of the sheet above, which shows 12 for -16.
        EXPECT_EQ(shownSize, 27);
        EXPECT_EQ(maxLength, 50);
        // An accepted new size is stored as a positive height, 30. An untouched one keeps the
        // stored -27 with its sign.
        EXPECT_EQ(font.Height, c.Height);
        EXPECT_EQ(text, ok ? std::string(50, 'x') : "Text");
    }
    ResetFontSource();
}

} // namespace
