// The switch element's settings dialog: filled from the element, the look
// groups, the blinking previews driven without waiting, the turn buttons, the
// user pictures loaded from real files, the lamp controls, the push-button
// default, OK against Cancel, the hotkey sheet and the help button.
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/SwitchPictures.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Works the switch's settings dialog through its real controls and compares dialog and element.
// Some tests build a TSchalterDlg and call FillFrom, which looks at the dialog alone. Others go
// through Edit, which runs the element's modal EditProperties while a form hook makes the changes
// and clicks OK or Cancel. Record and ReadBack take an element through its stored form, to show
// that nothing changed or that a value survives. Language, run-only mode, program folder and font
// source are global, so TearDown resets them even when a test stops halfway.
class SchalterDlg : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override
    {
        ResetFontSource();
        SetProgramFolder("");
        RunOnlyMode = false;
        LanguageIndex = 0;
        ResetGlobals();
    }

    // Opens the element's dialog, lets the action work on it and ends it with
    // OK or Cancel as a click would.
    static Integer Edit(TSchalter& element, const std::function<void(TSchalterDlg&)>& action, bool ok)
    {
        // The hook has to exist before EditProperties is called, since that call returns only when
        // the dialog has closed, and the click that closes it is made in here.
        TFormHook hook({[&](TModalForm& form) {
            auto* dlg = dynamic_cast<TSchalterDlg*>(&form);
            // The cast gives null for a form of another type; ASSERT then leaves the lambda before
            // dlg is used.
            ASSERT_NE(dlg, nullptr);
            action(*dlg);
            QTest::mouseClick(ok ? dlg->Button1 : dlg->Button2, Qt::LeftButton);
        }});
        return element.EditProperties();
    }

    // The element's record: what a project file would hold of it.
    static std::vector<Byte> Record(TSchalter& element)
    {
        TMemoryStream stream;
        TWriter writer(stream);
        element.WriteData(stream, writer);
        // Bytes still held by the writer would be missing from the stream without this flush, and
        // the record would come out short.
        writer.FlushBuffer();
        return stream.Bytes();
    }

    // A fresh element read from the element's record.
    static std::unique_ptr<TSchalter> ReadBack(TSchalter& element)
    {
        TMemoryStream stream(Record(element));
        TReader reader(stream);
        auto copy = std::make_unique<TSchalter>();
        copy->ReadData(stream, reader, 46);
        // The caller owns the copy. In an expression such as ReadBack(s)->Lamp->OuterBorderDepth()
        // it lives until the whole expression is evaluated, which is long enough for one check.
        return copy;
    }

    static void WriteBitmap(const QString& path, QSize size, QColor colour, QColor corner)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        // The odd pixel marks the top-left corner, so a test can tell which way the picture was
        // turned and which pixel the transparency is keyed by.
        picture.setPixelColor(0, 0, corner);
        ASSERT_TRUE(picture.save(path, "BMP"));
    }
};

