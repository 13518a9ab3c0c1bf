// The library controls the program's windows are made of: each found in its
// window by its control name (an element's inner control by its class), of
// the kind the window's description gives, with every setting it names (the
// caret blink rate of the edits on the forms among them).
#include "shell/ShellFixture.h"

#include "components/digital/DLG_I2C.h"
#include "components/digital/DLG_Speicher.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "hardware/framework/DLG_Hardware.h"
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/FP_Meter.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/Canvas.h"
#include "platform/Caret.h"
#include "platform/ClassRegistry.h"
#include "platform/Colors.h"
#include "shell/InfoDlg.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLComboBox.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLFill.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLLEDLabel.h"
#include "ui/controls/UCLListBox.h"
#include "ui/controls/UCLLists.h"
#include "ui/controls/UCLMemo.h"
#include "ui/controls/UCLPanel.h"
#include "ui/controls/UCLSimpleLabel.h"
#include "ui/controls/UCLSpinEdit.h"
#include "ui/controls/UCLSysInfo.h"

#include <QLayout>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace {

// One control: its window, its name there (the class name of an element's
// inner control, which has none) and the check of its kind and settings.
struct TControlRow {
    // Key into the window map the test fills. A name that is not yet in that map is taken as the
    // class name of a panel element, which the test then makes through the class registry.
    const char* Window;
    // Tried first as an object name. Only when no child bears it is it compared with the
    // children's class names, so "TUCLEdit" finds an edit that was given no name.
    const char* Name;
    // Gets whatever object was found under the name. The cast to the expected kind happens in
    // here, so a wrong kind fails in the check and not in the search.
    std::function<void(QObject&)> Check;
};

// The row's control as T, or a failure naming the kind it has.
template <class T>
std::function<void(QObject&)> IsControl(std::function<void(T&)> settings = {})
{
    // The settings are captured by copy, since the returned function is stored in the table and
    // runs long after this call has ended. An empty function, the default, leaves just the check
    // of the kind.
    return [settings](QObject& control) {
        // The cast also accepts a class derived from T, so a row states the least kind its control
        // must have.
        auto* typed = dynamic_cast<T*>(&control);
        // A failed ASSERT returns from this lambda alone: the settings are never read through a
        // null pointer, and the test goes on with its next row.
        ASSERT_NE(typed, nullptr) << "is a " << control.metaObject()->className();
        if (settings)
            settings(*typed);
    };
}

// Every library edit on a form stores the caret blink rate 530 ms.
void FormEditCaret(TUCLBaseEdit& edit)
{
    // A fixed number on purpose: an edit that kept the system's blink time would pass only where
    // that happens to be 530 as well.
    EXPECT_EQ(edit.Caret().BlinkRate, 530);
}

// Checks the caret along with both bounds, so a row that uses it needs no FormEditCaret of its
// own.
void SpinRange(TUCLSpinEdit& spin, Integer min, Integer max)
{
    EXPECT_EQ(spin.MinValue(), min);
    EXPECT_EQ(spin.MaxValue(), max);
    FormEditCaret(spin);
}

// A palette hands back a QColor while the settings are written as TColor; converting the expected
// value lets the two be compared directly.
QColor QtColour(TColor colour)
{
    return ColorToQColor(colour);
}

// A button of the column beside the board: a flat speed button with its hint,
// in its group (OwnGroup: one no other button of the column has) and a glyph
// of so many images.
inline constexpr Integer OwnGroup = -1;
// The group is given either as a fixed number, where buttons belong together (SB_Start and SB_Stop
// share 22), or as OwnGroup, where only its being unique among the siblings counts.
std::function<void(QObject&)> ColumnButton(const char* hint, Integer group, bool allowAllUp, Integer glyphs = 1)
{
    // Captured by value because the parameters are gone when the check runs. Of the hint only the
    // pointer is copied, so the text has to live as long as the table, as a string literal does.
    return IsControl<TUCLSpeedButton>([=](TUCLSpeedButton& b) {
        EXPECT_EQ(b.ButtonStyle(), ubsFlat);
        EXPECT_EQ(b.EnterColor(), clBtnFace);
        EXPECT_TRUE(b.EnterColorChange());
        EXPECT_EQ(b.toolTip(), QString::fromUtf8(hint));
        EXPECT_EQ(b.AllowAllUp(), allowAllUp);
        EXPECT_EQ(b.NumGlyphs(), glyphs);
        EXPECT_FALSE(b.GetGlyph().isNull());
        // A fixed number is compared and the check ends there. HintBtn, which passes OwnGroup
        // (-1), goes on to the comparison with its siblings.
        if (group != OwnGroup) {
            EXPECT_EQ(b.GroupIndex(), group);
            return;
        }
        // Zero is ruled out separately: it could pass the uniqueness loop below if no sibling had
        // it, and yet would name no group.
        EXPECT_NE(b.GroupIndex(), 0) << "a switch";
        // The search covers everything below the parent and so returns this button too, which the
        // first half of the condition lets through.
        for (auto* other : b.parentWidget()->findChildren<TUCLSpeedButton*>())
            EXPECT_TRUE(other == &b || other->GroupIndex() != b.GroupIndex()) << other->objectName().toStdString();
    });
}

