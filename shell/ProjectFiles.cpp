// The main window's file commands: the save prompt, the empty project, save
// and save-as, opening into a fresh board and panel (read by the project
// reader) that replace the project only when the whole file was read, the
// recent files and the library save and load. The window asks for the names
// and reports the errors.
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "engine/ShellHooks.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/FreedMemory.h"
#include "platform/HeldFolder.h"
#include "platform/IniFile.h"
#include "platform/MouseCursor.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "project/ProjectFile.h"
#include "project/RunStateFile.h"
#include "shell/MainForm.h"
#include "shell/MainMenu.h"
#include "shell/ProgramTitle.h"
#include "shell/ProgressWindow.h"
#include "shell/ReadingFolder.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

#include <memory>

namespace {

AnsiString OpenCaption()
{
    return ByLanguage("Schaltung öffnen"_ansi, "Open circuit", "Open circuit");
}

AnsiString SaveCaption()
{
    return ByLanguage("Projekt speichern", "Save project", "Sauvegarder projet");
}

// Gives the board the focus when a file command ends, however it ends. The
// command's dialogs leave the window system's focus to the window manager,
// and not every one hands it back: the main window asks for it itself when
// no window of the program has it, or the next keys would go nowhere.
struct TBoardFocusAfter {
    TForm1& Form;
    ~TBoardFocusAfter()
    {
        if (Form.isVisible() && !QApplication::activeWindow())
            Form.activateWindow();
        Form.FocusBoard();
    }
};

AnsiString Utf8ToAnsi(const char* text)
{
    return QStringToAnsi(QString::fromUtf8(text));
}

bool IsMacroFile(const AnsiString& fileName)
{
    return AnsiUpperCase(ExtractFileExt(fileName)) == ".MAK";
}

// Beside a rescue file: the name of the project it holds ("Anlage.prj" has
// "Anlage.ini" with [Rescue] Project=<the project's file>, empty for a
// project never saved).
TIniFile RescueNote(const AnsiString& rescue)
{
    return TIniFile(ChangeFileExt(rescue, ".ini"));
}

} // namespace

// ---- The window's parts for files, panel and library