TEST_F(SchalterDlg, IsFilledFromTheElement)
{
    struct TCase {
        Integer Look;
        TFarbe Colour;
        TSchalterTyp Type;
        Byte Turn;
        bool Default;
    };
    // Look, colour, type, turn and default differ from row to row, so a control filled from the
    // wrong field or left at its start value shows up in at least one of them.
    const TCase cases[] = {
        {TSchalter::LookPicture, rot, Drehschalter, 1, true},
        {TSchalter::LookButton, gruen, Wippe3, 0, false},
        {TSchalter::LookUser, blau, Kippschalter, 3, true},
        {TSchalter::LookLamp, gelb, Drucktaster, 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Look);
        TSchalter s;
        s.Turn = c.Turn;
        s.SetFarbe(c.Colour);
        s.SetTyp(c.Type);
        s.SetLook(c.Look);
        s.DefaultState = c.Default;
        s.SetHint("Motor 1");
        s.RuntimeAdjustable = true;
        s.Button->SetCaption("Start");
        // Three different bytes in each colour, and different ones in the two colours, reveal
        // swapped channels as well as swapped ends of the gradient.
        s.Button->SetBeginColor(0x102030);
        s.Button->SetEndColor(0x405060);
        s.Button->SetGradientStyle(gsVertical);
        s.Button->SetTextStyle(tsInset);
        s.ButtonFont.Style = fsItalic | fsStrikeOut;
        s.ButtonFont.Color = 0x0000C0;
        s.Lamp->SetLedPlasticColor(0x00A0FF);
        s.Lamp->SetLedClass(ialcTriangle);
        s.Lamp->SetOuterBorderDepth(5);
        // A switch that shows on has its button colours swapped: the dialog
        // still offers them as they are at rest.
        s.SetEingeschaltet(true);

        TSchalterDlg dlg;
        dlg.FillFrom(s);
        EXPECT_EQ(dlg.TypCombo->currentIndex(), c.Look);
        EXPECT_EQ(dlg.Caption(), "Motor 1");
        EXPECT_EQ(dlg.HintEdit->text(), "Motor 1");
        EXPECT_EQ(dlg.Typ->currentRow(), c.Type);
        EXPECT_EQ(dlg.Farbe->currentRow(), c.Colour);
        EXPECT_EQ(dlg.Turn, c.Turn);
        EXPECT_EQ(dlg.RB_DefOn->isChecked(), c.Default);
        EXPECT_EQ(dlg.RB_DefOff->isChecked(), !c.Default);
        EXPECT_TRUE(dlg.DefaultBox->isEnabled());
        EXPECT_TRUE(dlg.cb_Editierbar->isChecked());
        // A child of a dialog that was never shown does not count as hidden by itself, so this
        // proves an explicit hide. The box is filled all the same.
        EXPECT_TRUE(dlg.cb_Editierbar->isHidden());
        EXPECT_EQ(dlg.Text->text(), "Start");
        // Taking the colours straight from the button that shows on would give 0x405060 here and
        // 0x102030 on the next line.
        EXPECT_EQ(dlg.VonColShape->BrushColor, 0x102030u);
        EXPECT_EQ(dlg.bisColShape->BrushColor, 0x405060u);
        // The style lists work by position: entry 1 is gsVertical here, and entry 2 of the next
        // list is tsInset.
        EXPECT_EQ(dlg.cbVerlauf->currentIndex(), 1);
        EXPECT_EQ(dlg.cbFontFX->currentIndex(), 2);
        EXPECT_FALSE(dlg.BoldBtn->isChecked());
        EXPECT_TRUE(dlg.ItalicBtn->isChecked());
        EXPECT_TRUE(dlg.StrikeoutBtn->isChecked());
        EXPECT_EQ(dlg.FontColShape->BrushColor, 0x0000C0u);
        EXPECT_EQ(dlg.GradBtn1->Caption(), "Start");
        EXPECT_EQ(dlg.GradBtn1->BeginColor(), 0x102030u);
        EXPECT_EQ(dlg.GradBtn1->GradientStyle(), gsVertical);
        EXPECT_EQ(dlg.PlastikColShape->BrushColor, 0x00A0FFu);
        EXPECT_EQ(dlg.CB_Form->currentText(), "Dreieck");
        EXPECT_EQ(dlg.SE_Rand->Value(), 5);
        EXPECT_EQ(dlg.UserOnPicture, s.OnPicture);
        EXPECT_EQ(dlg.UserOffPicture, s.OffPicture);
        // The addresses are compared: the dialog works on the element's own hotkeys, not on a
        // copy. That is why hotkey changes outlive a Cancel of this dialog.
        ASSERT_EQ(dlg.Hotkeys, &s.Hotkeys);
        EXPECT_EQ(dlg.HotkeyActions, s.ExtraList);
    }
}

TEST_F(SchalterDlg, EachLookShowsItsGroupAndBlinksExceptTheButton)
{
    TSchalter s;
    TSchalterDlg dlg;
    dlg.FillFrom(s);
    // In the order of the look list, so that groups[look] is the one group expected to show.
    const QGroupBox* groups[] = {dlg.GB_Bitmap, dlg.GB_Button, dlg.GB_Btmap3, dlg.GB_Plastik};
    EXPECT_EQ(dlg.VorschauTimer->interval(), 1000);
    // The button look comes first and last: the timer has to start when the lamp is chosen and
    // stop again when the button follows a blinking look.
    for (int look : {1, 3, 0, 2, 1}) {
        SCOPED_TRACE(look);
        dlg.TypCombo->setCurrentIndex(look);
        // isVisibleTo() tells whether a group would show if the dialog did. isVisible() would be
        // false for all four, as the dialog is never opened.
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(groups[g]->isVisibleTo(&dlg), g == look);
        EXPECT_EQ(dlg.VorschauTimer->isActive(), look != TSchalter::LookButton);
    }
}

