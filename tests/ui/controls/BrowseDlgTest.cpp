/*
 * Runs the folder chooser without a dialog on screen: while a TModalHook is in scope it records
 * the requests Execute makes and answers them, from a list in order or through a callback. The
 * tests then read the requests and what Execute left in SelectedFolder, DisplayName() and
 * StatusText. A cancelled run returns false and leaves the earlier choice in place.
 */
#include "ui/controls/UCLBrowseDlg.h"

#include "platform/Dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BrowseDlg, ChoosesAFolderOrKeepsEverythingOnCancel)
{
    TUCLBrowseDlg dlg;
    dlg.Caption = "Zielordner";
    dlg.SelectedFolder = "/tmp/alt";
    {
        // The block ends this hook before the next one is made, so the second run has its own
        // answers and its own request list.
        TModalHook hook({TModalAnswer::Cancel()});
        EXPECT_FALSE(dlg.Execute());
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Kind, TModalKind::FolderDialog);
        EXPECT_EQ(hook.Requests()[0].InitialDir, "/tmp/alt");   // opens on the preset folder
        EXPECT_EQ(hook.Requests()[0].Caption, "Zielordner");
    }
    EXPECT_EQ(dlg.SelectedFolder, "/tmp/alt");
    EXPECT_EQ(dlg.DisplayName(), "");

    TModalHook hook({TModalAnswer::File("/home/messung/daten")});
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedFolder, "/home/messung/daten");
    EXPECT_EQ(dlg.DisplayName(), "daten");
}

TEST(BrowseDlg, BrowsingForAComputerGivesItsNameOnly)
{
    TUCLBrowseDlg dlg;
    dlg.StartFolder = TUCLSystemFolders::bfoNetwork;
    dlg.Options = doBrowseForComputer | doShowPath;
    dlg.SelectedFolder = "/tmp";
    TModalHook hook({TModalAnswer::File("messrechner"), TModalAnswer::Cancel()});
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(hook.Requests()[0].Kind, TModalKind::HostDialog);
    // A computer has no folder path, so the preset "/tmp" is cleared and the name is left in
    // DisplayName() alone.
    EXPECT_EQ(dlg.SelectedFolder, "");
    EXPECT_EQ(dlg.DisplayName(), "messrechner");
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(hook.Requests()[1].Text, "messrechner");   // the last choice is offered again
    EXPECT_EQ(dlg.DisplayName(), "messrechner");
}

TEST(BrowseDlg, StartFoldersKeepTheirSpecialFolderNumbers)
{
    EXPECT_EQ(SystemFolderNumber(TUCLSystemFolders::bfoDesktop), 0);
    EXPECT_EQ(SystemFolderNumber(TUCLSystemFolders::bfoDesktopExpanded), 65278);
    EXPECT_EQ(SystemFolderNumber(TUCLSystemFolders::bfoNetwork), 18);
    EXPECT_EQ(SystemFolderNumber(TUCLSystemFolders::bfoInternet), 1);
    EXPECT_EQ(SystemFolderNumber(TUCLSystemFolders::bfpProfiles), 62);
    EXPECT_FALSE(SystemFolderPath(TUCLSystemFolders::bfoDesktopExpanded).empty());
}

TEST(BrowseDlg, EventsStatusPathAndTypedNameCheck)
{
    TUCLBrowseDlg dlg;
    std::vector<std::string> events;
    dlg.OnInit = [&](TPersistent* sender) {
        EXPECT_EQ(sender, &dlg);
        events.push_back("init");
    };
    dlg.OnSelectionChanged = [&](TPersistent*, const AnsiString& path) { events.push_back("selected " + path); };
    // 47 characters, so the status text has to be shortened to fit the limit of 40.
    const AnsiString deep = "/home/messung/daten/anlage-nord/messreihen/2026";
    {
        TModalHook hook([&](const TModalRequest&) {
            // The callback runs when Execute asks, which places the question between init and
            // selection in the event list.
            events.push_back("asked");
            return TModalAnswer::File(deep);
        });
        EXPECT_TRUE(dlg.Execute());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"init", "asked", "selected " + deep}));
    EXPECT_EQ(dlg.StatusText, ShortenPath(deep, 40));
    EXPECT_LE(dlg.StatusText.size(), 40u);
    EXPECT_NE(dlg.StatusText.find("..."), AnsiString::npos);

    // A typed name that is no folder: the handler keeps the chooser open once,
    // then lets it close without a choice.
    QTemporaryDir dir;
    const AnsiString existing = dir.path().toStdString();
    const AnsiString typed = existing + "/fehlt";
    dlg.Options = doReturnFileSysDirs | doAllowEdit;
    std::vector<AnsiString> refused;
    dlg.OnValidate = [&](TPersistent*, const AnsiString& path, bool& cancel) {
        refused.push_back(path);
        // refused is shared by both runs below: the first refusal makes its size 1 and asks again,
        // where the existing folder passes without reaching the handler; the second, in the next
        // run, makes it 2 and the chooser closes with false.
        cancel = refused.size() == 1;
    };
    {
        TModalHook hook({TModalAnswer::File(typed), TModalAnswer::File(existing)});
        EXPECT_TRUE(dlg.Execute());
        EXPECT_EQ(hook.Requests().size(), 2u);
    }
    EXPECT_EQ(dlg.SelectedFolder, existing);
    {
        TModalHook hook({TModalAnswer::File(typed)});
        EXPECT_FALSE(dlg.Execute());
    }
    EXPECT_EQ(refused, (std::vector<AnsiString>{typed, typed}));
    EXPECT_EQ(dlg.SelectedFolder, existing);
}
