// The about box and the start-up picture: layout, the picture from the
// program folder or the program's own, a missing picture, the web link.
#include "shell/ShellFixture.h"

#include "platform/AnsiText.h"
#include "shell/InfoDlg.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// OpenPage is static and outlives a test that replaces it. Its value is saved when the fixture is
// constructed, before the test body runs, and put back in TearDown.
class InfoDlgTest : public TShellFixture {
protected:
    void TearDown() override
    {
        TInfoDlg::OpenPage = saved_;
        TShellFixture::TearDown();
    }
    std::function<void(const QString&)> saved_ = TInfoDlg::OpenPage;
};

TEST_F(InfoDlgTest, AboutBoxShowsTheProgramsPictureAndLaysOutBelowIt)
{
    TForm1& form = Create();
    std::vector<QSize> pictures;
    // Runs inside the hook while the box is open, once for each picture. Its ASSERT leaves only
    // the lambda, so the count of sizes checked further down also proves that both runs got past
    // it.
    auto check = [&](TModalForm& shown) {
        auto& box = dynamic_cast<TInfoDlg&>(shown);
        EXPECT_FALSE(box.SplashMode);
        ASSERT_NE(box.Titel->pixmap().isNull(), true);
        pictures.push_back(box.Titel->pixmap().size());
        EXPECT_EQ(box.Titel->pos(), QPoint(14, 10));
        // The text keeps clear of the full 140 pixels even when the picture is only 50 high.
        EXPECT_GE(box.L_Adresse->y(), box.Titel->y() + 140);
        EXPECT_EQ(box.L_Adresse->x(), (box.width() - box.L_Adresse->width()) / 2);
        EXPECT_EQ(box.WebLabel->x(), (box.width() - box.WebLabel->width()) / 2);
        EXPECT_EQ(box.WebLabel->y(), box.L_Adresse->y() + box.L_Adresse->height() + 10);
        EXPECT_EQ(box.OKBtn->y(), box.WebLabel->y() + 34);
        // The positions build on each other: if the address label ends at y = 200, the link is at
        // 210, the button at 244 and the box is 309 high.
        EXPECT_EQ(box.height(), box.OKBtn->y() + 65);
        EXPECT_TRUE(box.L_Adresse->text().contains("Version 4.0"));
        box.OKBtn->click();
    };
    {
        TFormHook hook({check});
        form.findChild<QAction*>("Info1")->trigger();
        EXPECT_EQ(hook.Shown(), (std::vector<AnsiString>{"Info"}));
    }
    // A picture in the program folder wins, whatever its letter case.
    QImage own(100, 50, QImage::Format_RGB32);
    // The size of 100 by 50 differs from the built-in 260 by 140, so the size alone tells which
    // picture was loaded.
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(Path("Titel.BMP"), "BMP"));
    {
        TFormHook hook({check});
        form.findChild<QAction*>("Info1")->trigger();
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], QSize(260, 140));
    EXPECT_EQ(pictures[1], QSize(100, 50));
}

// The OK button is the cancel button too: Esc closes the box with OK, the
// close box with Cancel.
TEST_F(InfoDlgTest, EscClosesTheAboutBoxWithOk)
{
    TForm1& form = Create();
    std::vector<int> results;
    const auto close = [&](bool esc) {
        // The flag is captured by value because the handler runs after the outer lambda has
        // returned.
        return [&, esc](TModalForm& shown) {
            auto& box = dynamic_cast<TInfoDlg&>(shown);
            EXPECT_TRUE(box.OKBtn->isDefault());
            if (esc)
                QTest::keyClick(box.OKBtn, Qt::Key_Escape);
            else
                box.close();
            EXPECT_FALSE(box.isVisible());
            results.push_back(box.result());
        };
    };
    // One handler for each opening, in this order: Esc first, then the close box.
    TFormHook hook({close(true), close(false)});
    form.findChild<QAction*>("Info1")->trigger();
    form.findChild<QAction*>("Info1")->trigger();
    EXPECT_EQ(results, (std::vector<int>{mrOk, mrCancel}));
}

TEST_F(InfoDlgTest, StartupPictureIsAFramelessPictureOnlyAndAMissingPictureLeavesTheFrame)
{
    TInfoDlg picture;
    picture.ShowAsStartupPicture();
    picture.LoadPicture(Path("missing.bmp"));
    EXPECT_TRUE(picture.SplashMode);
    EXPECT_TRUE(picture.Titel->pixmap().isNull());
    // The picture area starts at y = 10 and is 140 high, so it ends at 150, and the window reaches
    // one pixel further.
    EXPECT_EQ(picture.height(), 151);
    EXPECT_TRUE(picture.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_GE(picture.OKBtn->y(), picture.height());     // out of view
    picture.show();
    const QImage shown = picture.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(14, 10)), QColor(Qt::white));        // the frame's corner
    // The opposite corner of the 260 by 140 area, at (273, 149).
    EXPECT_EQ(QColor(shown.pixel(14 + 259, 10 + 139)), QColor(Qt::white));
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 0);                           // see-through around it
}

TEST_F(InfoDlgTest, TheLinkOpensThePageOfTheLanguageAndUnderlinesUnderTheMouse)
{
    std::vector<QString> opened;
    TInfoDlg::OpenPage = [&](const QString& page) { opened.push_back(page); };
    TInfoDlg box;
    // Four languages but only three pages are expected: one of the values opens nothing.
    for (Integer language : {0, 1, 2, 3}) {
        LanguageIndex = language;
        box.SB_HomepageClick();
    }
    EXPECT_EQ(opened, (std::vector<QString>{HomepageGerman, HomepageEnglish, HomepageEnglish}));
    // The handlers are called directly, so the test needs no real mouse movement.
    box.WebLabelMouseEnter();
    EXPECT_TRUE(box.WebLabel->font().underline());
    box.WebLabelMouseExit();
    EXPECT_FALSE(box.WebLabel->font().underline());
}

TEST_F(InfoDlgTest, StartupPictureGoesWhenTheMainWindowShows)
{
    TForm1& form = Create();
    EXPECT_NE(form.findChild<TInfoDlg*>("StartupPicture"), nullptr);
    form.show();
    // The picture must be gone from the window's children, not merely hidden.
    EXPECT_EQ(form.findChild<TInfoDlg*>("StartupPicture"), nullptr);
}

}   // namespace