TEST_F(SchalterDlg, ThePreviewsBlinkOnEveryTick)
{
    TSchalter s;
    s.SetFarbe(gruen);
    s.SetTyp(Wippe1);
    TSchalterDlg dlg;
    dlg.FillFrom(s);
    // The switch picture: types 5 to 8 are shown at half their size.
    ASSERT_FALSE(dlg.PreviewState);
    EXPECT_EQ(dlg.PreviewPicture, SwitchPicture(gruen, Wippe1, false));
    EXPECT_EQ(dlg.Image1->size(), QSize(50, 72));
    // Calling the handler stands for one timeout and flips PreviewState. No event loop runs in
    // this test, so the real timer cannot add a tick of its own.
    dlg.VorschauTimerTimer();
    EXPECT_TRUE(dlg.PreviewState);
    EXPECT_EQ(dlg.PreviewPicture, SwitchPicture(gruen, Wippe1, true));
    dlg.Typ->setCurrentRow(Drehschalter);   // shown at once, in the current state
    EXPECT_EQ(dlg.PreviewPicture, SwitchPicture(gruen, Drehschalter, true));
    EXPECT_EQ(dlg.Image1->size(), QSize(40, 40));
    const QPoint offCentre = dlg.Image1->geometry().center() - dlg.VorschauPanel->rect().center();
    // Halving whole numbers can put the centre off by a pixel in each direction, which makes 2 the
    // largest distance accepted.
    EXPECT_LE(offCentre.manhattanLength(), 2);

    // The lamp: on with its rim pressed, off with it raised.
    dlg.TypCombo->setCurrentIndex(TSchalter::LookLamp);
    // The state was left on by the tick above and carries over to the new look, so this tick
    // switches the lamp off and the next one switches it on.
    dlg.VorschauTimerTimer();
    EXPECT_FALSE(dlg.Lampe->LedOn());
    EXPECT_EQ(dlg.Lampe->OuterBorderStyle(), iablsUp);
    dlg.VorschauTimerTimer();
    EXPECT_TRUE(dlg.Lampe->LedOn());
    EXPECT_EQ(dlg.Lampe->OuterBorderStyle(), iablsDown);

    // The user pictures follow the same state.
    dlg.TypCombo->setCurrentIndex(TSchalter::LookUser);
    // One picture is wide and the other tall, so the size of Image2 alone tells which of them is
    // shown. The state is on at this point, so the first tick brings the off picture.
    dlg.UserOnPicture = QImage(30, 10, QImage::Format_RGB32);
    dlg.UserOffPicture = QImage(10, 30, QImage::Format_RGB32);
    dlg.VorschauTimerTimer();
    EXPECT_EQ(dlg.Image2->size(), QSize(10, 30));
    dlg.VorschauTimerTimer();
    EXPECT_EQ(dlg.Image2->size(), QSize(30, 10));
}

TEST_F(SchalterDlg, TurnButtonsTurnThePreviewAndWrapAround)
{
    TSchalter s;   // flip switch II, 27 x 40
    TSchalterDlg dlg;
    dlg.FillFrom(s);
    const QImage start = dlg.PreviewPicture;
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(dlg.Turn, 1);
    // A quarter turn swaps the sides: 27 x 40 becomes 40 x 27.
    EXPECT_EQ(dlg.PreviewPicture.size(), QSize(40, 27));
    EXPECT_EQ(dlg.Image1->size(), QSize(40, 27));
    // Three more clicks take Turn from 1 over 2 and 3 back to 0. Quarter turns only move pixels,
    // so the picture must then equal the first one exactly.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(dlg.Turn, 0);
    EXPECT_EQ(dlg.PreviewPicture, start);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    // One step back from 0 wraps to 3 instead of going negative. Three quarter turns to the right
    // equal one to the left, which is how the expected picture is built below.
    EXPECT_EQ(dlg.Turn, 3);
    QImage left = start;
    RotateBitmap90Left(left);
    EXPECT_EQ(dlg.PreviewPicture, left);
}

TEST_F(SchalterDlg, CancelLeavesTheElementAsItWas)
{
    TSchalter s;
    s.SetHint("Pumpe");
    // Comparing whole records also catches changes to stored fields that the single checks at the
    // end do not name.
    const std::vector<Byte> before = Record(s);
    const Integer result = Edit(
        s,
        [](TSchalterDlg& dlg) {
            // The changes touch several groups at once, including the turn, so a control that
            // wrote to the element immediately instead of on OK would be noticed.
            dlg.TypCombo->setCurrentIndex(TSchalter::LookButton);
            dlg.Text->setText("Los");
            dlg.cbVerlauf->setCurrentIndex(1);
            dlg.HintEdit->setText("Anders");
            dlg.RB_DefOn->setChecked(true);
            dlg.Typ->setCurrentRow(Drehschalter2);
            QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
        },
        false);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(Record(s), before);
    EXPECT_EQ(s.Hint(), "Pumpe");
    EXPECT_EQ(s.Look(), TSchalter::LookPicture);
    EXPECT_FALSE(s.DefaultState);
}

