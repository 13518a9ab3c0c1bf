// Media on the main window's panel: a switch that selects the projector's
// picture while the circuit runs, and a browser whose shown page is saved
// with the project and opened again when it is reopened (the fake browser
// control stands in for the web engine, which needs its own process set-up).
#include "shell/ShellFixture.h"

#include "fakes/FakeWebBrowser.h"
#include "panel/elements/FP_Schalter.h"
#include "support/TestBoard.h"
#include "panel/framework/Frontplatte.h"
#include "panel/instruments/BT_Browser.h"
#include "panel/instruments/BT_Projektor.h"

#include <QImage>
#include <QTest>

#include <algorithm>

namespace {

class MediaPanelTest : public TShellFixture {};

TEST_F(MediaPanelTest, SwitchSelectsPicturesAndTheBrowserPageSurvivesSaveAndReopen)
{
    ASSERT_TRUE(QDir(Path("")).mkpath("Data"));
    for (auto [name, w] : {std::pair{"Data/a.png", 40}, std::pair{"Data/b.png", 80}}) {
        QImage picture(w, 40, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(Path(name)));
    }
    TFakeBrowserScope browsers;
    const AnsiString page = "http://127.0.0.1:8080/anlage.html";
    const AnsiString project = Program() + "Medien.prj";
    {
        TForm1& form = Create();
        TPlatine& board = *form.MainBoard;
        auto* sw = At(board, "TBTSchalter", 100, 100);
        auto* projector = At<TBTProjektor>(board, "TBTProjektor", 600, 100);
        auto* browser = At<TBTBrowser>(board, "TBTBrowser", 600, 600);
        ASSERT_TRUE(sw && projector && browser);
        Level(*projector, projector->Inputs[0], sw->Outputs[0].Y);
        Wire(board, sw->Outputs[0], projector->Inputs[0]);
        auto* slides = dynamic_cast<TProjektor*>(projector->PanelElement);
        auto* view = dynamic_cast<TFP_Browser*>(browser->PanelElement);
        auto* toggle = dynamic_cast<TSchalter*>(sw->PanelElement);
        ASSERT_TRUE(slides && view && toggle);
        EXPECT_EQ(slides->ElementName(), "PJ1");
        EXPECT_EQ(view->ElementName(), "www1");
        slides->Pictures = {"a.png", "C:\\Bilder\\b.png"};
        // The control the element made opened the home address.
        ASSERT_NE(view->Browser(), nullptr);
        EXPECT_EQ(view->CurrentURL, view->HomeURL);

        board.PrepareSimulation();
        auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
        panel.SetRunMode(true);
        board.Step();
        EXPECT_EQ(slides->PictureIndex(), 0);
        // Switched on: 5 V selects beyond the tray, so the last picture.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
        board.Step();
        EXPECT_EQ(slides->PictureIndex(), 2);
        EXPECT_EQ(slides->width(), 2 * slides->height());
        // The browser loads a page: it reports it and keeps its address.
        browsers.Last->Navigate(page);
        browsers.Last->IsBusy = true;
        board.Step();
        browsers.Last->IsBusy = false;
        board.Step();
        EXPECT_EQ(browser->Outputs[2].Text, page);
        EXPECT_EQ(view->CurrentURL, page);
        panel.SetRunMode(false);
        board.StopSimulation();
        EXPECT_EQ(slides->PictureIndex(), 0);
        form.SaveProject(project);
    }

    browsers.Visited.clear();
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(project));
    TPlatine& board = *form.MainBoard;
    auto* projector = Find<TBTProjektor>(board);
    auto* browser = Find<TBTBrowser>(board);
    ASSERT_TRUE(projector && browser);
    auto* slides = dynamic_cast<TProjektor*>(projector->PanelElement);
    auto* view = dynamic_cast<TFP_Browser*>(browser->PanelElement);
    ASSERT_TRUE(slides && view);
    // Both pictures lie in the data folder now.
    ASSERT_EQ(slides->Pictures.size(), 2u);
    EXPECT_EQ(QtFileName(slides->Pictures[1]), Path("Data/b.png"));
    EXPECT_EQ(view->CurrentURL, page);
    // Opening is not running: the stored address opens with the run, and
    // the element made for the record opens nothing meanwhile.
    EXPECT_TRUE(browsers.Visited.empty());
    auto* toggle = dynamic_cast<TSchalter*>(FindComponent(board, "TBTSchalter")->PanelElement);
    ASSERT_NE(toggle, nullptr);
    board.PrepareSimulation();
    ASSERT_FALSE(browsers.Visited.empty());
    EXPECT_EQ(browsers.Visited.back(), page);
    auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
    panel.SetRunMode(true);
    if (!toggle->State())
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
    board.Step();
    EXPECT_EQ(slides->PictureIndex(), 2);
    EXPECT_FALSE(slides->Image().isNull());
    panel.SetRunMode(false);
    board.StopSimulation();
}

} // namespace