void TForm1::CreateProjectControls(QBoxLayout& centre)
{
    CreateFrontplatte = [this] {
        auto panel = std::make_unique<TFrontplatte>();
        InstallPanelCallbacks(*panel);
        return panel;
    };
    Frontplatte = CreateFrontplatte();
    // The program starts with the panel of a new project.
    Frontplatte->ResetToNewProject();
    PanelWindow = Frontplatte.get();
    Links.Panel = Frontplatte.get();
    CurrentDesign = Frontplatte->RootDesign();
    Links.MacroEdited = [this](TMakro* macro) { MacroNameChanged(macro); };
    Links.MacroRemoved = [this] { DropClosedMacroTabs(); };
    Links.DeletingMacroPin = [this] { return CurrentBoard && CurrentBoard->DeletingMacroPin(); };

    CreateLibraryAid();
    // The library save and load are there only with the aid's button.
    SaveBibo1 = Datei1->addAction(QStringLiteral("SaveBibo"));
    NamedControls.Add(*SaveBibo1, "SaveBibo1");
    LoadBibo1 = Datei1->addAction(QStringLiteral("LoadBibo"));
    NamedControls.Add(*LoadBibo1, "LoadBibo1");
    for (QAction* item : {SaveBibo1, LoadBibo1})
        item->setVisible(!Button1->isHidden());
    connect(SaveBibo1, &QAction::triggered, this, [this] { Guarded([this] { SaveBibo1Click(); }); });
    connect(LoadBibo1, &QAction::triggered, this, [this] { Guarded([this] { LoadBibo1Click(); }); });

    // The library panel left of the board area, its width the user's to drag.
    auto* splitter = new QSplitter(Qt::Horizontal, centre.parentWidget());
    NamedControls.Add(*splitter, "Splitter1");
    splitter->setChildrenCollapsible(false);
    QWidget* boardArea = centre.itemAt(1)->widget();
    centre.removeWidget(boardArea);
    splitter->addWidget(CreateLibraryPanel(splitter));
    splitter->addWidget(boardArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({LibraryPanelWidth, width() - LibraryPanelWidth});
    centre.insertWidget(1, splitter, 1);
}

// ---- The save prompt and the empty project

bool TForm1::AskSaveChanges()
{
    if (RunOnlyMode || !MainBoard || MainBoard->Objects.empty())
        return true;
    // Nothing is lost when a save would write what the last save or open
    // left: a run, a look at a macro or a scroll changes nothing of it.
    if (!savedProject_.isEmpty() && ProjectBytes() == savedProject_)
        return true;
    if (endRequested_) {
        // Ended from outside, nobody may be there to answer: the changes go
        // to a rescue file, which the next start offers. One that cannot be written ends the
        // program all the same, said where a session or a service manager
        // keeps it; a question would only hold up the logout until the
        // session kills the program, which loses as much.
        try {
            SaveRescue();
            // The new rescue holds all the one the project came from did.
            if (!openedRescue_.empty())
                RemoveRescue(openedRescue_);
        } catch (const std::exception& error) {
            qWarning("The changes were not saved: %s", error.what());
        }
        return true;
    }
    const Integer answer = MessageBox(ByLanguage("Möchten Sie die aktuelle Schaltung speichern?"_ansi, "Save changes?",
                                           "Sauvegarder modifications ?"),
                                      "Zentrika", MB_YESNOCANCEL | MB_ICONQUESTION);
    // A save that is cancelled or fails keeps the project.
    if (answer == IDYES)
        return Speichern1Click();
    return answer == IDNO;
}

void TForm1::ResetProject()
{
    TWaitCursor wait;
    CloseMacroTabs();
    // Nothing the mouse left half-done goes on over the empty board.
    MainBoard->EndMouseEditing();
    CurrentBoard = MainBoard;
    OpenBoards = {MainBoard};
    ShowBoard(MainBoard);
    MainBoard->UpdateLocked = true;
    MainBoard->RemoveAllObjects();
    MainBoard->UpdateLocked = false;
    MainBoard->Repaint();
    Frontplatte->ResetToNewProject();
    CurrentDesign = Frontplatte->RootDesign();
    SetProjectName("");
    LetGoOfProjectFolder(heldFolder_);
    openedRescue_.clear();
    savedProject_.clear();
    ProjectModified = false;
    GiveBackFreedMemory();
}

void TForm1::DateiNeuBtnClick()
{
    if (AskSaveChanges())
        ResetProject();
    FocusBoard();
}

void TForm1::SetProjectName(const AnsiString& fileName)
{
    ProjectFileName = fileName;
    QString caption = QString::fromLatin1(ProgramTitle);
    if (!fileName.empty())
        caption += " - [" + QtFileName(fileName) + "]";
    setWindowTitle(caption);
    CurrentProjectFile = fileName;
}

// ---- Saving

void TForm1::SaveProject(const AnsiString& fileName)
{
    // A macro file holds the board and the panel being edited.
    const bool isMacro = IsMacroFile(fileName);
    WriteProject(fileName, isMacro);
    // Only a written project file names the project: a macro file named so
    // would take the next save of the project.
    if (isMacro) {
        MacroFolder = ExtractFilePath(fileName);
        MakroClick();
        return;
    }
    SetProjectName(fileName);
    AddToHistory(fileName);
}

void TForm1::SaveBackup()
{
    const AnsiString kept = ProjectFileName;
    try {
        SaveProject(ProgramFolder() + "Backup.prj");
    } catch (...) {
        SetProjectName(kept);
        throw;
    }
    SetProjectName(kept);
}

AnsiString TForm1::RescueFolder()
{
    return ProgramFolder() + "Rescue/";
}

AnsiString TForm1::SaveRescue()
{
    // Named after the project, beside earlier rescues and never over one:
    // a rescue not yet looked at stays until the user deletes it.
    const QString folder = QtFileName(RescueFolder());
    QDir().mkpath(folder);
    const QString title = ProjectFileName.empty() ? QStringLiteral("UNSAVED")
                                                  : QFileInfo(QtFileName(ProjectFileName)).completeBaseName();
    QString name = folder + title + QStringLiteral(".prj");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + title + QStringLiteral(" (%1).prj").arg(n);
    const AnsiString fileName = QStringToAnsi(name);
    WriteProject(fileName, false);
    RescueNote(fileName).WriteString("Rescue", "Project", ProjectFileName);
    return fileName;
}

void TForm1::RemoveRescue(const AnsiString& rescue)
{
    QFile::remove(QtFileName(ChangeFileExt(rescue, ".ini")));
    QFile::remove(QtFileName(rescue));
}

void TForm1::OfferRescue()
{
    const QFileInfoList rescues = QDir(QtFileName(RescueFolder()))
                                .entryInfoList({QStringLiteral("*.prj")}, QDir::Files, QDir::Time);
    const AnsiString question = ByLanguage(
        "Als das Programm zuletzt von außen beendet wurde (Abmelden, Herunterfahren), wurden ungesicherte "
        "Änderungen gerettet: das Projekt und seine Rettungsdatei stehen unten.\n\nJa: jetzt öffnen.\n"
        "Nein: die Rettung löschen.\nAbbrechen: behalten und beim nächsten Start wieder fragen."_ansi,
        "When the program was last ended from outside (logout, shutdown), unsaved changes were rescued: the "
        "project and its rescue file are below.\n\nYes: open it now.\nNo: delete the rescue.\n"
        "Cancel: keep it and ask again at the next start.",
        "Lors de la dernière fermeture du programme de l'extérieur (déconnexion, arrêt), des modifications non "
        "sauvegardées ont été sauvées : le projet et son fichier de sauvetage sont ci-dessous.\n\nOui : l'ouvrir "
        "maintenant.\nNon : supprimer le sauvetage.\nAnnuler : le garder et redemander au prochain démarrage."_ansi);
    const AnsiString removal = ByLanguage("Die Rettung löschen? Ihre Änderungen gehen verloren."_ansi,
                                          "Delete the rescue? Its changes are lost.",
                                          "Supprimer le sauvetage ? Ses modifications sont perdues."_ansi);
    for (const QFileInfo& file : rescues) {
        const AnsiString rescue = QStringToAnsi(QDir::cleanPath(file.absoluteFilePath()));
        const AnsiString project = RescueNote(rescue).ReadString("Rescue", "Project", "");
        const AnsiString details = project.empty() ? rescue : project + "\n" + rescue;
        const Integer answer =
            MessageBox(question, "Zentrika", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, details);
        if (answer == IDYES) {
            try {
                OpenProject(rescue, project);
            } catch (const std::exception& error) {
                ReportFileError(error, rescue);
            }
            FocusBoard();
            return;
        }
        if (answer == IDNO
            && MessageBox(removal, "Zentrika", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, rescue) == IDYES)
            RemoveRescue(rescue);
    }
}

void TForm1::WriteProject(const AnsiString& fileName, bool isMacro)
{
    TPlatine& board = isMacro ? *CurrentBoard : *MainBoard;
    IDesign& design = isMacro ? *CurrentDesign : *Frontplatte->RootDesign();
    WithRootPanelShown(isMacro, [&] { WriteProjectFile(fileName, board, design, *Frontplatte); });
}

void TForm1::WithRootPanelShown(bool isMacro, const std::function<void()>& write)
{
    TWaitCursor wait;
    if (!isMacro)
        Frontplatte->ShowPanel(Frontplatte->RootDesign());
    Frontplatte->RootDesign()->RenumberZOrder();
    try {
        write();
    } catch (...) {
        Frontplatte->ShowPanel(CurrentDesign);
        throw;
    }
    Frontplatte->ShowPanel(CurrentDesign);
}

QByteArray TForm1::ProjectBytes()
{
    // As a save writes it, in memory: a full temporary folder must not make
    // a saved project look changed.
    QByteArray bytes;
    try {
        WithRootPanelShown(false, [&] { bytes = ProjectFileBytes(*MainBoard, *Frontplatte->RootDesign(), *Frontplatte); });
    } catch (const std::exception&) {
        return {};
    }
    return bytes;
}

void TForm1::ProjectSaved()
{
    savedProject_ = ProjectBytes();
    ProjectModified = false;
    if (!openedRescue_.empty())
        RemoveRescue(openedRescue_);
    openedRescue_.clear();
}

bool TForm1::Speichern1Click()
{
    const TBoardFocusAfter focus{*this};
    if (ProjectFileName.empty())
        return Speichernals1Click();
    try {
        SaveLong(ProjectFileName);
    } catch (const EOperationCancelled&) {
        // Stopped: the file stays as it was, the project unsaved.
        return false;
    } catch (const std::exception& error) {
        ReportSaveError(error);
        return false;
    }
    ProjectSaved();
    return true;
}

void TForm1::SaveLong(const AnsiString& fileName)
{
    // A large project takes its time: the windows paint, the progress shows
    // and the user may stop the save, which leaves the file untouched. A
    // close meanwhile waits for it: the project is saved first.
    const TFlagScope closeWaits(closeStopsLong_, false);
    LongOperation([&] { SaveProject(fileName); }, nullptr, SaveCaption() + "...");
}

bool TForm1::Speichernals1Click()
{
    const TBoardFocusAfter focus{*this};
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = ByLanguage("Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj");
    dialog.Title = SaveCaption();
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "prj";
    dialog.FileName = "*.prj";
    dialog.InitialDir = ProjectFolder;
    // A save that fails (a folder that does not exist, a full disk) shows
    // the dialog again with the name the user typed.
    for (;;) {
        const AnsiString fileName = ExecuteFileDialog(dialog);
        if (fileName.empty())
            return false;
        // A macro file written from here leaves the project as unsaved as it
        // was: its next close, open or new still asks.
        const bool project = !IsMacroFile(fileName);
        try {
            SaveLong(fileName);
        } catch (const EOperationCancelled&) {
            // Stopped: nothing written.
            return false;
        } catch (const std::exception& error) {
            ReportSaveError(error);
            continue;
        }
        try {
            if (project)
                ProjectSaved();
            // Another folder is the project's from now on, held as an
            // opened one is.
            const QString folder = QDir::cleanPath(QtFileName(FolderOf(fileName)));
            if (project && QFile::encodeName(folder) != HeldProjectFolder())
                heldFolder_ = HoldProjectFolder(QFile::encodeName(folder));
            ProjectFolder = FolderOf(fileName);
            SaveRunState(*MainBoard, Frontplatte.get(), ProjectFileName);
        } catch (const std::exception& error) {
            ReportSaveError(error);
        }
        return project;
    }
}

// ---- Opening

void TForm1::ReadLibraryHeader(TStream&, TReader& reader)
{
    Bibo->FileVersion = ReadProjectHeader(reader, false);
}

bool TForm1::OpenProject(const AnsiString& requested, const std::optional<AnsiString>& rescued, bool asked)
{
    if (!asked && !AskSaveChanges())
        return false;
    AnsiString fileName = UnixPathName(requested);
    // A relative name (also one with folders, as typed in a shell) is taken
    // from here: the current folder changes to the project's below.
    if (QDir::isRelativePath(QtFileName(fileName)))
        fileName = QStringToAnsi(QDir::currentPath()) + "/" + fileName;
    // A name typed in other letter case names the file as it is spelt.
    fileName = ResolvePath(fileName);
    // A rescued project is at home in its own folder; one never saved stays
    // where the program is.
    const AnsiString projectName = rescued ? *rescued : fileName;
    TReadingFolder reading(projectName.empty() ? ProjectFolder : FolderOf(projectName), LibraryLoading);

    // The file is read into a board and a panel of their own; only a file
    // read to its end replaces the project. A library read onto the board
    // leaves the panel as it is.
    TWaitCursor wait;
    std::unique_ptr<IFrontplatte> panel = LibraryLoading ? nullptr : CreateFrontplatte();
    TPlatine* board = CreateBoard();
    // A large file takes its time: the progress window shows it from half a
    // second in, the windows paint, and its stop button or a close stops the
    // read. The loaded project replaced, freed and the new one taken as saved
    // are the open's end, under its window: once begun, it ends (no stop
    // button; a close waits for it).
    const AnsiString title = ByLanguage("Öffnen... "_ansi, "Reading... ", "Lecture... ");
    try {
        LongOperation(
            [&] {
                try {
                    ReadProjectFile(fileName, *board, panel.get(), Links);
                } catch (...) {
                    // Its components' elements leave the fresh panel before
                    // it goes; the project stays as it was (a close that
                    // stopped it comes next).
                    DeleteBoard(board);
                    throw;
                }
                const TFlagScope closeWaits(closeStopsLong_, false);
                // The open is the command under way (not a step of another's).
                if (ProgressWindow && longTitle_ == title)
                    ProgressWindow->BeginCommand(title, false);
                reading.Keep();
                // The project's folder is held from the open on: whoever may write the
                // folder above it can put another in its place, and every save into it
                // goes to the folder opened or is refused (platform/HeldFolder.h).
                if (!LibraryLoading)
                    heldFolder_ =
                        HoldProjectFolder(projectName.empty() ? QByteArray() : QFile::encodeName(QtFileName(FolderOf(projectName))));

                CloseMacroTabs();
                TPlatine* replaced = MainBoard;
                // The board goes, but a drag's rubber-band switch is the program's: the
                // drag ends first.
                replaced->EndMouseEditing();
                MainBoard = board;
                CurrentBoard = board;
                OpenBoards = {board};
                ShowBoard(board);
                // The opened board starts selecting; the mode buttons say so.
                MainMenu->BoardModeChange();
                DeleteBoard(replaced);
                if (panel) {
                    Frontplatte = std::move(panel);
                    PanelWindow = Frontplatte.get();
                    Links.Panel = Frontplatte.get();
                    CurrentDesign = Frontplatte->RootDesign();
                    // An opened project shows its panel, also when the user had closed
                    // the window (once shown, its frame is known to keep it on the
                    // screen); a run-only program shows it when its run starts.
                    // The editor keeps the keyboard.
                    if (RunOnlyMode)
                        QCoreApplication::setApplicationName(AnsiToQString(Frontplatte->WindowCaption()));
                    else
                        ShowPanelWindow(false);
                    KeepPanelOnScreen();
                }
                // The replaced project is freed.
                GiveBackFreedMemory();
                SetProjectName(projectName);
                MainBoard->Objects.SelectAll(false);
                MainBoard->NormaliseAllWires();
                MainBoard->ZoomToObjects(false);
                if (!projectName.empty())
                    AddToHistory(projectName);
                RescueOffscreenForms();
                if (!LibraryLoading && !RunOnlyMode)
                    Frontplatte->ShownDesign()->RefreshTransparency(nullptr);
                // A library read onto the board is an edit; an opened project is as
                // saved, a rescued one as changed as it was.
                if (!LibraryLoading && !RunOnlyMode) {
                    openedRescue_ = rescued ? fileName : AnsiString();
                    if (rescued) {
                        savedProject_.clear();
                        ProjectModified = true;
                    } else {
                        ProjectSaved();
                    }
                }
            },
            nullptr, title);
    } catch (const EOperationCancelled&) {
        return false;
    }
    return true;
}

void TForm1::ReportFileError(const std::exception& error, const AnsiString& fileName)
{
    // A file that cannot be opened is named in its message already; a
    // refused or damaged one is named under it.
    const bool named = dynamic_cast<const EStreamError*>(&error) != nullptr;
    MessageBox(Utf8ToAnsi(error.what()), OpenCaption(), MB_OK | MB_ICONERROR, named ? AnsiString() : fileName);
}

void TForm1::ReportSaveError(const std::exception& error)
{
    MessageBox(Utf8ToAnsi(error.what()), SaveCaption(), MB_OK | MB_ICONERROR);
}

void TForm1::OpenReporting(const AnsiString& fileName, bool asked)
{
    try {
        OpenProject(fileName, std::nullopt, asked);
    } catch (const std::exception& error) {
        ReportFileError(error, fileName);
    }
    FocusBoard();
}

void TForm1::FocusBoard()
{
    if (PlatineScrollbox)
        PlatineScrollbox->setFocus(Qt::OtherFocusReason);
}

// The open dialog on the project folder; empty when cancelled.
AnsiString TForm1::ChooseFileToOpen(const AnsiString& pattern)
{
    TFileDialog dialog;
    dialog.Filter = ByLanguage("Projektdatei|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak", "Projet|*.prj|Macro|*.mak");
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "prj";
    dialog.FileName = pattern;
    dialog.InitialDir = ProjectFolder;
    return ExecuteFileDialog(dialog);
}

void TForm1::ffnen2Click()
{
    const TBoardFocusAfter focus{*this};
    // The changes are settled before a file is looked for.
    if (!AskSaveChanges())
        return;
    const AnsiString fileName = ChooseFileToOpen("*.prj");
    if (!fileName.empty())
        OpenReporting(fileName, true);
}

void TForm1::HistoryClick(Integer tag)
{
    if (tag >= 1 && tag <= TRecentFiles::Count && !History.Entry(tag - 1).empty())
        OpenReporting(History.Entry(tag - 1));
}

// ---- Library files (the library-building aid)

void TForm1::SaveBibo1Click()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = ByLanguage("Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj");
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "bib";
    dialog.FileName = "*.bib";
    dialog.InitialDir = ProjectFolder;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    // The board that is written is the one that writes no element data.
    const TFlagScope library(MainBoard->WritingLibrary, true);
    try {
        SaveProject(fileName);
    } catch (const std::exception& error) {
        ReportSaveError(error);
    }
    FocusBoard();
}

void TForm1::LoadBibo1Click()
{
    const TBoardFocusAfter focus{*this};
    const AnsiString fileName = ChooseFileToOpen("*.bib");
    if (fileName.empty())
        return;
    const TFlagScope loading(LibraryLoading, true);
    OpenReporting(fileName);
}