TEST_F(SchalterDlg, OkAppliesEachLook)
{
    {
        SCOPED_TRACE("switch picture");
        TSchalter s;
        EXPECT_EQ(Edit(
                      s,
                      [](TSchalterDlg& dlg) {
                          dlg.Typ->setCurrentRow(Drehschalter2);
                          dlg.Farbe->setCurrentRow(rot);
                          QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
                          dlg.RB_DefOn->setChecked(true);
                          dlg.HintEdit->setText("Licht");
                      },
                      true),
                  mrOk);
        EXPECT_EQ(s.Typ(), Drehschalter2);
        EXPECT_EQ(s.Farbe(), rot);
        EXPECT_EQ(s.Turn, 1);
        EXPECT_TRUE(s.DefaultState);
        EXPECT_TRUE(s.State());   // the state follows the default
        EXPECT_EQ(s.Hint(), "Licht");
        // The expected picture is built from scratch: the on state, because the default was set to
        // on, turned right once for the single click. The element is square, so its size could not
        // show the turn.
        QImage on = SwitchPicture(rot, Drehschalter2, true);
        RotateBitmap90Right(on);
        EXPECT_EQ(s.OnPicture, on);
        EXPECT_EQ(s.size(), QSize(56, 56));
    }
    {
        SCOPED_TRACE("button");
        TSchalter s;
        // The answers are used up in order: the first click on a colour field gets 0x0000FF, the
        // second gets 0x00FF00.
        TModalHook colours({TModalAnswer::Colour(0x0000FF), TModalAnswer::Colour(0x00FF00)});
        QTemporaryDir folder;
        SetProgramFolder(folder.path().toStdString() + "/");   // the custom colours file
        Edit(
            s,
            [](TSchalterDlg& dlg) {
                dlg.TypCombo->setCurrentIndex(TSchalter::LookButton);
                dlg.Text->setText("&Pumpe");
                QTest::mouseClick(dlg.VonColShape, Qt::LeftButton);
                QTest::mouseClick(dlg.bisColShape, Qt::LeftButton);
                EXPECT_EQ(dlg.GradBtn1->BeginColor(), 0x0000FFu);   // the preview follows at once
                dlg.cbVerlauf->setCurrentIndex(1);
                dlg.cbFontFX->setCurrentIndex(1);
                QTest::mouseClick(dlg.BoldBtn, Qt::LeftButton);
                EXPECT_TRUE(dlg.GradBtn1->font().bold());
                dlg.RB_DefOn->setChecked(true);
            },
            true);
        // Put back while the temporary folder still exists; the folder is deleted at the end of
        // this block.
        SetProgramFolder("");
        EXPECT_EQ(s.Look(), TSchalter::LookButton);
        EXPECT_TRUE(s.Button->isVisibleTo(&s));
        EXPECT_FALSE(s.Lamp->isVisibleTo(&s));
        EXPECT_EQ(s.Button->Caption(), "&Pumpe");
        EXPECT_EQ(s.Button->GradientStyle(), gsVertical);
        EXPECT_EQ(s.Button->TextStyle(), tsRaised);
        // The raised text takes the first chosen colour as its highlight and the second as its
        // shadow. These two stay as chosen although the pressed button has its gradient colours
        // swapped.
        EXPECT_EQ(s.Button->TxtHiliteClr(), 0x0000FFu);
        EXPECT_EQ(s.Button->TxtShadowClr(), 0x00FF00u);
        EXPECT_EQ(s.ButtonFont.Style, fsBold);
        // The default state is on: the button shows pressed, with its colours
        // swapped, and the record keeps them at rest.
        EXPECT_TRUE(s.Button->Down());
        EXPECT_EQ(s.Button->BeginColor(), 0x00FF00u);
        // A second dialog must offer 0x0000FF again. If it took over the swapped 0x00FF00, the
        // next OK would store the two colours the wrong way round.
        TSchalterDlg again;
        again.FillFrom(s);
        EXPECT_EQ(again.VonColShape->BrushColor, 0x0000FFu);
    }
    {
        SCOPED_TRACE("lamp");
        TSchalter s;
        Edit(
            s,
            [](TSchalterDlg& dlg) {
                dlg.TypCombo->setCurrentIndex(TSchalter::LookLamp);
                dlg.CB_Form->setCurrentIndex(5);   // "Raute"
                dlg.cbWinkel->setCurrentIndex(1);
                dlg.SE_Rand->SetValue(8);
                // The preview lamp has to follow the list at once, before OK is clicked.
                EXPECT_EQ(dlg.Lampe->LedClass(), ialcRomb);
            },
            true);
        EXPECT_EQ(s.Look(), TSchalter::LookLamp);
        EXPECT_TRUE(s.Lamp->isVisibleTo(&s));
        EXPECT_FALSE(s.Button->isVisibleTo(&s));
        EXPECT_EQ(s.Lamp->LedClass(), ialcRomb);
        // Entry 1 is 90 degrees, kept as 900 tenths.
        EXPECT_EQ(s.Lamp->Angle(), 900);
        EXPECT_EQ(s.Lamp->OuterBorderDepth(), 8);
        // The lamp shows the element's state whatever the preview blinked to.
        EXPECT_FALSE(s.Lamp->LedOn());
        EXPECT_EQ(s.Lamp->OuterBorderStyle(), iablsUp);
        // The widest rim the dialog offers survives the record.
        EXPECT_EQ(ReadBack(s)->Lamp->OuterBorderDepth(), 8);
    }
}

