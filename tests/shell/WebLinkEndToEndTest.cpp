// The front panel published while the board runs: a peer speaking the
// web-server add-on's side asks for the page of a switch and an LED, sends
// the switch's click as a browser does, and asks again. The LED's picture on
// the page and the board's output follow the switch.
#include "shell/ShellFixture.h"
#include "support/WebAddOnPeer.h"

#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "ui/controls/UCLHiTimer.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

class WebLinkEndToEndTest : public TShellFixture {
protected:
    void TearDown() override
    {
        if (form_) {
            form_->SB_StopClick();
            Control<TUCLHiTimer>(*form_, "SimTimer")->SetEnabled(false);
        }
        TShellFixture::TearDown();
    }
};

// The LED's colour in the middle of its published picture.
QColor Middle(const QImage& picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

TEST_F(WebLinkEndToEndTest, ABrowsersClickOnTheSwitchReachesTheBoardAndTheLedsPicture)
{
    TWebAddOnPeer peer;
    WebLinkPort = peer.Port();
    QTemporaryDir base;
    TForm1& form = Create();
    TPlatine& board = *form.MainBoard;
    TIOBauteil* sw = Paste(board, "TBTSchalter");
    TIOBauteil* led = Paste(board, "TBTLed");
    ASSERT_TRUE(sw && led);
    Wire(board, sw->Outputs[0], led->Inputs[0]);
    auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
    panel.SetWebMode(1);   // only while running
    EXPECT_FALSE(peer.Accept(200));
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);   // steps on the timer, so the test's loop runs them
    form.StartSimulation();
    ASSERT_TRUE(SimulationRunning);
    ASSERT_TRUE(peer.Accept());

    ASSERT_TRUE(peer.SendLine("Name?") && peer.SendLine(base.path().toStdString() + "/"));
    ASSERT_TRUE(peer.ReadLine() && peer.ReadLine());
    ASSERT_TRUE(peer.SendLine("5"));
    const auto page = peer.RequestPage("0");
    ASSERT_TRUE(page);
    // The link's action key is in the program's own link.
    ASSERT_FALSE(peer.ActionKey.empty());
    const AnsiString click =
        "<A HREF=\"/Details?ClientNo=5&FPLNo=0&Control=MainModul.S1&Action=2&Key=" + peer.ActionKey + "\">";
    EXPECT_NE(std::find_if(page->begin(), page->end(), [&](const AnsiString& l) { return l.starts_with(click); }),
              page->end());
    const QString ledPicture = base.path() + "/TempFiles/5.MainModul.LED1.JPG";   // the program is client 5
    const QColor dark = Middle(QImage(ledPicture));
    EXPECT_EQ(sw->Outputs[0].Value, 0.0L);

    // The browser's click as the add-on passes it on; the page after it.
    ASSERT_TRUE(peer.SendLine("Action!") && peer.SendLine("ClientNo=5&FPLNo=0&Control=MainModul.S1&Action=2") &&
                peer.SendLine("2"));
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return sw->Outputs[0].Value != 0.0L; }));
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return dynamic_cast<TPLED*>(led->PanelElement)->GetEingeschaltet(); }));
    const auto after = peer.RequestPage("0");
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[1], "<meta http-equiv=\"refresh\" content=\"5\">");
    const QColor lit = Middle(QImage(ledPicture));
    EXPECT_GT(lit.green(), dark.green() + 60) << dark.name().toStdString() << " " << lit.name().toStdString();
    EXPECT_TRUE(dynamic_cast<TSchalter*>(sw->PanelElement)->GetEingeschaltet());

    // Stopping the run stops a link that publishes only while running.
    form.SB_StopClick();
    EXPECT_TRUE(peer.ClosedByProgram());
    EXPECT_FALSE(panel.WebServerRunning());
}

// Publishing "only while running": a delete on the stopped board pauses the
// link and asks for it again afterwards; the edited panel stays unpublished
// whichever way the delete comes.
TEST_F(WebLinkEndToEndTest, ADeleteOnTheStoppedBoardConnectsNoPanelThatPublishesOnlyWhileRunning)
{
    const struct {
        const char* Name;
        void (*Delete)(TForm1& form);
    } deletes[] = {
        {"Del", [](TForm1& form) { QTest::keyClick(Control<QStackedWidget>(form, "Panel4")->currentWidget(), Qt::Key_Delete); }},
        {"CtrlX",
         [](TForm1& form) {
             QTest::keyClick(Control<QStackedWidget>(form, "Panel4")->currentWidget(), Qt::Key_X, Qt::ControlModifier);
         }},
        {"DeleteButton",
         [](TForm1& form) {
             auto* bar = Control<QToolBar>(form, "ToolBar1");
             QTest::mouseClick(bar->widgetForAction(Control<QAction>(form, "ToolButton9")), Qt::LeftButton);
         }},
    };
    TWebAddOnPeer peer;
    WebLinkPort = peer.Port();
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.Name);
        TForm1& form = Create();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        TPlatine& board = *form.MainBoard;
        ASSERT_TRUE(Paste(board, "TBTSchalter"));
        form.Frontplatte->SetWebMode(1);
        // Selected as the user does, so the commands see the selection.
        QTest::keyClick(Control<QStackedWidget>(form, "Panel4")->currentWidget(), Qt::Key_A, Qt::ControlModifier);
        d.Delete(form);
        EXPECT_TRUE(board.Objects.empty()) << "the delete did not come";
        EXPECT_FALSE(peer.Accept(300));
        EXPECT_FALSE(form.Frontplatte->WebServerRunning());
        form_.reset();
    }
}
