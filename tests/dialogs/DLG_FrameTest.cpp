/*
 * Tests the dialog that edits the frame and background of a panel element. Each fixture test
 * passes a TPanelLook through Edit, which loads it, runs the dialog modally with a scripted
 * action, and stores the look only after OK. Inside the action the tests work the controls and
 * check the preview; afterwards they check the look. The program folder, PanelDefaultColor and
 * LanguageIndex are set up around each test. The language tests build their own dialogs, since the
 * language has to be chosen before construction.
 */
#include "dialogs/DLG_Frame.h"

#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The colour the dialog takes for the surrounding panel. It differs from both colours of
// ElementLook, so a test can tell a followed colour from an own one.
constexpr TColor PanelColour = 14215660;

// Inner bevel 1 is drawn lowered and outer bevel 2 raised. On each side the frame takes 2 for the
// outer bevel, 3 for the border and 2 for the inner bevel, 7 pixels together; the preview geometry
// is checked against this sum.
TPanelLook ElementLook()
{
    TPanelLook look;
    look.InnerBevel = 1;
    look.OuterBevel = 2;
    look.BevelWidth = 2;
    look.BorderWidth = 3;
    look.Color = 0x00FF00;
    look.BackgroundColor = 0x0000FF;
    return look;
}

// googletest builds a new fixture for each test, so Dlg starts fresh each time. It is constructed
// before SetUp runs, so a language set inside a test body comes too late for its texts.
class FrameDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder lies in a temporary directory for the length of a test. TearDown
        // clears the setting before the fixture's members, and with them the directory, are
        // destroyed.
        SetProgramFolder(folder.path().toStdString() + "/");
        Dlg.PanelDefaultColor = PanelColour;
    }
    void TearDown() override
    {
        SetProgramFolder("");
        LanguageIndex = 0;
    }
    // Shows the dialog on the look; the action works it, the look comes back
    // only with OK.
    Integer Edit(TPanelLook& look, TFormHook::TAction action)
    {
        // The look is loaded before the modal run, so the action already sees its values. The hook
        // must live until ShowModal returns, because the action runs inside that call. An action
        // that ends without closing the dialog leads to a cancelled result, and the look then
        // stays as it was.
        Dlg.LoadLook(look);
        TFormHook hook({std::move(action)});
        const Integer result = Dlg.ShowModal();
        if (result == mrOk)
            Dlg.StoreLook(look);
        return result;
    }
    QTemporaryDir folder;
    TPanelDlg Dlg;
};

TEST_F(FrameDialog, PreviewShowsTheLoadedLook)
{
    TPanelLook look = ElementLook();
    Edit(look, [&](TModalForm&) {
        const auto* panel = Dlg.VorschauPanel;
        EXPECT_TRUE(panel->isVisibleTo(&Dlg));
        EXPECT_EQ(panel->Color, 0x00FF00);
        EXPECT_EQ(panel->BevelInner, 1);
        EXPECT_EQ(panel->BevelOuter, 2);
        EXPECT_EQ(panel->BevelWidth, 2);
        EXPECT_EQ(panel->BorderWidth, 3);
        EXPECT_EQ(Dlg.VorschauShape->BrushColor, 0x0000FF);
        // The background shape fills what the frame leaves free. With 7 pixels on each side of a
        // 121 by 49 panel it starts at (7, 7) and measures 107 by 35.
        EXPECT_EQ(Dlg.VorschauShape->geometry(), QRect(7, 7, 121 - 14, 49 - 14));

        // The panel is rendered to an image and probed on its way inwards: pixels 0 and 1 are the
        // outer bevel, 2 to 4 the border, 5 and 6 the inner bevel, and the shape starts at 7. A
        // raised bevel is light at the top left and dark at the bottom right, a lowered one dark
        // at the top left.
        const QImage picture = Dlg.VorschauPanel->grab().toImage();
        EXPECT_EQ(picture.pixel(0, 0), ColorToQColor(clBtnHighlight).rgb());    // raised outer bevel
        EXPECT_EQ(picture.pixel(120, 48), ColorToQColor(clBtnShadow).rgb());
        EXPECT_EQ(picture.pixel(3, 3), ColorToQColor(0x00FF00).rgb());        // the border
        EXPECT_EQ(picture.pixel(5, 5), ColorToQColor(clBtnShadow).rgb());     // lowered inner bevel
        EXPECT_EQ(picture.pixel(60, 24), ColorToQColor(0x0000FF).rgb());      // the background shape

        Dlg.cb_Outer->setCurrentIndex(0);   // a change updates the preview
        Dlg.se_Border->SetValue(0);
        EXPECT_EQ(panel->BevelOuter, 0);
        // Without the outer bevel and the border only the inner bevel of width 2 is left, so the
        // shape moves to (2, 2) and grows to 117 by 45.
        EXPECT_EQ(Dlg.VorschauShape->geometry(), QRect(2, 2, 121 - 4, 49 - 4));
    });
}

