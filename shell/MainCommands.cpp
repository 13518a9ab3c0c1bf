#include "shell/MainCommands.h"

#include "engine/Bauteil.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/HelpBinding.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "engine/ShellHooks.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/HtmlHelp.h"
#include "platform/IniFile.h"
#include "platform/MouseCursor.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/ScreenCursors.h"
#include "shell/HardwareSettings.h"
#include "shell/MainForm.h"
#include "shell/TranslateUI.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <utility>

namespace {

// Mode with the cursor the board shows in it (none: the board draws a cross-hair).
struct TModeCursor {
    TBoardMode Mode;
    Integer Cursor;
};
constexpr TModeCursor ModeCursors[] = {{TBoardMode::Select, crArrow},
                                       {TBoardMode::Zoom, crMagnifier},
                                       {TBoardMode::Wire, crNone},
                                       {TBoardMode::Text, crText}};

} // namespace

IBoardEditor& TMainCommands::Board() const
{
    return *form_.CurrentBoard;
}

// ---- File -------------------------------------------------------------------

void TMainCommands::NewProject()
{
    form_.DateiNeuBtnClick();
}

void TMainCommands::OpenProjectDialog()
{
    form_.ffnen2Click();
}

void TMainCommands::OpenExample()
{
    // The changes are settled before an example is looked for.
    if (!form_.AskSaveChanges()) {
        form_.FocusBoard();
        return;
    }
    TFileDialog dialog;
    dialog.Filter = QStringToAnsi(MainWindowText("OpenDialog1", TUiProperty::Filter, LanguageChoice()));
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "prj";
    dialog.FileName = "*.prj";
    dialog.InitialDir = ExamplesFolder(LanguageChoice());
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (!fileName.empty())
        form_.OpenReporting(fileName, true);
    form_.FocusBoard();
}

void TMainCommands::Quit()
{
    form_.close();
}

// ---- Edit -------------------------------------------------------------------

bool TMainCommands::RunLong(const AnsiString& title, const std::function<void()>& work)
{
    const TWaitCursor wait;
    try {
        form_.LongOperation(work, nullptr, title);
    } catch (const EOperationCancelled&) {
        return false;
    }
    return true;
}

AnsiString TMainCommands::Title(const char* command) const
{
    // The menu item's caption in the program's language.
    const auto* action = form_.findChild<QAction*>(command);
    return action ? QStringToAnsi(QString(action->text()).remove('&')) + "..." : AnsiString();
}

void TMainCommands::Cut()
{
    // A button still enabled from a selection that has gone since: the
    // clipboard keeps what it holds and the project stays unmodified.
    if (!form_.CurrentBoard->Objects.AnySelected())
        return;
    // Stopped while it copies, nothing is cut; once it deletes, it ends.
    if (RunLong(Title("Ausschneiden1"), [this] {
            Board().CopySelection();
            Board().TakeSnapshot();
            Board().DeleteSelected();
        }))
        ProjectModified = true;
}

void TMainCommands::Copy()
{
    if (!form_.CurrentBoard->Objects.AnySelected())
        return;
    // Stopped, the clipboard keeps what it held.
    RunLong(Title("Kopieren1"), [this] { Board().CopySelection(); });
}

bool TMainCommands::Hanging() const
{
    return form_.CurrentBoard->Mode == TBoardMode::Placing;
}

void TMainCommands::PutOnBoard(TMemoryStream& copy)
{
    copy.SetPosition(0);
    Board().PasteFromStream(copy, static_cast<Byte>(FileVersion));
    if (form_.CurrentDesign)
        form_.CurrentDesign->BringSelectionToFront();
}

void TMainCommands::Paste()
{
    if (!form_.ClipboardStream)
        return;
    // After half a second the progress window shows as well.
    const AnsiString title = Title("Einfgen1");
    if (RunLong(title, [this] { PutOnBoard(*form_.ClipboardStream); }) && Hanging())
        dropTitle_ = title;
}

void TMainCommands::Duplicate()
{
    if (!form_.CurrentBoard->Objects.AnySelected())
        return;
    // One command from its first moment: the progress shows from half a
    // second into the whole of it; stopped while it copies, nothing is
    // pasted. The copy is its own: the clipboard keeps what the user copied.
    const AnsiString title = Title("Duplizieren1");
    TMemoryStream copy;
    if (RunLong(title, [&] {
            Board().WriteSelection(copy);
            PutOnBoard(copy);
            // The copies show their states as the rest of the board does
            // (the root board keeps the state button's setting).
            const IBoardStep& root = *form_.MainBoard;
            IBoardStep& shown = *form_.CurrentBoard;
            shown.SetShowComponentStates(root.ComponentStatesSwitch());
        }) && Hanging())
        dropTitle_ = title;
}

void TMainCommands::PutDown(const std::function<void()>& step)
{
    // What hangs at the pointer is put down (or taken back) as the last step
    // of the command that put it there, under its title; once begun, it ends.
    const AnsiString title = std::exchange(dropTitle_, {});
    const TWaitCursor wait;
    form_.LongOperation(step, nullptr, title, false);
}

void TMainCommands::SelectAll()
{
    Board().SelectAll(true);
}

void TMainCommands::TidyUp()
{
    IBoardEditor& board = Board();
    board.SelectAll(false);
    board.SelectAllLooseWires();
    board.Repaint();
}