TEST_F(SchalterDlg, LampAngleListAndTheLampsTenthsOfADegree)
{
    struct TCase {
        Integer ElementAngle;
        int Shown;   // -1: no selection
    };
    // The entries are quarter turns, so index times 900 gives the angle: 3 stands for 2700. An
    // angle of -900 is the same position and shares that entry, while 450 and 1234 match none and
    // leave the list without a selection.
    const TCase cases[] = {{0, 0}, {900, 1}, {1800, 2}, {2700, 3}, {-900, 3}, {450, -1}, {1234, -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ElementAngle);
        TSchalter s;
        s.Lamp->SetAngle(c.ElementAngle);
        TSchalterDlg dlg;
        dlg.FillFrom(s);
        EXPECT_EQ(dlg.cbWinkel->currentIndex(), c.Shown);
    }
    // 270 degrees is kept as -90, and opens as 270 again; an odd angle
    // survives an OK that did not touch the list.
    TSchalter s;
    Edit(
        s,
        [](TSchalterDlg& dlg) {
            dlg.TypCombo->setCurrentIndex(TSchalter::LookLamp);
            dlg.cbWinkel->setCurrentIndex(3);
        },
        true);
    EXPECT_EQ(s.Lamp->Angle(), -900);
    Edit(s, [](TSchalterDlg& dlg) { EXPECT_EQ(dlg.cbWinkel->currentText(), QString::fromUtf8("270°"_utf8)); }, true);
    s.Lamp->SetAngle(450);
    // The list has no selection here, so its index is -1. Taking that as a quarter turn would give
    // -1 x 900 = -900 instead of the 450 that must stay. The rim is changed to show that OK did
    // write the lamp's other settings.
    Edit(s, [](TSchalterDlg& dlg) { dlg.SE_Rand->SetValue(3); }, true);
    EXPECT_EQ(s.Lamp->Angle(), 450);
    EXPECT_EQ(s.Lamp->OuterBorderDepth(), 3);
}

TEST_F(SchalterDlg, ShapeListMapsToTheLampShapes)
{
    // The position in this array is the position in the shape list, in every language: entry 5 is
    // ialcRomb.
    const TIALedClass shapes[] = {ialcRect, ialcRound, ialcHalfCircle, ialcTriangle, ialcTrapezium, ialcRomb};
    TSchalter s;
    TSchalterDlg dlg;
    dlg.FillFrom(s);
    for (int i = 0; i < 6; ++i) {
        dlg.CB_Form->setCurrentIndex(i);
        EXPECT_EQ(dlg.Lampe->LedClass(), shapes[i]) << i;
        // A fresh dialog for each shape makes sure that the index comes from FillFrom and not from
        // an earlier selection. This covers the way from the element to the list; the lines above
        // cover the way from the list to the lamp.
        TSchalterDlg back;
        s.Lamp->SetLedClass(shapes[i]);
        back.FillFrom(s);
        EXPECT_EQ(back.CB_Form->currentIndex(), i);
    }
}

TEST_F(SchalterDlg, APushButtonsDefaultIsOffAndCannotBeChanged)
{
    TSchalter s;
    s.SetTaster(true);
    s.DefaultState = true;   // only a damaged file gives a push button this
    Edit(
        s,
        [](TSchalterDlg& dlg) {
            EXPECT_FALSE(dlg.DefaultBox->isEnabled());
            // Disabling a group box disables the controls in it, so neither radio button can be
            // clicked.
            EXPECT_FALSE(dlg.RB_DefOn->isEnabled());
            EXPECT_FALSE(dlg.RB_DefOff->isEnabled());
            EXPECT_TRUE(dlg.RB_DefOff->isChecked());
            // A push button has a hotkey action list of its own with two entries; the list offered
            // for a plain switch has five.
            EXPECT_EQ(dlg.HotkeyActions, (std::vector<AnsiString>{" --- ", "= PSH"}));
        },
        true);
    // OK writes the off default back, so passing through the dialog clears the value set above,
    // and the state follows it.
    EXPECT_FALSE(s.DefaultState);
    EXPECT_FALSE(s.State());
}

