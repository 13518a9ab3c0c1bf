// The LCD screen editor and its format dialog: the preview's size and cells,
// adding, deleting and placing inserts, the format settings each kind takes,
// the texts of the three languages and the way through the device's
// settings. With ZK_LOOK_DIR set, the dialogs are saved there as pictures.
#include "hardware/links/DLG_LCD.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The colour of an empty place in the preview. qRgb sets alpha to 0xFF, and so does reading a
// pixel of a Format_RGB32 image, so Drawn can compare whole pixel values.
const QRgb Background = qRgb(0xC2, 0xFD, 0x82);

// The helpers write straight into dlg.Screens, past the dialog's own controls. A test that goes on
// to use the insert list or the preview therefore calls Refresh or opens the dialog first.
class LcdEditorTest : public ::testing::Test {
protected:
    // The language test ends with LanguageIndex at 2, while the test of the device's settings
    // expects German captions such as "Konfiguration". Without the reset the result would depend
    // on the order of the tests.
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // A page of the editor's own with the given inserts only.
    TLCDScreen& Page(TLCDDlg& dlg, int index = 0)
    {
        // The page is chosen in the combo box first, so that the dialog works on the same page
        // that is returned. The reference points into dlg.Screens and must not outlive the dialog.
        dlg.cbScreen->setCurrentIndex(index);
        TLCDScreen& page = dlg.Screens[static_cast<std::size_t>(index)];
        page.Inserts.clear();
        return page;
    }
    static TInsert& Add(TLCDScreen& page, Byte kind, Integer row, Integer column, const AnsiString& text = "ABC")
    {
        // The page owns the insert through a unique_ptr, so the returned reference stays valid
        // when later calls grow the vector. It ends when the insert is deleted or the page is
        // cleared.
        TInsert& insert = *page.Inserts.emplace_back(std::make_unique<TInsert>());
        insert.InsertType = kind;
        insert.Row = row;
        insert.Column = column;
        insert.Text = text;
        return insert;
    }
    static QImage Preview(TLCDDlg& dlg)
    {
        // Inserts added by Add are unknown to the controls until the refresh. The conversion gives
        // the picture the pixel format that the comparison with Background needs.
        dlg.Refresh();
        return dlg.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Whether any pixel of the columns x0 .. x1 - 1 differs from the background.
    static bool Drawn(const QImage& image, int x0, int x1)
    {
        // The width check keeps pixel() inside the image, so a range that lies wholly to the right
        // of it counts as not drawn.
        for (int x = x0; x < x1 && x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != Background)
                    return true;
        return false;
    }
    static void Save(QWidget& widget, const QString& name)
    {
        // Without the variable nothing is written and the tests run without touching the disk. The
        // language number in the file name keeps the pictures of the three languages from
        // overwriting one another.
        const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
        if (look.isEmpty())
            return;
        // Pending layout and paint events are handled first, so that the picture shows the
        // dialog's current state.
        QCoreApplication::processEvents();
        widget.grab().save(look + "/" + name + "-" + QString::number(LanguageChoice()) + ".png");
    }
};

TEST_F(LcdEditorTest, ThePreviewTakesTheDisplaysSize)
{
    TLCDDlg dlg;
    // A character cell is 8 by 16 pixels, with 8 added to the width and 4 to the height. Type 12
    // with 4 lines of 20 gives 20 * 8 + 8 = 168 by 4 * 16 + 4 = 68. Type 2 is one line of 16
    // characters: 136 by 20.
    const struct {
        int Type;
        QSize Size;
    } cases[] = {{12, {168, 68}}, {0, {72, 20}}, {10, {328, 36}}, {2, {136, 20}}};
    for (const auto& c : cases) {
        dlg.TypeCombo->setCurrentIndex(c.Type);
        EXPECT_EQ(dlg.DisplayType, c.Type);
        EXPECT_EQ(dlg.Display->size(), c.Size) << c.Type;
        // Whatever its size, the preview has to stay inside the group box and be centred in it
        // from left to right. One pixel of tolerance covers the rounding of odd widths.
        const QRect inside = dlg.gbDisplay->contentsRect();
        EXPECT_TRUE(dlg.gbDisplay->rect().contains(dlg.Display->geometry())) << c.Type;
        EXPECT_NEAR(dlg.Display->geometry().center().x(), inside.center().x(), 1) << c.Type;
    }
}

TEST_F(LcdEditorTest, ThePreviewClipsAtTheDisplayWidthAndDrawsTheFullBlock)
{
    TLCDDlg dlg;
    dlg.TypeCombo->setCurrentIndex(10);   // 2x40
    TLCDScreen& page = Page(dlg);
    // Six letters from column 38 would reach column 43, so the display's edge cuts the text after
    // "ABC". Column 38 starts at pixel 37 * 8 = 296, and column 40 ends before pixel 320.
    Add(page, ikText, 1, 38, "ABCDEF");
    QImage image = Preview(dlg);
    EXPECT_TRUE(Drawn(image, 37 * 8, 40 * 8)) << "ABC in columns 38 to 40";
    EXPECT_FALSE(Drawn(image, 40 * 8, image.width())) << "nothing beyond column 40";
    EXPECT_FALSE(Drawn(image, 0, 37 * 8));

    TInsert& bar = Add(page, ikBar, 2, 1);
    bar.Digits = 2;
    bar.RightAlign = false;
    image = Preview(dlg);
    for (int cell : {0, 1})
        EXPECT_EQ(image.pixel(cell * 8 + 3, 16 + 8), qRgb(0, 0, 0)) << "character 255 is a full block";
    EXPECT_EQ(image.pixel(2 * 8 + 3, 16 + 8), Background);
}

TEST_F(LcdEditorTest, AddingDeletingAndPlacingInserts)
{
    TLCDDlg dlg;
    // The reference is taken before the dialog opens and used after it has closed, so the test
    // also relies on opening not to replace the pages.
    TLCDScreen& page = Page(dlg, 5);
    {
        TFormHook shown({});   // shown and closed at once: the editor as it opens
        dlg.ShowModal();
    }
    // The row in the list of kinds is the kind's number, so the order of the list entries has to
    // match the ik constants.
    dlg.lbInsertType->setCurrentRow(ikInt);
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    ASSERT_EQ(page.Inserts.size(), 1u);
    EXPECT_EQ(page.Inserts[0]->InsertType, ikInt);
    EXPECT_EQ(dlg.lbProgramm->currentRow(), 0);
    EXPECT_EQ(dlg.lbProgramm->item(0)->text(), "INT(IN0)");
    // isVisibleTo asks whether the control would show if the dialog did. The dialog is closed by
    // now, so isVisible would be false for both controls.
    EXPECT_TRUE(dlg.cbKanal->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.TextEdit->isVisibleTo(&dlg));

    // Changes in the controls go into the selected insert at once, without a button, and the list
    // entry follows: channel 6 turns "INT(IN0)" into "INT(IN6)".
    dlg.cbKanal->setCurrentIndex(6);
    dlg.seZeile->SetValue(3);
    dlg.seSpalte->SetValue(12);
    EXPECT_EQ(page.Inserts[0]->Channel, 6);
    EXPECT_EQ(page.Inserts[0]->Row, 3);
    EXPECT_EQ(page.Inserts[0]->Column, 12);
    EXPECT_EQ(dlg.lbProgramm->item(0)->text(), "INT(IN6)");

    // A second insert goes behind the first and becomes the selected one, so the text typed next
    // belongs to it and not to the INT insert.
    dlg.lbInsertType->setCurrentRow(ikText);
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    ASSERT_EQ(page.Inserts.size(), 2u);
    EXPECT_EQ(dlg.lbProgramm->currentRow(), 1);
    EXPECT_TRUE(dlg.TextEdit->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.FormatBtn->isVisibleTo(&dlg));
    dlg.TextEdit->setText("Temp");
    EXPECT_EQ(page.Inserts[1]->Text, "Temp");
    EXPECT_EQ(dlg.lbProgramm->item(1)->text(), "TEXT(\"Temp\")");

    // Deleting the last entry moves the selection from row 1 to row 0, so a further click deletes
    // the remaining insert. An empty list has row -1.
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
    ASSERT_EQ(page.Inserts.size(), 1u);
    EXPECT_EQ(dlg.lbProgramm->currentRow(), 0);
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
    EXPECT_TRUE(page.Inserts.empty());
    EXPECT_EQ(dlg.lbProgramm->count(), 0);
    EXPECT_EQ(dlg.lbProgramm->currentRow(), -1);
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);   // nothing selected: nothing happens

