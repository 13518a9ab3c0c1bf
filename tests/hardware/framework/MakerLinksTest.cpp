/*
 * Shows the maker links dialog for an invented card and checks how its link edits, the ini section
 * named after the card's class and the embedded browser work together. Show hooks the modal form,
 * lets the test's script act on it, closes it and keeps its result. The links file lies in a
 * temporary folder and is registered globally before each test; the globals are reset afterwards.
 */
#include "hardware/framework/DLG_Hersteller.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakeWebBrowser.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Utf8Literal.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

class TLinkCard : public TIOInterface {
    ZK_CLASS(TLinkCard, TIOInterface)
public:
    // Two line breaks, so that the caption test can tell replacing the first one from replacing
    // both.
    TLinkCard() { PortName = "Relais\rKarte\r8 Kanal"; }
};

class MakerLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Created only here, once the folder is known to be valid.
        ini_.emplace(folder_.filePath("Settings/HardwareLinks.ini").toStdString());
        SetHardwareLinksIni(&*ini_);
    }
    void TearDown() override { ResetGlobals(); }

    // Shows the card's links; the script looks at the dialog and edits it,
    // then the dialog is closed with the close box.
    void Show(const std::function<void(THerstellerDlg&)>& script)
    {
        // The hook must exist before ShowMakerLinks is called, since the script runs while that
        // call is showing the dialog.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = dynamic_cast<THerstellerDlg&>(form);
            script(dlg);
            dlg.close();
            result_ = dlg.result();
        }});
        ShowMakerLinks(card_);
    }

    TCustomIniFile& Ini() { return *ini_; }
    TLinkCard card_;
    // Starts at a value that no test expects, so a dialog that was never shown is not taken for
    // one closed with OK.
    int result_ = -1;

private:
    // Declared before ini_, so the ini object is destroyed first, while its folder still exists.
    QTemporaryDir folder_;
    std::optional<TIniFile> ini_;
};

TEST_F(MakerLinks, FillsFromTheClassSectionAndShowsTheFirstLinkGiven)
{
    TFakeBrowserScope browser;
    Ini().WriteString("TLinkCard", "Link2", "www.hersteller.example/karte");
    Ini().WriteString("TLinkCard", "Link3", "www.hersteller.example/daten");
    // An entry of another class; it must not turn up in this card's edits.
    Ini().WriteString("TAndereKarte", "Link1", "www.anders.example");
    AnsiString caption;
    std::vector<QString> edits;
    std::vector<AnsiString> visited;
    Show([&](THerstellerDlg& dlg) {
        caption = dlg.Caption();
        for (QLineEdit* edit : dlg.LinkEdits())
            edits.push_back(edit->text());
        // Copied before the clicks, so it holds only what the dialog opened by itself: Link2, as
        // Link1 is missing.
        visited = browser.Visited;
        EXPECT_NE(dlg.WebBrowser1, nullptr);
        QTest::mouseClick(dlg.LinkBtn3, Qt::LeftButton);
        QTest::mouseClick(dlg.LinkBtn1, Qt::LeftButton);   // empty: the browser is sent there all the same
    });
    EXPECT_EQ(caption, "Relais Karte\r8 Kanal");   // only the first line break
    EXPECT_EQ(edits, (std::vector<QString>{"", "www.hersteller.example/karte", "www.hersteller.example/daten"}));
    EXPECT_EQ(visited, std::vector<AnsiString>{"www.hersteller.example/karte"});
    // The page opened at the start, then Link3 and the empty Link1 in the order of the clicks.
    EXPECT_EQ(browser.Visited, (std::vector<AnsiString>{"www.hersteller.example/karte",
                                                              "www.hersteller.example/daten", ""}));
    EXPECT_EQ(result_, 1);   // the close box gives OK
}

TEST_F(MakerLinks, TheEditsAreWrittenBackWhenTheDialogCloses)
{
    TFakeBrowserScope browser;
    Ini().WriteString("TLinkCard", "Link1", "alt");
    Show([](THerstellerDlg& dlg) {
        dlg.LinkEdit1->setText("www.neu.example");
        dlg.LinkEdit3->setText("www.drei.example");
    });
    EXPECT_EQ(Ini().ReadString("TLinkCard", "Link1", "?"), "www.neu.example");
    // The default "?" would come back for a missing key, so "" proves that the empty edit was
    // written too.
    EXPECT_EQ(Ini().ReadString("TLinkCard", "Link2", "?"), "");
    EXPECT_EQ(Ini().ReadString("TLinkCard", "Link3", "?"), "www.drei.example");
    // A dialog without any link sends the browser nowhere.
    Ini().EraseSection("TLinkCard");
    browser.Visited.clear();
    Show([](THerstellerDlg&) {});
    EXPECT_TRUE(browser.Visited.empty());
    // Both dialogs made a browser, including the one that had no link to send it to.
    EXPECT_EQ(browser.Made, 2);
}

TEST_F(MakerLinks, WithoutLinksFileOrBrowserTheDialogStillShows)
{
    // The fixture's file still exists but is no longer registered, and without a fake browser
    // scope WebBrowser1 stays null.
    SetHardwareLinksIni(nullptr);
    bool shown = false;
    Show([&](THerstellerDlg& dlg) {
        shown = true;
        EXPECT_EQ(dlg.WebBrowser1, nullptr);
        for (QLineEdit* edit : dlg.LinkEdits())
            EXPECT_TRUE(edit->text().isEmpty());
        // Gives the closing dialog something to write; the fixture's file must still have no
        // section afterwards.
        dlg.LinkEdit1->setText("www.x.example");
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result_, 1);
    EXPECT_TRUE(Ini().ReadSections().empty());
}

TEST_F(MakerLinks, TheGroupCaptionFollowsTheLanguage)
{
    const char* const captions[] = {"Internet aufrufen...", "Retrieve information from...",
                                    "Recherchez l´information de..."_utf8};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        // Built after LanguageIndex is set, once for each language, because the texts are checked
        // on a fresh dialog.
        THerstellerDlg dlg;
        EXPECT_EQ(dlg.GroupBox1->title(), QString::fromUtf8(captions[language]));
        EXPECT_EQ(dlg.LinkBtn2->text(), "Link 2");
    }
}

// The link rows lie inside their group and the group inside the dialog, with
// and without a browser, in every language.
TEST_F(MakerLinks, TheLinkGroupLiesInsideTheDialogInEveryLanguage)
{
    for (bool withBrowser : {false, true})
        for (Integer language : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(language) + (withBrowser ? " with browser" : ""));
            LanguageIndex = language;
            // Optional, so that the scope exists only in the passes with a browser and lasts until
            // the dialog has closed.
            std::optional<TFakeBrowserScope> browser;
            if (withBrowser)
                browser.emplace();
            Show([](THerstellerDlg& dlg) {
                // The geometry is checked only once the window is exposed and laid out. A failure
                // here leaves just the script; Show still closes the dialog.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
                EXPECT_TRUE(dlg.rect().contains(dlg.GroupBox1->geometry()));
                // Direct children only: geometry() is relative to the parent, so deeper widgets
                // would be measured in other coordinates than the group's rectangle.
                for (QWidget* row : dlg.GroupBox1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(dlg.GroupBox1->contentsRect().contains(row->geometry()))
                        << row->objectName().toStdString();
                // The text needs its own width plus 8 pixels, or it would be cramped or cut off on
                // the button.
                for (QPushButton* button : {dlg.LinkBtn1, dlg.LinkBtn2, dlg.LinkBtn3})
                    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
            });
        }
}

}   // namespace