TEST_F(FrameDialog, OkWritesTheSettingsBackAndCancelLeavesThem)
{
    TPanelLook look = ElementLook();
    // The same changes are made twice on one look, first with Cancel and then with OK, so the
    // button alone accounts for the different outcome.
    EXPECT_EQ(Edit(look, [&](TModalForm&) {
                  Dlg.cb_Inner->setCurrentIndex(2);
                  Dlg.se_Bevel->SetValue(4);
                  QTest::mouseClick(Dlg.CancelBtn, Qt::LeftButton);
              }),
              mrCancel);
    EXPECT_EQ(look.InnerBevel, 1);
    EXPECT_EQ(look.BevelWidth, 2);

    EXPECT_EQ(Edit(look, [&](TModalForm&) {
                  Dlg.cb_Inner->setCurrentIndex(2);
                  Dlg.se_Bevel->SetValue(4);
                  Dlg.se_Border->SetValue(0);
                  QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
              }),
              mrOk);
    EXPECT_EQ(look.InnerBevel, 2);
    EXPECT_EQ(look.OuterBevel, 2);
    EXPECT_EQ(look.BevelWidth, 4);
    EXPECT_EQ(look.BorderWidth, 0);
    EXPECT_EQ(look.Color, 0x00FF00);
    EXPECT_FALSE(look.ColorFollowsPanel);
}