// Building the table only stores functions; no control is touched until the test calls Check. Rows
// that name the same window share one instance of it, so a check should read its control and leave
// it unchanged.
const TControlRow ControlRows[] = {
    // The main window.
    {"Form1", "SimTimer", IsControl<TUCLHiTimer>([](TUCLHiTimer& t) {
         EXPECT_EQ(t.Interval(), 1u);
         EXPECT_FALSE(t.UseThread());
         EXPECT_EQ(t.ThreadPriority(), tpHighest);
     })},
    {"Form1", "UCLHiTimer1", IsControl<TUCLHiTimer>([](TUCLHiTimer& t) {
         EXPECT_EQ(t.Interval(), 50u);
         EXPECT_FALSE(t.UseThread());
         EXPECT_EQ(t.ThreadPriority(), tpHighest);
     })},
    {"Form1", "StandardBtn", ColumnButton("Standard", 1, false)},
    {"Form1", "LineBtn", ColumnButton("Verbindungen", 1, false)},
    {"Form1", "ZoomBtn", ColumnButton("Zoom", 1, false)},
    {"Form1", "SB_Start", ColumnButton("Start (F9)", 22, false, 4)},
    {"Form1", "SB_Stop", ColumnButton("Stop (ESC)", 22, false, 4)},
    {"Form1", "SB_HILO", ColumnButton("Leitungszustand anzeigen", 3, true)},
    {"Form1", "SB_Status", ColumnButton("Bauteilzustand anzeigen", 4, true)},
    {"Form1", "SB_Front", ColumnButton("Frontplatte anzeigen (F12)", 0, true)},
    {"Form1", "HintBtn", ColumnButton("Bauteilhinweise anzeigen", OwnGroup, true)},
    {"Form1", "CloseBibo", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) {
         // Spelled out instead of using ColumnButton, which demands a glyph: this button has a
         // caption and must have none.
         EXPECT_EQ(b.ButtonStyle(), ubsFlat);
         EXPECT_EQ(b.EnterColor(), clBtnFace);
         EXPECT_TRUE(b.EnterColorChange());
         EXPECT_EQ(b.toolTip(), "Bibliothek ein-/ausblenden");
         EXPECT_EQ(b.Caption(), "<<<");
         EXPECT_TRUE(b.GetGlyph().isNull()) << "caption only";
         EXPECT_EQ(b.GroupIndex(), 0);
         // At the bottom of the column, below its stretch.
         QLayout* column = b.parentWidget()->layout();
         // indexOf gives -1 for a widget the layout does not hold. In a column of 10 items the
         // button has to be at 9 and the stretch at 8.
         const int at = column->indexOf(&b);
         EXPECT_EQ(at, column->count() - 1);
         // Stops here for index 0 or -1, because itemAt would then return null and the next line
         // would call through it.
         ASSERT_GT(at, 0);
         // spacerItem is null for an item that holds a widget or a layout, so this tells a stretch
         // from a neighbouring button.
         EXPECT_NE(column->itemAt(at - 1)->spacerItem(), nullptr);
     })},
    {"Form1", "SearchResultListbox", IsControl<TUCLImageListBox>([](TUCLImageListBox& list) {
         EXPECT_TRUE(list.Sorted());
         EXPECT_EQ(list.ItemHeight(), 16);
         EXPECT_EQ(list.Color, clInfoBk);
         // Color is the stored setting, the palette what Qt paints with; checking both shows that
         // the setting reached the widget. The scroll bar is checked in the same two ways below.
         EXPECT_EQ(list.palette().color(QPalette::Base), QtColour(clInfoBk));
         EXPECT_FALSE(list.VerticalScrollBar());
         EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
         EXPECT_FALSE(list.CtlXP);
         EXPECT_EQ(list.EditOptions, lboNo3DFrame);
         EXPECT_EQ(list.Images().Layout.Alignment(), agTopLeft);
         EXPECT_EQ(list.Images().ImageList(), nullptr) << "text only";
     })},
    {"Form1", "MakroPathEdit", IsControl<TUCLBrowseEdit>([](TUCLBrowseEdit& edit) {
         // Compared as a whole, so an additional option fails the row just as a missing one does.
         EXPECT_EQ(edit.Options, doReturnFileSysDirs);
         EXPECT_TRUE(edit.StartWithLast);
         EXPECT_EQ(edit.CustomButtonsStyle(), ubsFlat);
         EXPECT_EQ(edit.CustomButtonWidth(), 18);
         FormEditCaret(edit);
     })},
    {"Form1", "BiboButton", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) {
         EXPECT_EQ(b.ButtonStyle(), ubsFlat);
         EXPECT_FALSE(b.EnterColorChange()) << "its caption reads the category while hot";
         EXPECT_TRUE(b.ButtonLayout().Arrow());
         // Has to be an ASSERT: the menu's name is read through this pointer in the next line.
         ASSERT_NE(b.DropDownMenu(), nullptr);
         EXPECT_EQ(b.DropDownMenu()->objectName(), "PopupBibo");
     })},
    {"Form1", "cb_NurText", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) {
         EXPECT_EQ(b.ButtonStyle(), ubsFlat);
         // The number itself is left open, unlike the fixed groups of the column's buttons; it
         // only has to differ from zero.
         EXPECT_NE(b.GroupIndex(), 0) << "a toggle";
         EXPECT_TRUE(b.AllowAllUp());
     })},
    {"Form1", "SearchBtn", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) {
         EXPECT_EQ(b.ButtonStyle(), ubsFlat);
         EXPECT_NE(b.GroupIndex(), 0) << "a toggle";
         EXPECT_TRUE(b.AllowAllUp());
     })},
    {"Form1", "sb_BiboPlus", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) { EXPECT_EQ(b.ButtonStyle(), ubsFlat); })},
    {"Form1", "sb_BiboMinus", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) { EXPECT_EQ(b.ButtonStyle(), ubsFlat); })},
    {"Form1", "SysInfo", IsControl<TUCLSysInfo>()},

    // The front-panel window.
    {"Frontplatte", "NewToolPanel", IsControl<TUCLSimplePanel>([](TUCLSimplePanel& p) {
         EXPECT_EQ(p.Bevel().Mode(), TUCLBevelMode::bmEdge);
         EXPECT_EQ(p.Bevel().BorderSides(), fsBottom);
         EXPECT_EQ(p.height(), 25);
     })},
    {"Frontplatte", "GridColorBtn", IsControl<TUCLSpeedButton>([](TUCLSpeedButton& b) {
         EXPECT_EQ(b.Color(), clGray);
         EXPECT_FALSE(b.CtlXP());
     })},

    // Dialogs.
    {"InfoDlg", "WebLabel", IsControl<TUCLSimpleLabel>([](TUCLSimpleLabel& label) {
         EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
         EXPECT_EQ(label.FontColor(), clNavy);
         EXPECT_EQ(label.font().family(), "Tahoma");
         // A font whose size was set in points reports a pixel size of -1, so this also fails when
         // the unit is wrong.
         EXPECT_EQ(label.font().pixelSize(), 13);
         EXPECT_EQ(label.Options(), 0);
         EXPECT_EQ(label.JumpMode(), TUCLJumpModes::jmNone);
     })},
    {"Hardware_Dlg", "NewGrid", IsControl<TUCLListBox>([](TUCLListBox& grid) {
         EXPECT_EQ(grid.GridLines(), TUCLLBGridLines::glVertical);
         // These settings are read by index, so the message supplies the name that a failure would
         // otherwise not show.
         EXPECT_EQ(grid.GetIntegerInfo(0), 22) << "HeaderHeight";
         EXPECT_EQ(grid.GetIntegerInfo(4), 16) << "ItemHeight";
         EXPECT_TRUE(grid.GetBooleanOption(12)) << "HeaderHotTrack";
         EXPECT_TRUE(grid.GetBooleanOption(13)) << "HeaderFlat";
         EXPECT_TRUE(grid.GetBooleanOption(3)) << "MultiSelect";
         EXPECT_TRUE(grid.AlternateColors());
         EXPECT_EQ(grid.GetColorOption(5), clInactiveCaptionText) << "AltLineColor";
     })},
    {"SchalterDlg", "cbFontName", IsControl<TUCLFontComboBox>([](TUCLFontComboBox& fonts) {
         // Exactly these two options: the comparison is with the whole set, not a test for single
         // flags.
         EXPECT_EQ(fonts.Options(), foScreenFonts | foDisplaySelectedFont);
         EXPECT_EQ(fonts.ExampleText, "Abc");
         EXPECT_TRUE(fonts.ShowExample);
     })},
    {"SchalterDlg", "cbFontSize", IsControl<TUCLFontSizeComboBox>([](TUCLFontSizeComboBox& sizes) {
         EXPECT_FALSE(sizes.EditorEnabled());
         ASSERT_NE(sizes.FontCombo(), nullptr);
         // The size list has to be tied to the font list of its own window, which is told by the
         // object name.
         EXPECT_EQ(sizes.FontCombo()->objectName(), "cbFontName");
     })},
    {"SchalterDlg", "SE_Rand", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 0, 8); })},
    {"HexEditor", "E_Datei", IsControl<TUCLFileOpenEdit>([](TUCLFileOpenEdit& edit) {
         EXPECT_FALSE(edit.FilenameOnly());
         EXPECT_EQ(edit.CustomButtonWidth(), 18);
         FormEditCaret(edit);
     })},
    {"HexEditor", "SE_Fill", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 0, 255); })},
    {"I2C_Dlg", "LoopSpin", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 1, 100000); })},
    {"FormatDlg", "VK", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 1, 12); })},
    {"FormatDlg", "NK", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 0, 12); })},
    {"FormatDlg", "fStellen", IsControl<TUCLSpinEdit>([](TUCLSpinEdit& spin) { SpinRange(spin, 2, 12); })},
    // The meter settings' pictures, one bitmap item per meter type.
    {"Default_Dlg", "MeterBitmaps", IsControl<TUCLBitmapList>([](TUCLBitmapList& pictures) {
         // Checked before the loop, which would pass without looking at a single picture if the
         // list were empty.
         ASSERT_EQ(pictures.Count(), 8);
         for (int i = 0; i < pictures.Count(); ++i)
             EXPECT_FALSE(pictures.Item(i)->IsEmpty()) << i;
     })},

    // The property sheet's rows made at run time.
    {"PropertySheet", "FileEdit", IsControl<TUCLFileOpenEdit>([](TUCLFileOpenEdit& edit) {
         // Width 64 and the maximum length 80 below are the numbers the test passes to AddFile, as
         // are the filter and the extension.
         EXPECT_EQ(edit.geometry(), QRect(4, 1, 64, 20));
         EXPECT_FALSE(edit.CtlXP()) << "theming off";
         EXPECT_FALSE(edit.FilenameOnly());
         EXPECT_EQ(edit.DefaultExt, ".ICO");
         EXPECT_EQ(edit.Filter, "Icons (*.ico)|*.ico");
         EXPECT_EQ(edit.MaxLength(), 80);
         // Made at run time, not on a form: the system's blink time.
         EXPECT_EQ(edit.Caret().BlinkRate, GetCaretBlinkTime());
     })},
    {"PropertySheet", "NameCombo", IsControl<TUCLFontComboBox>([](TUCLFontComboBox& fonts) {
         // pos() is relative to the parent widget, so controls in different rows of the sheet can
         // all be at (4, 1).
         EXPECT_EQ(fonts.pos(), QPoint(4, 1));
         EXPECT_EQ(fonts.width(), 220);
         EXPECT_TRUE(fonts.ShowExample);
         EXPECT_EQ(fonts.ExampleFontSize, 20);
         EXPECT_EQ(fonts.maxVisibleItems(), 40);
     })},
    {"PropertySheet", "SizeCombo", IsControl<TUCLFontSizeComboBox>([](TUCLFontSizeComboBox& sizes) {
         // Written as a sum to show its origin: the font list's left edge 4, its width 220 and a
         // gap of 5 put the size list at 229.
         EXPECT_EQ(sizes.pos(), QPoint(4 + 220 + 5, 1));
         EXPECT_EQ(sizes.width(), 60);
         EXPECT_EQ(sizes.maxVisibleItems(), 20);
         ASSERT_NE(sizes.FontCombo(), nullptr);
         EXPECT_EQ(sizes.FontCombo()->objectName(), "NameCombo");
     })},
    {"PropertySheet", "Combo", IsControl<TUCLImageComboBox>([](TUCLImageComboBox& pictures) {
         EXPECT_EQ(pictures.pos(), QPoint(4, 1));
         EXPECT_EQ(pictures.maxVisibleItems(), 20);
     })},

    // The controls the panel elements place inside themselves.
    {"TAuswahlliste", "TUCLComboBox", IsControl<TUCLComboBox>([](TUCLComboBox& combo) {
         EXPECT_EQ(combo.Style(), TComboBoxStyle::csDropDownList);
         EXPECT_EQ(combo.font().family(), "Arial");
         // The colours are read from the Qt palette, so they are the ones the list is really given
         // to paint with.
         EXPECT_EQ(combo.palette().color(QPalette::Text), QtColour(0x00FF00));
         EXPECT_EQ(combo.palette().color(QPalette::Base), QtColour(clBlack));
         EXPECT_FALSE(combo.Search());
         EXPECT_FALSE(combo.MRUList());
     })},
    {"TLEDDisplay", "TUCLLEDLabel", IsControl<TUCLLEDLabel>([](TUCLLEDLabel& label) {
         EXPECT_TRUE(label.Transparent());
         EXPECT_TRUE(label.isEnabled());
         EXPECT_EQ(label.LED().ActiveColor(), 0xFFFFFFu);
         EXPECT_EQ(label.LED().InActiveColor(), 0x808080u);
         EXPECT_EQ(label.LED().Vertsize(), 5);
         EXPECT_EQ(label.LED().Horzsize(), 8);
     })},
    {"TASCII_Display", "TUCLMemo", IsControl<TUCLMemo>([](TUCLMemo& memo) {
         EXPECT_TRUE(memo.ReadOnly());
         EXPECT_TRUE(memo.WantTabs());
         EXPECT_TRUE(memo.WantReturns());
         EXPECT_EQ(memo.ScrollBars(), TUCLMemoScrollBarKind::skAuto);
         EXPECT_EQ(memo.FontColor(), 0x808000u);
         EXPECT_FALSE(memo.CtlXP());
         EXPECT_FALSE(memo.Ctl3D());
         EXPECT_EQ(memo.Bevel().Mode(), TUCLBevelMode::bmStandard);
         EXPECT_EQ(memo.Bevel().StandardStyle(), TUCLBorderStyle::lsNone);
     })},
    {"TNumEingabe", "TUCLEdit", IsControl<TUCLEdit>([](TUCLEdit& edit) {
         EXPECT_FALSE(edit.CtlXP());
         EXPECT_FALSE(edit.Ctl3D());
         EXPECT_EQ(edit.Bevel().WidthInner(), 0);
         EXPECT_EQ(edit.Bevel().WidthOuter(), 0);
         EXPECT_EQ(edit.Bevel().Mode(), TUCLBevelMode::bmStandard);
     })},
    {"TFP_Str_Edit", "TUCLEdit", IsControl<TUCLEdit>([](TUCLEdit& edit) {
         // The same five settings as in the TNumEingabe row, checked on a different element, so a
         // change to just one of the two edits is noticed.
         EXPECT_FALSE(edit.CtlXP());
         EXPECT_FALSE(edit.Ctl3D());
         EXPECT_EQ(edit.Bevel().WidthInner(), 0);
         EXPECT_EQ(edit.Bevel().WidthOuter(), 0);
         EXPECT_EQ(edit.Bevel().Mode(), TUCLBevelMode::bmStandard);
     })},
    {"TSlider", "TUCLFill", IsControl<TUCLFill>([](TUCLFill& fill) {
         EXPECT_EQ(fill.size(), QSize(26, 10));
         EXPECT_EQ(fill.cursor().shape(), Qt::PointingHandCursor);
         EXPECT_EQ(fill.Bevel().Mode(), TUCLBevelMode::bmCustom);
         EXPECT_EQ(fill.Bevel().StyleInner(), TUCLBevelStyle::bvRaised);
         EXPECT_EQ(fill.Bevel().WidthInner(), 2);
         EXPECT_EQ(fill.Bevel().StyleOuter(), TUCLBevelStyle::bvNormal);
         EXPECT_EQ(fill.FillObject().Style(), TUCLFillStyle::sfGradient);
     })},
    {"TFPGraf", "TUCLHiTimer", IsControl<TUCLHiTimer>([](TUCLHiTimer& timer) {
         // The timer is found like the visible controls, by its class, since the search goes over
         // QObject children and not over widgets alone.
         EXPECT_EQ(timer.Interval(), 10u);
         EXPECT_FALSE(timer.UseThread());
         EXPECT_EQ(timer.ThreadPriority(), tpHighest);
     })},
};