void TMainCommands::Delete()
{
    // A board's Del belongs to the main window only; another window keeps its key.
    if (form_.KeysElsewhere() || !form_.CurrentBoard->Objects.AnySelected())
        return;
    // A deletion, once begun, ends: it offers no stop.
    RunLong({}, [this] {
        Board().TakeSnapshot();
        Board().DeleteSelected();
    });
    ProjectModified = true;
}

void TMainCommands::ToFront()
{
    Board().BringToFront();
}

void TMainCommands::ToBack()
{
    Board().SendToBack();
}

void TMainCommands::EditProperties()
{
    Board().EditSelection();
}

void TMainCommands::MirrorSelected()
{
    Board().MirrorSelected();
}

// ---- Zoom and view ----------------------------------------------------------

void TMainCommands::ZoomIn()
{
    Board().ZoomIn(Board().ViewCentre());
}

void TMainCommands::ZoomOut()
{
    Board().ZoomOut(Board().ViewCentre());
}

void TMainCommands::ZoomToFit()
{
    Board().ZoomToFit();
}

void TMainCommands::ZoomToObjects(bool selectedOnly)
{
    Board().ZoomToObjects(selectedOnly);
}

void TMainCommands::ToggleGrid()
{
    form_.MainBoard->GridVisible = !form_.MainBoard->GridVisible;
    Board().Repaint();
}

void TMainCommands::SetMode(TBoardMode mode)
{
    Integer cursor = crArrow;
    for (const TModeCursor& entry : ModeCursors)
        if (entry.Mode == mode)
            cursor = entry.Cursor;
    for (IBoardEditor* board : form_.OpenBoards)
        board->SetMode(mode, cursor);
}

void TMainCommands::NewText()
{
    Board().SetMode(TBoardMode::Text, crText);
}

// ---- Window -----------------------------------------------------------------

void TMainCommands::NextBoard()
{
    const auto& boards = form_.OpenBoards;
    for (std::size_t i = 0; i < boards.size(); ++i)
        if (boards[i] == form_.CurrentBoard) {
            SelectBoard((i + 1) % boards.size());
            return;
        }
}

void TMainCommands::SelectBoard(std::size_t index)
{
    // Any other tab marks the project modified.
    if (index >= form_.OpenBoards.size())
        return;
    ProjectModified = true;
    form_.SelectBoardTab(index);
}

void TMainCommands::EditMacro()
{
    for (TBauteil* object : form_.CurrentBoard->Objects)
        if (auto* macro = dynamic_cast<TMakro*>(object); macro && macro->IsSelected()) {
            form_.ShowMacroBoard(macro);
            return;
        }
}

// ---- Configuration and help -------------------------------------------------

namespace {

// The dialog's file, which keeps whether a write of it failed (the report of
// the key/value files tells the failure, with the file and the reason).
class THardwareIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value) override
    {
        return Checked(TIniFile::WriteString(section, ident, value));
    }
    bool EraseSection(std::string_view section) override { return Checked(TIniFile::EraseSection(section)); }
    bool DeleteKey(std::string_view section, std::string_view ident) override
    {
        return Checked(TIniFile::DeleteKey(section, ident));
    }
    bool Failed = false;

private:
    bool Checked(bool written)
    {
        Failed = Failed || !written;
        return written;
    }
};

}   // namespace

void TMainCommands::HardwareSettingsDialog()
{
    if (!HardwareDialog)
        return;
    // A folder of its own in the temporary folder, removed with everything in
    // it whatever the dialog or the components raise.
    errno = 0;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zentrika-hardware-XXXXXX"));
    if (!folder.isValid()) {
        ShowUnwritableFile(QDir::tempPath(), SystemReason(errno != 0 ? errno : EIO));
        return;
    }
    const AnsiString fileName = QStringToAnsi(folder.filePath(QStringLiteral("TEMP.INI")));
    {
        THardwareIniFile store(fileName);
        Integer counter = 1;
        WriteHardwareSettings(*form_.MainBoard, store, counter);
        // A list that lacks devices is not offered for a change.
        if (store.Failed)
            return;
    }
    if (!HardwareDialog(fileName))
        return;
    TIniFile store(fileName);
    Integer counter = 1;
    ReadHardwareSettings(*form_.MainBoard, store, counter);
}

TIOBauteil* TMainCommands::SelectedComponent() const
{
    return dynamic_cast<TIOBauteil*>(Board().SingleSelected());
}

TIOInterface* TMainCommands::SelectedDevice() const
{
    const auto* hardware = dynamic_cast<const IHardwareComponent*>(SelectedComponent());
    return hardware ? dynamic_cast<TIOInterface*>(hardware->Driver()) : nullptr;
}

void TMainCommands::MakerLinks()
{
    if (TIOInterface* device = SelectedDevice(); device && ShellHooks.ShowMakerLinks)
        ShellHooks.ShowMakerLinks(*device);
}

void TMainCommands::Help()
{
    if (const TIOBauteil* component = SelectedComponent()) {
        ShowHelpTopic(component->HelpContext);
        return;
    }
    CallHtmlHelp(&form_, ProgramFolder() + "Zentrika40.CHM", 1, 0);
}

void TMainCommands::OpenForum()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(ForumAddress)));
}