    // The handler is called directly, so it has to cope with page index -1 itself, whatever state
    // the button is in.
    dlg.cbScreen->setCurrentIndex(-1);
    dlg.AddBtnClick();
    for (const TLCDScreen& any : dlg.Screens)
        EXPECT_LE(any.Inserts.size(), 1u) << "no page chosen: nothing added";
}

TEST_F(LcdEditorTest, TheFormatDialogOffersWhatTheKindTakes)
{
    TLCDDlg dlg;
    dlg.TypeCombo->setCurrentIndex(7);   // 2x16
    TLCDScreen& page = Page(dlg);
    TInsert& bar = Add(page, ikBar, 1, 1);
    TLCDFormatDLG format(&dlg);
    format.LoadInsert(bar, dlg.DisplayType);
    // For a bar the digits are its length in cells, so the limit is the 16 columns of the display.
    EXPECT_EQ(format.StellenEdit->MaxValue(), 16);
    EXPECT_TRUE(format.cbRechtsbuendig->isEnabled());
    EXPECT_FALSE(format.NachkommaEdit->isEnabled());
    EXPECT_EQ(format.Caption(), "%BAR(IN0)");

    // One dialog is loaded again for each kind, so its controls have to be switched both ways. The
    // digits, for example, go off for BOOL and must come back for BIN.
    const struct {
        Byte Kind;
        bool Digits, Decimals, HighLow, Sign, Zeros, Right;
    } cases[] = {
        {ikInt, true, false, false, true, true, true},   {ikFixed, true, true, false, true, true, true},
        {ikExp, true, false, false, true, false, true},  {ikHex, true, false, false, false, false, false},
        {ikBool, false, false, true, false, false, false}, {ikBin, true, false, true, false, false, false},
        {ikString, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        TInsert insert;
        insert.InsertType = c.Kind;
        format.LoadInsert(insert, dlg.DisplayType);
        EXPECT_EQ(format.StellenEdit->isEnabled(), c.Digits) << int(c.Kind);
        EXPECT_EQ(format.NachkommaEdit->isEnabled(), c.Decimals) << int(c.Kind);
        EXPECT_EQ(format.HTextEdit->isEnabled(), c.HighLow) << int(c.Kind);
        EXPECT_EQ(format.cbVorzeichen->isEnabled(), c.Sign) << int(c.Kind);
        EXPECT_EQ(format.cbNullen->isEnabled(), c.Zeros) << int(c.Kind);
        EXPECT_EQ(format.cbRechtsbuendig->isEnabled(), c.Right) << int(c.Kind);
        // A string may fill the 16 columns like a bar, while the other kinds in the table stop at
        // 8 digits, BOOL included although its field is disabled.
        EXPECT_EQ(format.StellenEdit->MaxValue(), c.Kind == ikString ? 16 : 8) << int(c.Kind);
    }

    // Through the button: OK takes the settings over, Cancel drops them.
    dlg.Refresh();
    // The button works on the selected insert. The bar was added behind the dialog's back, so the
    // list has to be refreshed before row 0 can be selected.
    dlg.lbProgramm->setCurrentRow(0);
    // OK comes first and enters 12, then Cancel enters 3. The 12 found afterwards shows both that
    // OK stored its value and that Cancel left it alone.
    for (Integer result : {mrOk, mrCancel}) {
        // The click on FormatBtn opens the dialog modally and does not return before it closes.
        // The hook therefore has to be in place earlier and has to end the dialog itself.
        TFormHook hook({[&](TModalForm& form) {
            auto& f = static_cast<TLCDFormatDLG&>(form);
            f.StellenEdit->SetValue(result == mrOk ? 12 : 3);
            f.cbNullen->setChecked(false);
            f.cbRechtsbuendig->setChecked(false);
            f.HTextEdit->setText("#");
            Save(f, "LcdFormat");
            QTest::mouseClick(result == mrOk ? f.OKBtn : f.CancelBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(dlg.FormatBtn, Qt::LeftButton);
    }
    EXPECT_EQ(bar.Digits, 12);
    EXPECT_TRUE(bar.LeadingZeros);
    EXPECT_FALSE(bar.RightAlign);
    EXPECT_EQ(bar.HighText, "#");
}

TEST_F(LcdEditorTest, TextsInEachLanguage)
{
    const struct {
        Integer Language;
        const char* Screen;
        const char* Last;
        const char* Cancel;
        const char* Row;
        const char* Clear;
        const char* Input;
        const char* Digits;
    } cases[] = {
        {0, "Schirmauswahl", "Schirm 255 ($FF)", "&Abbrechen", "Zeile:", "Anzeige bei Stop löschen"_utf8, "Eingang 7",
         "Stellen:"},
        {1, "Screen select", "Screen 255 ($FF)", "&Cancel", "Row", "Clear display on stop", "Input 7", "Digits"},
        {2, "Écran choisi"_utf8, "Écran 255 ($FF)"_utf8, "&Annuler", "Ligne", "Affichage clair sur l´arrêt"_utf8, "Entrée 7"_utf8,
         "Chiffres"},
    };
    for (const auto& c : cases) {
        // The language is set before the dialogs are built, and both are built anew for each
        // language.
        LanguageIndex = c.Language;
        TLCDDlg dlg;
        EXPECT_EQ(dlg.gb_Screen->title(), QString::fromUtf8(c.Screen));
        EXPECT_EQ(dlg.cbScreen->count(), 256);
        EXPECT_EQ(dlg.cbScreen->itemText(255), QString::fromUtf8(c.Last));
        // The page number is repeated as two hexadecimal digits, with a leading zero where needed:
        // 10 gives $0A and 255 gives $FF.
        EXPECT_EQ(dlg.cbScreen->itemText(10).right(5), "($0A)");
        EXPECT_EQ(dlg.Button2->text(), QString::fromUtf8(c.Cancel));
        EXPECT_EQ(dlg.ZeileLabel->text(), QString::fromUtf8(c.Row));
        EXPECT_EQ(dlg.cb_clearOnStop->text(), QString::fromUtf8(c.Clear));
        EXPECT_EQ(dlg.cbKanal->itemText(7), QString::fromUtf8(c.Input));
        TLCDFormatDLG format(&dlg);
        EXPECT_EQ(format.StellenLabel->text(), QString::fromUtf8(c.Digits));

        // The look: a page with a value, a bar and a text on 4x20.
        dlg.TypeCombo->setCurrentIndex(12);
        TLCDScreen& page = Page(dlg, 3);
        Add(page, ikText, 1, 1, "Temperatur");
        Add(page, ikFixed, 1, 12);
        Add(page, ikBar, 2, 1).Digits = 20;
        Add(page, ikString, 4, 5);
        TFormHook hook({[&](TModalForm& form) {
            EXPECT_EQ(form.width(), 368);
            dlg.lbProgramm->setCurrentRow(1);
            Save(form, "LcdEditor");
            // The format dialog is opened with show and not modally, so the hook goes on at once
            // and can save its picture while the editor is still open.
            TLCDFormatDLG look(&dlg);
            look.LoadInsert(*page.Inserts[1], dlg.DisplayType);
            look.show();
            Save(look, "LcdFormatFixed");
        }});
        dlg.ShowModal();
    }
}

TEST_F(LcdEditorTest, TheDevicesSettingsOpenTheEditorOnCopiesOfItsPages)
{
    // CreateObjectByName looks the device up by its class name, so the classes have to be
    // registered before the first device is made.
    RegisterClass(TBTHardware::StaticClass());
    for (const TDeviceRow* row : LcdRows())
        RegisterClass(row->Class);
    for (Integer result : {mrOk, mrCancel}) {
        std::unique_ptr<TBTHardware> hardware(
            TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("TLCD"))));
        auto& lcd = static_cast<TLCD&>(*hardware->Device());
        std::vector<AnsiString> captions;
        // The first handler serves the settings sheet, the second the editor. The editor opens out
        // of the click on ChangeBtn, so the second runs while the first is still waiting in that
        // click.
        TFormHook hook({[&](TModalForm& form) {
                            auto& sheet = static_cast<TDefault_Dlg&>(form);
                            EXPECT_EQ(sheet.Caption(), "LCD");
                            for (const auto& row : sheet.Props->Rows)
                                captions.push_back(row->Caption);
                            // Row 1 is the address. The text is read as hexadecimal, so "278"
                            // becomes 0x278.
                            dynamic_cast<TEditPropEditor&>(*sheet.Props->Rows.at(1)->Editor).Edit->setText("278");
                            Save(sheet, "LcdSettings");
                            for (const auto& row : sheet.Props->Rows)
                                if (auto* editor = dynamic_cast<TDialogPropEditor*>(row->Editor))
                                    QTest::mouseClick(editor->ChangeBtn, Qt::LeftButton);
                            QTest::mouseClick(result == mrOk ? sheet.OKBtn : sheet.CancelBtn, Qt::LeftButton);
                        },
                        [&](TModalForm& form) {
                            auto& dlg = static_cast<TLCDDlg&>(form);
                            // The editor is one shared dialog, and the first pass leaves it on
                            // type 12 and page 9. Finding type 11 and page 0 in the second pass
                            // shows that it is loaded afresh from the device.
                            EXPECT_EQ(&dlg, &LCDDialog());
                            EXPECT_EQ(dlg.TypeCombo->currentIndex(), 11);
                            EXPECT_EQ(dlg.lbProgramm->item(0)->text(), "TEXT(\"[#0]\")");
                            dlg.TypeCombo->setCurrentIndex(12);
                            dlg.cbScreen->setCurrentIndex(9);
                            dlg.lbInsertType->setCurrentRow(ikTime);
                            QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
                            dlg.cb_clearOnStop->setChecked(true);
                            // Cancel here keeps the edits: the sheet decides.
                            QTest::mouseClick(dlg.Button2, Qt::LeftButton);
                        }});
        hardware->EditProperties();
        // The captions are read by index below, so a shorter list has to end the test here.
        ASSERT_GE(captions.size(), 4u);
        EXPECT_EQ(captions[0], "LPT1=0378 LPT2=0278 LPT3=03BC");
        EXPECT_EQ(captions[1], "Adresse [LPT]");
        EXPECT_EQ(captions[2], "LCD");
        EXPECT_EQ(captions[3], "Konfiguration");
        const bool ok = result == mrOk;
        EXPECT_EQ(lcd.Address, ok ? 0x278 : 0);
        EXPECT_EQ(lcd.ControlPort().DisplayType, ok ? 12 : 11);
        EXPECT_EQ(lcd.EditorScreen, ok ? 9 : 0);
        EXPECT_EQ(lcd.ClearOnStop, ok);
        // Page 9 starts with its own "[#9]" insert, and the time insert makes two. After Cancel on
        // the sheet the device still has just the first, although the editor had added the second
        // to its copy.
        EXPECT_EQ(lcd.Screens[9].Inserts.size(), ok ? 2u : 1u);
        EXPECT_EQ(lcd.Screens[9].Inserts.front()->Text, "[#9]");
    }
}

} // namespace