// A "space" bevel (stored 3) has no item in the lists: they show none, an
// untouched OK keeps it, and a choice replaces it.
TEST_F(FrameDialog, ASpaceBevelShowsNoItemAndStaysUntilAnotherIsChosen)
{
    // Choosing one list must not touch the other bevel: "inner chosen" ends with 1 and the
    // untouched 3.
    const struct {
        const char* Name;
        Integer InnerChoice;   // -1: left as shown
        Integer OuterChoice;
        Integer Inner;
        Integer Outer;
    } cases[] = {
        {"untouched", -1, -1, 3, 3},
        {"inner chosen", 1, -1, 1, 3},
        {"outer chosen", -1, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPanelLook look = ElementLook();
        look.InnerBevel = 3;
        look.OuterBevel = 3;
        // These start at 0 so that the -1 expected below can only come from the lists themselves.
        // They are filled in the action, while the dialog is still loaded with this look.
        Integer shownInner = 0;
        Integer shownOuter = 0;
        Integer previewInner = 0;
        Edit(look, [&](TModalForm&) {
            shownInner = Dlg.cb_Inner->currentIndex();
            shownOuter = Dlg.cb_Outer->currentIndex();
            previewInner = Dlg.VorschauPanel->BevelInner;
            if (c.InnerChoice >= 0)
                Dlg.cb_Inner->setCurrentIndex(c.InnerChoice);
            if (c.OuterChoice >= 0)
                Dlg.cb_Outer->setCurrentIndex(c.OuterChoice);
            QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(shownInner, -1);
        EXPECT_EQ(shownOuter, -1);
        EXPECT_EQ(previewInner, 3);   // the preview draws the bevel as it is
        EXPECT_EQ(look.InnerBevel, c.Inner);
        EXPECT_EQ(look.OuterBevel, c.Outer);
    }
}

TEST_F(FrameDialog, FollowingThePanelTakesThePanelColour)
{
    TPanelLook look = ElementLook();
    Edit(look, [&](TModalForm&) {
        Dlg.rb_Anpassen->click();
        // Following the panel replaces the shown colour at once, both in the colour field and in
        // the preview; the look itself receives it on OK.
        EXPECT_EQ(Dlg.ColorShape->BrushColor, PanelColour);
        EXPECT_EQ(Dlg.VorschauPanel->Color, PanelColour);
        Dlg.rb_BK_Anpassen->click();
        EXPECT_EQ(Dlg.BK_Shape->BrushColor, PanelColour);
        QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(look.ColorFollowsPanel);
    EXPECT_EQ(look.Color, PanelColour);
    EXPECT_TRUE(look.BackgroundFollowsPanel);
    EXPECT_EQ(look.BackgroundColor, PanelColour);

    // Loaded as following the panel, the shapes show the panel's colour.
    look.Color = 0x123456;
    // The look still follows the panel from the run above. Its stored 0x123456 must therefore give
    // way to the panel's new colour 0x654321 when the dialog is loaded again.
    Dlg.PanelDefaultColor = 0x654321;
    Edit(look, [&](TModalForm&) { EXPECT_EQ(Dlg.ColorShape->BrushColor, 0x654321); });
}

TEST_F(FrameDialog, ClickingAShapeChoosesItsColourAndSwitchesToOwnColour)
{
    TPanelLook look = ElementLook();
    look.ColorFollowsPanel = true;
    look.BackgroundFollowsPanel = true;
    // The answers are used in the order the colour chooser is opened: the first click gets
    // 0xABCDEF, the second is cancelled.
    TModalHook colours({TModalAnswer::Colour(0xABCDEF), TModalAnswer::Cancel()});
    Edit(look, [&](TModalForm&) {
        QTest::mouseClick(Dlg.ColorShape, Qt::LeftButton);
        EXPECT_TRUE(Dlg.rb_Individuell->isChecked());
        EXPECT_EQ(Dlg.ColorShape->BrushColor, 0xABCDEF);
        EXPECT_EQ(Dlg.VorschauPanel->Color, 0xABCDEF);
        QTest::mouseClick(Dlg.BK_Shape, Qt::LeftButton);   // cancelled: the colour stays
        // The switch to an own colour happens even though the chooser was cancelled. The colour
        // shown before, here the panel's, then becomes the own colour.
        EXPECT_TRUE(Dlg.rb_BK_Individuell->isChecked());
        EXPECT_EQ(Dlg.BK_Shape->BrushColor, PanelColour);
        QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(look.ColorFollowsPanel);
    EXPECT_EQ(look.Color, 0xABCDEF);
    EXPECT_FALSE(look.BackgroundFollowsPanel);
}

TEST_F(FrameDialog, TransparentHidesThePreviewAndDisablesTheSettings)
{
    TPanelLook look = ElementLook();
    Edit(look, [&](TModalForm&) {
        // A mix of group boxes and single controls. QWidget::isEnabled is also false when a parent
        // is disabled, so the check holds whichever level the dialog switches.
        const std::vector<QWidget*> settings = {Dlg.GroupBox1, Dlg.GroupBox2, Dlg.GroupBox4, Dlg.se_Border,
                                                Dlg.cb_Inner,  Dlg.rb_Anpassen, Dlg.BK_Shape};
        QTest::mouseClick(Dlg.cb_Transparent, Qt::LeftButton);
        EXPECT_FALSE(Dlg.VorschauPanel->isVisibleTo(&Dlg));
        for (QWidget* w : settings)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(Dlg.cb_Transparent->isEnabled());
        // A second click must bring back the preview and the settings; the third one sets the box
        // again so that OK stores a transparent look.
        QTest::mouseClick(Dlg.cb_Transparent, Qt::LeftButton);
        EXPECT_TRUE(Dlg.VorschauPanel->isVisibleTo(&Dlg));
        for (QWidget* w : settings)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(Dlg.cb_Transparent, Qt::LeftButton);
        QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(look.Transparent);

    // Opened on a transparent element, the settings start disabled.
    Edit(look, [&](TModalForm&) { EXPECT_FALSE(Dlg.se_Bevel->isEnabled()); });
}

// Does without the fixture, because its dialog would already have been built in the language valid
// before the test body.
TEST(FrameDialogTexts, FollowTheLanguage)
{
    const struct {
        Integer Language;
        const char* Caption;
        const char* Raised;
        const char* Follow;
    } cases[] = {
        {0, "Rahmen & Hintergrund", "Erh\xF6hung", "an &Frontplatte anpassen"},
        {1, "Frame & Background", "Raised", "&match with frontpanel"},
        {2, "Cadre & Fond", "Sur\xE9lev\xE9", "a&dapter avant panneau de contr\xF4le"},
    };
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        TPanelDlg dlg;
        EXPECT_EQ(dlg.Caption(), c.Caption);
        // Item 2 is the raised bevel, so the position in the list equals the stored value 2 used
        // in ElementLook.
        EXPECT_EQ(QStringToAnsi(dlg.cb_Outer->itemText(2)), c.Raised);
        EXPECT_EQ(QStringToAnsi(dlg.rb_Anpassen->text()), c.Follow);
    }
    LanguageIndex = 0;
}

// Every text of the dialog has room in each language: nothing is cut, and
// every control lies inside its group and the dialog.
TEST_F(FrameDialog, EveryTextFitsInEachLanguage)
{
    for (Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        TPanelDlg dlg;
        for (QWidget* text : std::initializer_list<QWidget*>{dlg.rb_Individuell, dlg.rb_Anpassen, dlg.rb_BK_Individuell,
                                                             dlg.rb_BK_Anpassen, dlg.cb_Transparent}) {
            SCOPED_TRACE(text->objectName().toStdString());
            // Check boxes and radio buttons keep their text on one line, so a width below the size
            // hint would cut it.
            EXPECT_GE(text->width(), text->sizeHint().width());
        }
        for (QWidget* control : dlg.findChildren<QWidget*>()) {
            QWidget* parent = control->parentWidget();
            // Only direct children of the dialog or of a group box are measured. Pop-up windows
            // and the inner parts of compound controls, such as the edit inside a spin box, have
            // their own layout and are skipped.
            if (control->isWindow() || (parent != &dlg && !qobject_cast<QGroupBox*>(parent)))
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            // geometry() is given in the parent's coordinates, so it can be compared with the
            // parent's own rectangle directly.
            EXPECT_TRUE(parent->rect().contains(control->geometry()));
        }
    }
    LanguageIndex = 0;
}

}   // namespace