TEST_F(SchalterDlg, UserPicturesFromFiles)
{
    QTemporaryDir folder;
    const QString off = folder.path() + "/aus.bmp";
    const QString on = folder.path() + "/ein.bmp";
    const QString broken = folder.path() + "/kaputt.bmp";
    WriteBitmap(off, QSize(30, 20), Qt::red, Qt::white);
    WriteBitmap(on, QSize(30, 20), Qt::green, Qt::white);
    {
        // The block closes the file, and so finishes writing it, before the dialog tries to read
        // it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // It begins with the two letters that mark a bitmap file, so a glance at the first bytes
        // is not enough to refuse it; the picture has to fail to load.
        file.write("BM this is no picture");
    }
    auto name = [](const QString& path) { return TModalAnswer::File(path.toStdString()); };

    // Only the on picture: the off picture stays the element's own.
    TSchalter s;
    // A QImage shares its pixels until one side changes, so this copy keeps the old picture
    // whatever the dialog later puts into the element.
    const QImage elementOff = s.OffPicture;
    {
        TModalHook files({name(on)});
        Edit(
            s,
            [&](TSchalterDlg& dlg) {
                dlg.TypCombo->setCurrentIndex(TSchalter::LookUser);
                QTest::mouseClick(dlg.BitBtn4, Qt::LeftButton);
            },
            true);
        // Fatal when it fails, because the next line reads the first request.
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_EQ(files.Requests()[0].File.Filter, "Bitmaps (*.bmp)|*.bmp");
    }
    EXPECT_EQ(s.Look(), TSchalter::LookUser);
    EXPECT_EQ(s.OnPicture.size(), QSize(30, 20));
    EXPECT_EQ(s.OnPicture.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(s.OffPicture, elementOff);

    // Both, turned clockwise, transparent; an unreadable file is refused with
    // a message and leaves the picture as it was.
    {
        // The order follows the clicks below: the file for the off picture, the unreadable file
        // for the on picture, then the OK that dismisses its message.
        TModalHook answers({name(off), name(broken), TModalAnswer::Button(IDOK)});
        Edit(
            s,
            [&](TSchalterDlg& dlg) {
                QTest::mouseClick(dlg.BitBtn3, Qt::LeftButton);
                QTest::mouseClick(dlg.BitBtn4, Qt::LeftButton);
                // Still the green picture accepted in the first run, since the element brought it
                // into this dialog.
                EXPECT_EQ(dlg.UserOnPicture.pixelColor(5, 5), QColor(Qt::green));
                QTest::mouseClick(dlg.BitBtn6, Qt::LeftButton);
                EXPECT_EQ(dlg.UserOffPicture.size(), QSize(20, 30));
                dlg.cb_Transparent->setChecked(true);
                // Keyed by the turned picture's top-left pixel, as the
                // element paints it: the red face, not the white corner.
                const QImage shown = dlg.Image2->pixmap().toImage();
                EXPECT_EQ(shown.size(), QSize(20, 30));
                // The clockwise turn moves the white corner from (0, 0) to (19, 0) of the 20 x 30
                // picture and brings red to the top left. Red therefore becomes transparent and
                // the white pixel stays opaque.
                EXPECT_EQ(shown.pixelColor(5, 5).alpha(), 0);
                EXPECT_EQ(shown.pixelColor(19, 0).alpha(), 255);
            },
            true);
        ASSERT_EQ(answers.Requests().size(), 3u);
        EXPECT_EQ(answers.Requests()[2].Kind, TModalKind::MessageBox);
        EXPECT_NE(answers.Requests()[2].Text.find("kaputt.bmp"), std::string::npos);
    }
    EXPECT_EQ(s.OffPicture.size(), QSize(20, 30));
    EXPECT_EQ(s.OffPicture.pixelColor(5, 5), QColor(Qt::red));
    // The on picture was not loaded again in this run, yet it is turned as well: one click turns
    // both pictures.
    EXPECT_EQ(s.OnPicture.size(), QSize(20, 30));
    EXPECT_TRUE(s.GetBisteTransparent());

    // The pictures travel in the record.
    EXPECT_EQ(ReadBack(s)->OffPicture.convertToFormat(QImage::Format_RGB32),
              s.OffPicture.convertToFormat(QImage::Format_RGB32));
}

TEST_F(SchalterDlg, APictureTooLargeForTheRecordIsRefused)
{
    QTemporaryDir folder;
    // Small as a PNG file, too large as a bitmap in the project file.
    const QString big = folder.path() + "/gross.png";
    // A single colour compresses to a small PNG, but the pixels take 5000 x 5000 x 4 = 100,000,000
    // bytes unpacked. The picture of 200 x 200 that is accepted below takes 160,000.
    QImage picture(5000, 5000, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(big, "PNG"));
    EXPECT_FALSE(FitsSwitchRecord(picture));
    EXPECT_TRUE(FitsSwitchRecord(QImage(200, 200, QImage::Format_RGB32)));
    TSchalter s;
    TSchalterDlg dlg;
    dlg.FillFrom(s);
    TModalHook answers({TModalAnswer::Button(IDOK)});
    // The refusal shows as a false result, an unchanged picture and exactly one message, which the
    // queued OK answers.
    EXPECT_FALSE(dlg.LoadUserPictureFile(1, big.toStdString()));
    EXPECT_EQ(dlg.UserOnPicture, s.OnPicture);
    EXPECT_EQ(answers.Requests().size(), 1u);
}

TEST_F(SchalterDlg, HotkeysAreEditedInTheSharedSheetAndKeptOnCancel)
{
    TSchalter s;
    std::vector<AnsiString> captions;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = dynamic_cast<TSchalterDlg&>(form);
        // The sheet opens while the outer hook is still running, so its own hook has to be in
        // place before the click on HotBtn. That click returns only after the sheet has been
        // closed.
        TFormHook sheetHook({[&](TModalForm& sheet) {
            auto& d = dynamic_cast<TDefault_Dlg&>(sheet);
            EXPECT_EQ(d.Caption(), "Hotkeys");
            for (const auto& row : d.Props->Rows)
                captions.push_back(row->Caption);
            auto* first = dynamic_cast<THotkeyPropEditor*>(d.Props->Rows[0]->Editor);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->ActionList->count(), 5);
            first->KeyList->setCurrentIndex(11);   // " < A >"
            first->ActionList->setCurrentIndex(2);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(dlg.HotBtn, Qt::LeftButton);
        // The sheet was ended with OK and this dialog is now cancelled. The hotkey must stay set,
        // because the sheet wrote to the element's own list.
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    }});
    EXPECT_EQ(s.EditProperties(), mrCancel);
    ASSERT_EQ(captions.size(), 10u);
    EXPECT_EQ(captions[0], "Hotkey 1");
    EXPECT_EQ(captions[9], "Hotkey 10");
    EXPECT_EQ(s.Hotkeys[0]->Key, 'A');
    EXPECT_EQ(s.Hotkeys[0]->ActionIndex, 2);
}

