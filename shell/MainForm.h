// The main window of the program: start-up and shutdown, the boards of the
// project, the project's files as far as start-up, simulation and close need
// them, the settings it keeps, and simulation control.
#pragma once

#include "engine/PanelInterfaces.h"
#include "platform/SysTypes.h"
#include "project/PanelLinks.h"
#include "shell/Categories.h"
#include "shell/EventHook.h"
#include "shell/Settings.h"
#include "shell/TranslateUI.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QComboBox;
class QProgressBar;
class TPlatineView;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class TBibo;
class TCompiler;
class TInfoDlg;
class TObjektliste;
class TSList;
class TBoardMouse;
class IBoardStep;
class TMainMenu;
class TDesign;
class TWinHandle;
struct TMessage;
class TCustomIniFile;
class TIniFile;
class TIOBauteil;
class TMakro;
class TMemoryStream;
class TOpenedFolder;
class TPlatine;
class TReader;
class TStream;
class TUCLBrowseEdit;
class TUCLHiTimer;
class TUCLImageListBox;
class TUCLSpeedButton;
class TWriter;

// The development program's executable; under any other name the executable
// is a compiled stand-alone copy (run-only mode).
inline constexpr const char* DevelopmentProgramName = "zentrika40";
bool IsRunOnlyExecutable(const QString& executablePath);

// The command line after the executable: the parameters joined with single
// blanks up to the first empty one; a parameter "/RUN" in any letter case
// after the first, naming no existing file, is taken out and reported in
// runAfterLoad. Empty when there are no parameters.
AnsiString ProjectFromCommandLine(const QStringList& parameters, bool& runAfterLoad);

// The column of mode and display buttons left of the board: one size for all.
inline constexpr int ColumnButtonSize = 30;
inline constexpr int ColumnIconSize = 20;
// The column's button groups: the edit modes, start and stop, the two state
// switches, and the component-hint switch in a group of its own.
enum TColumnGroup : Integer {
    ModeGroup = 1, RunGroup = 22, LineStateGroup = 3, ComponentStateGroup = 4, ComponentHintGroup = 5,
};
// The look every speed button of the main window shares.
void FlatToolButton(TUCLSpeedButton& button);
// A button of the column, named and with its hint: the picture is its glyph
// (Cells images: up, disabled, hot, down); Group 0 clicks, any other latches.
TUCLSpeedButton* MakeColumnButton(QWidget& column, TNamedControls& names, const char* name, const char* picture,
                                  const QString& hint, Integer group, Integer cells = 1);