class WindowControlsTest : public TShellFixture {};

// Works in two passes: first every window the table names is made or looked up and entered in a
// map, then each row's control is searched in its window and checked.
TEST_F(WindowControlsTest, EveryNamedLibraryControlHasItsKindAndSettings)
{
    // Comes first because the front-panel window is reached through the main form.
    TForm1& form = Create();
    // The windows by name; the main window's and the panel window's own.
    std::map<std::string, QObject*> windows{{"Form1", &form}, {"Frontplatte", &dynamic_cast<TFrontplatte&>(*form.Frontplatte)}};
    // Owns the windows made here until the test ends. The main form, the front panel and the
    // shared settings dialog are entered in the map only, since they are not this test's to
    // delete.
    std::vector<std::unique_ptr<QObject>> made;
    // Takes ownership before the pointer goes into the map, which itself owns nothing.
    const auto add = [&](const char* name, QObject* window) {
        made.emplace_back(window);
        windows[name] = window;
    };
    add("InfoDlg", new TInfoDlg);
    add("Hardware_Dlg", new THardware_Dlg);
    add("SchalterDlg", new TSchalterDlg);
    add("HexEditor", new THexEditor);
    add("I2C_Dlg", new TI2C_Dlg);
    add("FormatDlg", new TFormatDlg);
    {
        // The shared sheet holds the meter pictures once a meter showed it.
        TMeter meter;
        // Has to exist before EditProperties is called. Its action is empty because the dialog
        // only needs to have been shown once.
        TFormHook sheet({[](TModalForm&) {}});
        meter.EditProperties();
        // Entered directly and not through add, which would delete a dialog that others share.
        windows["Default_Dlg"] = &Default_Dlg();
    }
    // Static so that these three outlive the sheet they are handed to: the sheet is deleted with
    // the vector above, and plain locals declared here would be gone before that.
    static AnsiString icon = "panel.ico";
    static TFont font;
    static Integer picture = 0;
    auto* sheet = new TPropScrollbox;
    // 80 and 64 come back in the FileEdit row as the maximum length and the width.
    sheet->AddFile("Icon", icon, 80, 64, "Icons (*.ico)|*.ico", ".ICO");
    // Two rows depend on this call: the font list NameCombo and, to its right, SizeCombo, which
    // has to refer to it.
    sheet->AddFontName("Schrift", font);
    sheet->AddImageCombo("Bild", picture, {"Eins", "Zwei"}, 64, nullptr);
    add("PropertySheet", sheet);
    // Must follow the last add of a named window, or a dialog such as "InfoDlg" would be looked up
    // as a panel element. count is used because the index operator would enter a null for a
    // missing name.
    for (const TControlRow& row : ControlRows)
        if (!windows.count(row.Window)) {
            TPersistent* element = CreateObjectByName(row.Window);
            // In the test's own body an ASSERT ends the whole test, so an unknown class name stops
            // it before any row is checked.
            ASSERT_NE(element, nullptr) << row.Window;
            // A cast across from TPersistent to QObject, which gives null for an element that is
            // no QObject; the second pass stops at such a null. A further row for the same class
            // finds the entry and makes no second element.
            add(row.Window, dynamic_cast<QObject*>(element));
        }

    for (const TControlRow& row : ControlRows) {
        // The checks do not know their row, so this puts the window and control name on each
        // failure they report.
        SCOPED_TRACE(std::string(row.Window) + ": " + row.Name);
        QObject* window = windows[row.Window];
        ASSERT_NE(window, nullptr);
        // Searches all levels below the window and accepts any kind of object, leaving the kind to
        // the row's check.
        QObject* control = window->findChild<QObject*>(QString::fromLatin1(row.Name));
        // Falls back to the class, in two ways: inherits goes by Qt's meta-object and accepts
        // descendants, while ClassName has to match exactly and also covers classes whose name the
        // meta-object does not give.
        if (!control)
            for (QObject* child : window->findChildren<QObject*>())
                if (auto* object = dynamic_cast<TPersistent*>(child);
                    child->inherits(row.Name) || (object && std::string_view(object->ClassName()) == row.Name)) {
                    control = child;
                    // The first match counts; without the break the last one would be checked
                    // instead.
                    break;
                }
        // Ends the test at the first control that is missing, whereas a wrong kind or setting lets
        // the remaining rows run.
        ASSERT_NE(control, nullptr) << "not in its window";
        row.Check(*control);
    }
}

}   // namespace