TEST_F(SchalterDlg, TextsInTheThreeLanguages)
{
    struct TCase {
        Integer Language;
        const char* Title;
        const char* Cancel;
        const char* Look3;
        const char* Type8;
        const char* Shape5;
    };
    const TCase cases[] = {
        {0, "Schalter / Taster", "A&bbrechen", "Plastiklampenschalter", "Wippschalter mit Beleuchtung II", "Raute"},
        {1, "Switch / Push button", "&Cancel", "Plastic lamp switch", "Bob switch with illumination II", "Rhomb"},
        {2, "Interrupteur / Bouton-poussoir", "&Annuler", "Interrupteur avec lampe plastique",
         "Modèle à bascule avec éclairage - 2"_utf8, "Losange"},
    };
    for (const TCase& c : cases) {
        // Set before the dialog is built, because the texts are checked right after construction
        // with no further call.
        LanguageIndex = c.Language;
        TSchalterDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.Title));
        EXPECT_EQ(dlg.Button2->text(), QString::fromUtf8(c.Cancel));
        EXPECT_EQ(dlg.TypCombo->itemText(3), QString::fromUtf8(c.Look3));
        EXPECT_EQ(dlg.Typ->item(8)->text(), QString::fromUtf8(c.Type8));
        EXPECT_EQ(dlg.CB_Form->itemText(5), QString::fromUtf8(c.Shape5));
        // The counts must be the same in each language, since the entries are used by position.
        EXPECT_EQ(dlg.cbFontFX->count(), 3);
        EXPECT_EQ(dlg.cbVerlauf->count(), 2);
        // Texts the form keeps in every language.
        EXPECT_EQ(dlg.DefaultBox->title(), "Default");
        EXPECT_EQ(dlg.GroupBox7->title(), "Design");
        EXPECT_EQ(dlg.cb_Transparent->text(), "&transparent");
    }
}

TEST_F(SchalterDlg, TheCaptionIsTheElementsHint)
{
    for (const char* hint : {"Netz", ""}) {
        TSchalter s;
        s.SetHint(hint);
        // Starts as a text that is none of the hints, so the check cannot pass if the action never
        // ran.
        QString shown = "-";
        Edit(s, [&](TSchalterDlg& dlg) { shown = dlg.windowTitle(); }, false);
        EXPECT_EQ(shown, QString::fromUtf8(hint));
    }
}