// The library panel's width at start; the splitter beside it changes it.
inline constexpr int LibraryPanelWidth = 180;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // commandLine: the program's arguments, the executable first. Runs the
    // start-up (FormCreate); the rest (FormShow) runs when the window is
    // first shown.
    explicit TForm1(const QStringList& commandLine = QCoreApplication::arguments(), QWidget* parent = nullptr);
    // Releases what the program bound at run time (FormDestroy).
    ~TForm1() override;

    // Who uses what: "commands" is TMainCommands, "menu" TMainMenu, "hooks"
    // InstallShellHooks, "lists" the materials list, "update" the update
    // check, "mouse" TBoardMouse, "print" PrintBoard, "program" main().

    // ---- Start-up and shutdown (program, update)
    // True once the close has been accepted (the window may never have been
    // visible, as in a run-only start without its project).
    bool Closed() const { return closed_; }
    // A request from outside to end the program (SIGTERM: a logout, a service
    // stop): the program closes as its window's close does, but asks nothing
    // (nobody may be there to answer); a project with unsaved changes goes
    // to the backup file instead. A dialog or question still open is
    // cancelled first.
    void EndOnRequest();
    // A wait outside a run that lets window messages in (the start-up update
    // check waiting for its server): the editor is locked while it lasts, a
    // start or a stop asked for meanwhile comes once it is over, and a close
    // cancels it (cancel is called) and comes back once it has returned.
    // False when a close came meanwhile. A title makes it a command: from
    // half a second in, the progress window shows under that title; one the
    // user may stop shows its stop button, and a press stops the work
    // (EOperationCancelled).
    bool LongOperation(const std::function<void()>& work, const std::function<void()>& cancel,
                       const AnsiString& title = {}, bool stoppable = true);
    // Between two steps of a board operation: within a long operation the
    // windows paint and a close or a request to end comes in, at most every
    // tenth of a second. False once a close waits for the operation to stop.
    // While a start prepares the board (a device waiting for its peer), every
    // window's input comes in, as in the preparation's own steps; false once
    // a stop or a close was asked for.
    bool YieldToWindows();
    // Every component and device class, for creation by its stored name.
    static void RegisterComponentClasses();

    // ---- Boards (commands, menu, mouse, print, hooks, lists)
    TPlatine* MainBoard = nullptr;
    TPlatine* CurrentBoard = nullptr;
    std::vector<TPlatine*> OpenBoards;          // the main board first
    std::unique_ptr<TMemoryStream> ClipboardStream;
    void ShowMacroBoard(TMakro* macro);
    // Shows the open board of the index with its panel design.
    void SelectBoardTab(std::size_t index);
    // The shown board takes the keyboard focus (after every file command,
    // whose dialogs and replaced boards leave it nowhere).
    void FocusBoard();

    // ---- File commands (commands, menu, bench)
    // Both raise the stream errors (EFilerError) for the caller to report
    // (ReportFileError). A failed save leaves the previous file and the
    // project's name as they were; a failed open leaves the project as it
    // was. OpenProject is false when the save prompt was cancelled.
    void SaveProject(const AnsiString& fileName);
    // The save command's writing, as a long operation the user may stop
    // (EOperationCancelled).
    void SaveLong(const AnsiString& fileName);
    // rescued: the project a rescue file holds ("" for one never saved); the
    // project then takes that name and folder, stays changed, and the rescue
    // file stays until the project is saved. asked: the save prompt was
    // answered before the file was chosen.
    bool OpenProject(const AnsiString& fileName, const std::optional<AnsiString>& rescued = std::nullopt,
                     bool asked = false);
    void DateiNeuBtnClick();
    // The save command: under the project's name, else through save-as.
    // True when the project was saved; errors are reported here.
    bool Speichern1Click();
    bool Speichernals1Click();
    // The open command, reporting its errors.
    void ffnen2Click();
    // Opens the file, reporting its errors; the board has the focus after it.
    void OpenReporting(const AnsiString& fileName, bool asked = false);
    void MakroSpeichern1Click();
    void Makroimportieren1Click();
    void Makrofensterschliessen1Click();
    // The compile dialog with the proposed target folder and program name.
    void CompilierenClick();

    // ---- Front panel (menu, hooks)
    // The panel window; a project read from a file comes with a new one made
    // by CreateFrontplatte.
    std::unique_ptr<IFrontplatte> Frontplatte;
    // Another window of the program has the keys. A key that reaches this
    // window while Qt counts no window active (one of the program's windows
    // that had the keys, a dialog or the progress window, closed and the
    // window system gave the focus back without an activation) is this
    // window's.
    bool KeysElsewhere() const;
    // Shows the panel window and brings it to the front (F12, SB_Front).
    // Shows the panel window on top; with takeFocus the keyboard goes to it.
    void ShowPanelWindow(bool takeFocus = true);

    // ---- Library categories (lists)
    TBibo* Bibo = nullptr;
    Integer BiboTag = -1;                       // the category shown, -1 for none
    std::vector<QMenu*> CategoryMenus;          // one per kind
    std::array<TLibraryCategory, LibraryCategoryCount> LibraryCategories;
    AnsiString LibraryFolder;
    // Without an item the start-up category.
    void ShowLibraryCategory(QAction* item);

    // ---- Settings (update)
    std::unique_ptr<TIniFile> SettingsIni;      // "Settings/EXPKIT.INI", open until the close
    TProgramSettings Settings;                  // as read at start-up; written at the close

    // ---- Simulation requests (hooks, bench)
    void StartRequest();
    void StopRequest();
    // Raises the first error of a component's stop hook or of the state
    // file after the whole stop has run.
    void SB_StopClick();

    // ---- The tests' way in beyond the above: the steps and state that the
    // window's controls, timers and dialogs reach and a test drives directly
    // (controls themselves are found by object name)
    void CloseTimerTimer();
    // A board with its view in the board area, not shown yet.
    TPlatine* CreateBoard();
    // Frees the board and its view.
    void DeleteBoard(TPlatine* board);
    AnsiString ProjectFileName;                 // empty for a new project
    AnsiString MacroFolder;
    // True when the project may be replaced: nothing to lose, run-only mode,
    // or the user answered Yes and the project was saved, or No.
    bool AskSaveChanges();
    void ResetProject();
    void SetProjectName(const AnsiString& fileName);
    // The bytes a save of the project would write now; empty when it cannot
    // be written.
    QByteArray ProjectBytes();
    // Where the changes of a program ended from outside are rescued.
    static AnsiString RescueFolder();
    // A project read from a file gets its panel window from here.
    std::function<std::unique_ptr<IFrontplatte>()> CreateFrontplatte;
    // The boards' pairing of components and elements: the panel shown (while
    // a file is read, the new one) and the design that receives the elements
    // of new components.
    TPanelLinks Links;
    IDesign*& CurrentDesign = Links.Design;
    // An object of the class (a device class inside a hardware component)
    // hangs at the cursor of the current board to be placed.
    void PlaceNewObject(const AnsiString& className);
    // Index-parallel: each type name once, and its class identifier.
    std::vector<AnsiString> SearchNames;
    std::vector<AnsiString> SearchClassIds;
    // Reads the macro file onto the board as a new macro (selected, the last
    // object); placed by hand it hangs at the cursor instead. A file that
    // cannot be read to its end raises the stream error and changes nothing.
    void ImportMacroFile(const AnsiString& fileName, bool placeByHand, TPlatine* board);
    TRecentFiles History;
    bool RunAfterLoad = false;
    bool StartArmed = false;
    Integer TickCounter = 0;
    bool SimTimerBusy = false;
    // With speed "Fast" returns when the simulation stops or turns "Slow".
    void StartSimulation();
    void SimTimerTimer();
    void UCLHiTimer1Timer();
    void LockEditor(bool running);
    std::unique_ptr<TBoardMouse> BoardMouse;    // the mouse around the board and its hint box
    // Windows left outside the screen by another screen set-up come back
    // to (50, 50), (70, 70) and so on.
    void RescueOffscreenForms();

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menus, the tool bar, the button column and the command keys are the
    // window's own, built into its controls by the menu object.
    friend class TMainMenu;

    // ---- Controls: the window, its menu object and the tests (by object name)
    TNamedControls NamedControls;               // every named control, as it is made
    std::unique_ptr<TIniFile> HardwareLinksIni; // "Settings/HardwareLinks.ini", the devices' maker links
    QStackedWidget* Panel4 = nullptr;           // the board area: one view per board
    QTabBar* TabSet = nullptr;                  // one tab per open board, the main board first
    QWidget* PlatineScrollbox = nullptr;        // the view of the shown board
    QToolBar* ToolBar1 = nullptr;
    QMenu* Datei1 = nullptr;
    TUCLSpeedButton* SB_Start = nullptr;
    TUCLSpeedButton* SB_Stop = nullptr;
    TUCLSpeedButton* SB_HILO = nullptr;
    TUCLSpeedButton* SB_Status = nullptr;
    QComboBox* cbSpeed = nullptr;
    QLabel* Status = nullptr;
    // The column of mode and display buttons beside the board.
    QWidget* Panel7 = nullptr;
    TUCLSpeedButton* HintBtn = nullptr;         // component hints on or off
    QAction* SB_Raster = nullptr;               // the tool bar's grid button
    TMainMenu* MainMenu = nullptr;              // menus, tool bar and command keys
    QPushButton* Button1 = nullptr;             // "Create", hidden
    QComboBox* CreateCombo = nullptr;
    QWidget* P_Bibo = nullptr;
    TUCLSpeedButton* BiboButton = nullptr;
    QMenu* PopupBibo = nullptr;
    QScrollArea* SB_Bibliothek = nullptr;
    QWidget* SearchPanel = nullptr;
    TUCLImageListBox* SearchResultListbox = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QAction* SearchAdd = nullptr;
    TUCLSpeedButton* cb_NurText = nullptr;
    TUCLSpeedButton* SearchBtn = nullptr;
    TUCLSpeedButton* sb_BiboPlus = nullptr;
    TUCLSpeedButton* sb_BiboMinus = nullptr;
    TUCLBrowseEdit* MakroPathEdit = nullptr;         // the macro folder, shown with the macro category
    QProgressBar* ProgressBar1 = nullptr;       // shown while the macro category is built
    QTimer* CloseTimer = nullptr;
    TUCLHiTimer* SimTimer = nullptr;            // 1 ms: one step per tick in speed "Slow"
    TUCLHiTimer* UCLHiTimer1 = nullptr;         // 50 ms: the tick pass and the step rate
    QAction* HistoryItem(int index) const { return historyItems_[index]; }

    // ---- Windows made on first use and kept while the window lives: the
    // materials list's windows (made by its commands), the compile dialog and
    // the start-up picture
    friend TSList& MaterialsWindow(TForm1& form);
    friend TObjektliste& OverviewWindow(TForm1& form);
    QPointer<TSList> materialsWindow_;
    QPointer<TObjektliste> overviewWindow_;
    QPointer<TCompiler> compiler_;
    TOpenedFolder* compileFolder_ = nullptr;   // the folder a compile writes into, while it runs
    int heldFolder_ = 0;                       // this window's hold of its project's folder (platform/HeldFolder.h)
    int compiledProgram_ = -1;                 // the program a compile wrote, open for reading, until its start
    QPointer<TInfoDlg> startupPicture_;
    TCompiler& CompilerDialog();

    // ---- Only the window itself: its handlers and the steps of its commands
    // Start-up and shutdown. The close of the front panel in run-only mode.
    void CloseRequest();
    // Every 10 seconds: a lost or never made web-server link is started
    // again while publishing applies.
    void Timer10SecTimer();
    QTimer* Timer10Sec = nullptr;
    // ---- Boards and project files
    // Shows the board's view in the board area.
    void ShowBoard(TPlatine* board);
    // The palette's header reader: raises EFileFormatError for a rejected header.
    void ReadLibraryHeader(TStream& stream, TReader& reader);
    QAction* SaveBibo1 = nullptr;
    QAction* LoadBibo1 = nullptr;
    // Library save and load of the library-building aid (hidden with it).
    void SaveBibo1Click();
    void LoadBibo1Click();
    // The recent files 1..4, reporting their errors.
    void HistoryClick(Integer tag);
    // The error box of a file command, titled as the command is: opening
    // (open, recent files, examples, command line) "Schaltung öffnen",
    // saving as the save dialog. A refused or damaged file is named under
    // the message.
    void ReportFileError(const std::exception& error, const AnsiString& fileName);
    void ReportSaveError(const std::exception& error);
    // ---- Front panel
    // The panel window's keys and buttons reach the simulation and the dialogs.
    void InstallPanelCallbacks(IFrontplatte& panel);
    // The panel window's left and top at least 0, its right and bottom edges
    // inside the screen.
    void KeepPanelOnScreen();
    // ---- Placing components, library categories and component search
    void LibraryItemPicked(TBibo* palette);
    // The palette's mouse, which it keeps from a press to the release, goes
    // to the board while a component picked from it hangs at the pointer.
    void InstallLibraryDrag();
    void FillCreateCombo();
    QMenu* SearchPopup = nullptr;
    void BuildLibraryCategories();
    void AddCategoryMenuItem(Integer index);
    void FindCurrentCategory(Integer& submenu, Integer& position) const;
    void CB_NurTextClick();
    void BuildSearchList();
    void SearchBtnClick();
    void SearchEditChange();
    void SearchResultListboxDblClick();
    void SearchResultListboxMouseUp();
    void SearchAddClick();
    void Button1Click();
    void SB_BiboPlusClick();
    void SB_BiboMinusClick();
    void SearchPopupPopup();
    // ---- Macro commands and macro windows
    QAction* MakrosItem = nullptr;              // "Makros" of the category menu
    QAction* Del1 = nullptr;                    // "Makro löschen: ..." for the entry right-clicked
    AnsiString DeleteMacroName;
    AnsiString DeleteMacroFile;
    void MacroNameChanged(TMakro* macro);
    // Every tab but the main board's goes (a new or opened project).
    void CloseMacroTabs();
    // The tabs whose inner boards went with their macros.
    void DropClosedMacroTabs();
    void MakroPathEditChange();
    void PopupBiboPopup();
    void Del1Click();
    void MakroClick();
    // One macro's inner circuit and panel from the stream; without a macro a
    // new one is made (named after the file) and returned, not yet on a board.
    TMakro* ReadMacro(TMakro* macro, TStream& stream, const AnsiString& fileName, Byte version, TPlatine* board,
                      TReader& reader);
    // ---- Compiling a stand-alone program
    // A compile button's click: the target folder, then the compile; the
    // start button also starts the compiled program.
    void RunCompile(QObject* sender);
    // True when the folder may be used: it exists and the user agrees to
    // overwrite its files, or it was created. A folder that is a link, or
    // lies elsewhere than its name says, is refused with its real place.
    bool PrepareTargetFolder(const AnsiString& folder);
    // Everything into the executable's folder; a failed copy is logged and
    // the next file follows, a failed save of "comp.mod" is raised.
    void CompileProject(const AnsiString& exeFileName);
    // The files the board's components and the design's elements name, and
    // the libraries they load; a named file that is missing is logged so.
    void CopyProjectFiles(TPlatine& board, const AnsiString& folder);
    void CopyPanelFiles(TDesign& design, const AnsiString& folder);
    // A file named by a component or element, from where it finds it, under
    // its file name; nothing for an empty name.
    void CopyNamedFile(const AnsiString& stored, const AnsiString& folder);
    // A user library under its stored file name (see Compiler.cpp).
    void CopyUserLibrary(const AnsiString& stored, const AnsiString& folder);
    // A library of the program folder by its Windows name, under each of
    // its Linux names found there.
    void CopyProgramLibrary(const AnsiString& name, const AnsiString& folder);
    // Logs the target's name with "OK" or the error mark; true when copied.
    // held: the copy, open for reading once written (-1 when it failed).
    bool CopyFileLogged(const AnsiString& source, const AnsiString& target, int* held = nullptr);
    // The name to write a file of the compile folder under: through the
    // folder opened once, never through a link (platform/OpenedFolder.h);
    // empty when a folder on the way is a link. Other names stay.
    // A file of the compile (folder + name) as its name inside the folder opened.
    QByteArray CompiledRelative(const AnsiString& target) const;
    // ---- Settings and simulation control
    void LoadHistory();
    void UpdateHistory();
    void AddToHistory(const AnsiString& fileName);
    void SB_StartClick();
    void SB_StartMouseMove();
    void RunFastLoop();
    void cbSpeedChange();
    void SB_Hilo1Click();
    void SB_StatusClick();
    // ---- Language
    void TranslateUI();

    // ---- The window's own messages
    std::unique_ptr<TWinHandle> WindowHandle;   // what boards and components send to
    void WndProc(TMessage& message);

    void CreateControls();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    // A run-only program whose panel keeps its last settings takes what its
    // operator changed into its package for the next start.
    void SaveRunOnlyProject();
    void ApplySettings();
    void ApplyPanelPlace();
    void OpenFromCommandLine();
    void ShowError(const std::exception& error);
    // Ends a run that a component's or a file's error broke off, whatever
    // part of the start or stop it reached, and reports the error.
    void AbortSimulation(const std::exception& error);
    // The same without a report: a start the user called off.
    void AbortRun();
    // The main board as the run sees it: the start, steps, ticks, stop and
    // the display switches go through this, not the editor's board.
    IBoardStep& MainStep() const;
    // Runs a handler of a control, reporting what it raises.
    void Guarded(const std::function<void()>& handler);
    // The panel, the hidden file and library commands and the library
    // panel, which goes into the layout at the board area's left.
    void CreateProjectControls(QBoxLayout& centre);
    void CreateLibraryAid();
    QWidget* CreateLibraryPanel(QWidget* parent);
    void CreateSearchPanel(QWidget* parent, QVBoxLayout* column);
    void CreateMacroControls(QVBoxLayout* column, int at);
    TPlatineView* TabView(int index) const;
    void RemoveTab(int index);
    void StepLibraryCategory(int direction);
    AnsiString ChooseFileToOpen(const AnsiString& pattern);
    // SaveProject's writing, without naming the project.
    void WriteProject(const AnsiString& fileName, bool isMacro);
    // Runs a write of the project (isMacro: of the macro shown) with the
    // root panel shown and numbered as a save needs it, and the shown panel
    // back afterwards, however the write ends.
    void WithRootPanelShown(bool isMacro, const std::function<void()>& write);
    // The project saved as the backup file, keeping the project's name.
    void SaveBackup();
    // Unsaved changes of a program ended from outside: saved into a new file
    // of RescueFolder (named after the project, never over an earlier
    // rescue), which a start's backup does not touch, with the project's
    // name beside it (RescuedProjectFile); returns its name.
    AnsiString SaveRescue();
    // At the start: offers every rescue file in turn, newest first, to open
    // (as the project it rescued), to delete or to keep for the next start.
    void OfferRescue();
    // The project as saved now: what the save prompt compares with. A
    // rescue the project was opened from is no longer needed.
    void ProjectSaved();
    // A rescue file and the note of the project it holds go.
    static void RemoveRescue(const AnsiString& rescue);

    QStringList commandLine_;
    std::unique_ptr<TEventHook> libraryResize_;
    std::unique_ptr<TEventHook> libraryDrag_;   // a drag from the palette onto the board
    std::unique_ptr<TEventHook> searchMouse_;
    bool searchWaitingForMouseUp_ = false;
    bool showingMacroFolder_ = false;   // the macro folder box shows the folder, no change of it
    QAction* historyItems_[TRecentFiles::Count] = {};
    bool shown_ = false;
    bool closed_ = false;
    bool endRequested_ = false;    // ended from outside: the close asks nothing
    bool boardPrepared_ = false;   // prepared for a run and not stopped yet
    bool editorLocked_ = false;    // a run holds the boards: no command, key or pick edits them
    int runDepth_ = 0;             // start, step loop and step timer handlers on the stack
    bool runChanging_ = false;     // a start or a stop under way: no second start inside it
    bool startPreparing_ = false;  // a start prepares the board: a stop or a close calls it off
    bool runHeld_ = false;         // a configuration request has the running board stopped and prepares it again
    int holdDepth_ = 0;            // waits and the start-up check on the stack: they hold start and stop requests
    int waitDepth_ = 0;            // waits outside a run on the stack (LongOperation)
    Int64 lastYield_ = 0;          // performance counter at the last YieldToWindows that let messages in
    Int64 longStarted_ = 0;        // performance counter at the start of the outermost long operation
    AnsiString longTitle_;         // its title when the user may stop it
    bool closeStopsLong_ = true;   // a close stops it (a save goes on: the close waits)
    std::function<void()> cancelWait_;   // ends the innermost of them
    // A start or a stop asked for while a start, a stop, a configuration
    // request or a wait holds the run: the last one asked comes once, from
    // the event loop, when the hold ends.
    enum class TRunRequest { None, Start, Stop };
    TRunRequest heldRun_ = TRunRequest::None;
    bool heldSpeed_ = false;       // the same for a speed change
    bool HoldsRunRequests() const { return runChanging_ || runHeld_ || holdDepth_ > 0; }
    void ReleaseHeldRequest();
    // The stop itself, whatever holds the run (SB_StopClick waits for the hold).
    void StopRun();
    AnsiString openedRescue_;      // the rescue file the project was opened from, until it is saved
    QByteArray savedProject_;      // the bytes of the last save or open; empty for a new project
};

extern TForm1* Form1;
