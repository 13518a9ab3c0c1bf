/*
 * Lets the user choose a folder or a computer and stores the result in the dialog object. Execute
 * calls OnInit, branches on doBrowseForComputer, and reports a choice through SelectionChanged,
 * which updates the status text before the event. The two free functions translate a start folder
 * into its number and into a path on this system.
 */
#include "ui/controls/UCLBrowseDlg.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

int SystemFolderNumber(TUCLSystemFolders Folder)
{
    // Indexed by the enum's position, so both lists must keep the same order and length. The
    // numbers are not ascending: bfoInternet at position 16 gives 1.
    static const int numbers[] = {0,  65278, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17, 18, 19, 1,  20, 21,
                                  22, 23,    24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 40, 49, 53, 54, 55, 59, 62};
    return numbers[int(Folder)];
}

AnsiString SystemFolderPath(TUCLSystemFolders Folder)
{
    auto location = [](QStandardPaths::StandardLocation where) {
        return QStringToAnsi(QStandardPaths::writableLocation(where));
    };
    switch (Folder) {
    case TUCLSystemFolders::bfoDesktopDirectory: return location(QStandardPaths::DesktopLocation);
    case TUCLSystemFolders::bfoFonts: return location(QStandardPaths::FontsLocation);
    case TUCLSystemFolders::bfoAppData: return location(QStandardPaths::GenericDataLocation);
    case TUCLSystemFolders::bfoCommonMusic: return location(QStandardPaths::MusicLocation);
    case TUCLSystemFolders::bfoCommonPictures: return location(QStandardPaths::PicturesLocation);
    case TUCLSystemFolders::bfoCommonVideos: return location(QStandardPaths::MoviesLocation);
    case TUCLSystemFolders::bfoPrograms:
    case TUCLSystemFolders::bfoStartMenu: return location(QStandardPaths::ApplicationsLocation);
    default: return QStringToAnsi(QDir::homePath());
    }
}

bool TUCLBrowseDlg::Execute()
{
    // Taken before OnInit, so a handler's new caption does not reach this run, while its changes
    // to Options, SelectedFolder or StartFolder do.
    const AnsiString title = CaptionTitle.empty() ? Caption : CaptionTitle;
    if (OnInit)
        OnInit(this);
    if (Options & doBrowseForComputer) {
        const AnsiString host = ExecuteHostDialog(title, FDisplayName);
        if (host.empty())
            return false;
        SelectedFolder.clear();   // a computer has no file-system path
        FDisplayName = host;
        SelectionChanged(SelectedFolder);
        return true;
    }
    const AnsiString start = SelectedFolder.empty() ? SystemFolderPath(StartFolder) : SelectedFolder;
    AnsiString folder;
    for (;;) {
        folder = ExecuteFolderDialog(title, start);
        if (folder.empty())
            return false;
        // Without doAllowEdit the chooser's answer is accepted unchecked.
        if (!(Options & doAllowEdit) || QFileInfo(AnsiToQString(folder)).isDir())
            break;
        // A typed name that is no folder: the handler may keep the chooser
        // open; otherwise it closes without a choice.
        bool cancel = false;
        if (OnValidate)
            OnValidate(this, folder, cancel);
        // With no handler cancel stays false, so the call ends here with the earlier selection
        // intact.
        if (!cancel)
            return false;
    }
    // The handler runs before the two fields below are set: it gets the new folder as its
    // argument, while SelectedFolder still holds the previous one.
    SelectionChanged(folder);
    SelectedFolder = folder;
    FDisplayName = QStringToAnsi(QFileInfo(QtFileName(folder)).fileName());
    if (FDisplayName.empty())
        FDisplayName = folder;   // the root
    return true;
}

void TUCLBrowseDlg::SelectionChanged(const AnsiString& Path)
{
    if (Options & doShowPath)
        StatusText = ShortenPath(Path, 40);
    if (OnSelectionChanged)
        OnSelectionChanged(this, Path);
}