TEST_F(SchalterDlg, FontControlsDriveThePreviewButtonAndTheElementsFont)
{
    // A fixed list of two families makes the test independent of the fonts installed on the
    // machine.
    FontSource().Families = [] {
        return std::vector<std::pair<QString, int>>{{"Alpha Sans", TrueTypeFontType}, {"Beta Serif", TrueTypeFontType}};
    };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{TUCLFontFace{}}; };
    TSchalter s;
    s.ButtonFont.Name = "Alpha Sans";
    s.ButtonFont.Height = FontHeightForSize(10);
    Edit(
        s,
        [](TSchalterDlg& dlg) {
            dlg.TypCombo->setCurrentIndex(TSchalter::LookButton);
            EXPECT_EQ(dlg.cbFontName->currentText(), "Alpha Sans");
            EXPECT_EQ(dlg.cbFontSize->currentText(), "10");
            dlg.cbFontName->setCurrentIndex(dlg.cbFontName->findText("Beta Serif"));
            EXPECT_EQ(dlg.PreviewFont.Name, "Beta Serif");
            // The size list takes no typing; a size chosen from it counts as well.
            EXPECT_EQ(dlg.cbFontSize->lineEdit(), nullptr);
            // findText() gives -1 for a missing entry, and selecting -1 would merely clear the
            // list, so the size is checked first.
            ASSERT_GE(dlg.cbFontSize->findText("18"), 0);
            dlg.cbFontSize->setCurrentIndex(dlg.cbFontSize->findText("18"));
            EXPECT_EQ(dlg.PreviewFont.Height, FontHeightForSize(18));
            // At 96 dots per inch, 18 points are 18 x 96 / 72 = 24 pixels. The font record holds
            // the same size as a height of -24.
            EXPECT_EQ(dlg.GradBtn1->font().pixelSize(), 24);
        },
        true);
    ResetFontSource();
    EXPECT_EQ(s.ButtonFont.Name, "Beta Serif");
    EXPECT_EQ(s.ButtonFont.Height, -24);
    EXPECT_EQ(s.Button->font().pixelSize(), 24);
}

// A size the list does not offer (from a project file) shows in the list
// and stays: through the dialog untouched, and when another font name is
// picked. The list's own sizes are still offered.
TEST_F(SchalterDlg, ASizeTheListDoesNotOfferShowsAndStays)
{
    FontSource().Families = [] {
        return std::vector<std::pair<QString, int>>{{"Alpha Sans", TrueTypeFontType}, {"Beta Serif", TrueTypeFontType}};
    };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{TUCLFontFace{}}; };
    for (const int size : {13, 7, 30}) {
        SCOPED_TRACE(size);
        TSchalter s;
        s.ButtonFont.Name = "Alpha Sans";
        s.ButtonFont.Height = FontHeightForSize(size);
        // Both passes work on the same element, so the order matters: the first must leave name
        // and size untouched, or the second would start from something else.
        for (const bool otherName : {false, true})
            Edit(
                s,
                [&](TSchalterDlg& dlg) {
                    dlg.TypCombo->setCurrentIndex(TSchalter::LookButton);
                    EXPECT_EQ(dlg.cbFontSize->currentText(), QString::number(size));
                    EXPECT_EQ(dlg.cbFontSize->GetFontSize(), size);
                    EXPECT_GE(dlg.cbFontSize->findText("18"), 0);
                    if (otherName)
                        dlg.cbFontName->setCurrentIndex(dlg.cbFontName->findText("Beta Serif"));
                    // Checked in both passes: choosing another family must not move the size to
                    // one that the list offers.
                    EXPECT_EQ(dlg.cbFontSize->currentText(), QString::number(size));
                    EXPECT_EQ(dlg.PreviewFont.Height, FontHeightForSize(size));
                },
                true);
        EXPECT_EQ(s.ButtonFont.Name, "Beta Serif");
        EXPECT_EQ(s.ButtonFont.Height, FontHeightForSize(size));
    }
    ResetFontSource();
}

TEST_F(SchalterDlg, TheLampColourComesFromTheColourChooser)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    // A single answer is queued for the single click on the colour field; the preview lamp shows
    // the colour before OK, the element only gets it afterwards.
    TModalHook colours({TModalAnswer::Colour(0x00C000)});
    TSchalter s;
    Edit(
        s,
        [](TSchalterDlg& dlg) {
            dlg.TypCombo->setCurrentIndex(TSchalter::LookLamp);
            QTest::mouseClick(dlg.PlastikColShape, Qt::LeftButton);
            EXPECT_EQ(dlg.Lampe->LedPlasticColor(), 0x00C000u);
        },
        true);
    SetProgramFolder("");
    EXPECT_EQ(s.Lamp->LedPlasticColor(), 0x00C000u);
}

TEST_F(SchalterDlg, TheHelpButtonOpensTheDialogsPage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("help"));
    QFile page(folder.path() + "/help/17900.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // An empty page is enough, as the test looks at which file is requested and not at what is in
    // it.
    page.close();
    SetProgramFolder(folder.path().toStdString() + "/");
    std::vector<QUrl> opened;
    // Records the address instead of opening a browser. The lambda refers to a local vector, so it
    // has to be removed again before the test ends.
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    TSchalterDlg dlg;
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    // Qt sends this event to a window when the help button in its title bar is pressed.
    // sendEvent() delivers it directly, so the opener has been called by the time it returns.
    QEvent helpButton(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&dlg, &helpButton);
    SetHelpOpener({});
    SetProgramFolder("");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("help/17900.html"));
    // The run-only program has no help.
    RunOnlyMode = true;
    TSchalterDlg runOnly;
    EXPECT_FALSE(runOnly.windowFlags() & Qt::WindowContextHelpButtonHint);
    RunOnlyMode = false;
}

} // namespace
