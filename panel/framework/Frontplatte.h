// The one front-panel window: it holds the root element container, shows it
// or a macro's nested panel, splits the root panel into pages shown as tabs,
// offers the editing tools while the simulation is stopped and becomes the
// operator's window while it runs (tool buttons chosen by the project,
// function keys, element hotkeys, a border chosen by the project). It prints
// and copies the panel, and owns the panel's block of the project file and
// the panel's settings files.
#pragma once

#include "engine/PanelInterfaces.h"
#include "panel/framework/Design.h"

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

class QAction;
class QMenu;
class QPainter;
class QPrinter;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TCustomIniFile;
class THintBox;
class TUCLSimplePanel;
class TUCLSpeedButton;
class TPreviewDlg;
class TWebThread;
struct TWebRequest;

// The window's frame as the project's options choose it.
enum class TPanelBorder { None, Single, Sizeable, ToolWindow, SizeToolWin };

struct TPanelBorderOptions {
    bool FullScreen = false;
    bool ToolTitel = false;
    bool Skalierbar = false;
    bool RunMode = false;
    bool RunOnly = false;
};
// The first matching rule: full screen while operated gives no frame, a small
// title bar a tool frame, editing or a sizeable panel a sizeable frame.
TPanelBorder ComputeBorderStyle(const TPanelBorderOptions& options);
// A single or tool frame: the user cannot size the window.
bool FixedSizeBorder(TPanelBorder border);
// Whether the frame gets minimise and maximise buttons.
bool BorderHasMinMax(const TPanelBorderOptions& options);

// The run-state file of a project: its folder, its title in upper case and
// "_Default.set"; an unnamed project uses ProgramFolder + "UNSAVED.PRJ". A
// title too long for that name is cut and marked by a checksum of the whole
// title ("<cut title>~1A2B3C4D_Default.set"), so it keeps a file of its own.
AnsiString PanelRunStateFileName(const AnsiString& projectFileName);

// How the panel is printed: the preview dialog's choices, stored in the
// window's block of a project file.
struct TPanelPrintLayout {
    AnsiString PrintHeadline;
    std::vector<AnsiString> PrintComment;
    Integer PrintZoom = 100;
    Extended PrintScale = 1.0L;
    bool PrintCentered = true;
    bool PrintMono = false;
    bool PrintBackground = false;
    Integer PrinterIndex = -1;
    Integer PrintOrientation = 0;
    QPoint PrintOffset;     // panel pixels
    QPoint PreviewOffset;   // preview pixels

    void Write(TWriter& writer) const;
    // The zoom and the orientation are brought into range.
    void Read(TReader& reader);
};

// Where the printer output goes; tests point it at a PDF file.
extern std::function<void(QPrinter&)> PanelPrinterSetup;

// What components that operate the panel window call: the operator's keys
// (the hotkey sender) and a page activation (the page-activation component).
// The window implements it privately; they reach it through PanelWindow.
class IPanelOperation {
public:
    // Virtual-key codes; shift: bit 0 Shift, 1 Alt, 2 Ctrl.
    virtual void FormKeyDown(Word key, Byte shift) = 0;
    virtual void FormKeyUp(Word key, Byte shift) = 0;
    // Page activation: page number 1..50, plus 4096 to print it at once.
    virtual void wm_FPActivate(Integer lParam) = 0;

protected:
    ~IPanelOperation() = default;
};

class TFrontplatte : public QWidget, public IFrontplatte, public IPanelHintWindow, public IPanelOperation {
    Q_OBJECT
public:
    // The window of a new panel: at (100, 100) with a client area of 415 x 309.
    static constexpr Integer NewLeft = 100;
    static constexpr Integer NewTop = 100;
    static constexpr Integer NewClientWidth = 415;
    static constexpr Integer NewClientHeight = 309;
    static constexpr std::size_t TitleLength = 50;

    explicit TFrontplatte(QWidget* parent = nullptr);
    ~TFrontplatte() override;

    // ---- Controls
    QWidget* ScrollBox = nullptr;
    TUCLSimplePanel* NewToolPanel;
    QTabBar* TabControl1;
    QToolBar* ToolBar1;
    QToolButton* PrintBtn;
    QToolButton* HintBtn;
    QWidget* Statusbar;
    QToolButton* SB_Raster;
    THintBox* HintBox;

    // ---- Fields
    std::unique_ptr<TDesign> Root;
    // Guarded: a macro's panel goes with its macro while it may be shown.
    QPointer<TDesign> Shown;
    AnsiString Title;
    bool RunMode = false;
    bool FullScreen = false;
    Integer ToolbarMode = 0;
    bool ToolTitel = false;
    bool Skalierbar = false;
    bool AutoSaveOption = false;
    bool ShowOpenBtn = true;
    bool ShowSaveBtn = true;
    bool ShowDlgBtn = true;
    bool ShowInternalBtn = false;
    bool ShowHWBtn = false;
    bool ShowHintBtn = false;
    bool ShowPrintBtn = true;
    bool ShowCopyBtn = true;
    bool ShowHelpBtn = false;
    AnsiString HelpFile;
    AnsiString IconFile;
    bool ShowHints = true;        // the window shows hints
    QRect NormalBounds;           // frame position and client size

    TPanelPrintLayout PrintLayout;

    // ---- IFrontplatte
    TDesign* RootDesign() const override { return Root.get(); }
    IDesign* ShownDesign() const override { return ShownPanel(); }
    void ShowPanel(IDesign* design) override;
    Integer AktiveFrontplatte() const override;
    void CheckeFrontplattenNummern() override;
    bool AutoSave() const override { return AutoSaveOption; }
    void SaveDefaultSettings(TCustomIniFile& file) override;
    void LoadDefaultSettings(TCustomIniFile& file) override;
    void DeclareStateKeys(TStateKeys& keys) override;
    void ResetToNewProject() override;
    void WriteToStream(TStream& stream, TWriter& writer) override;
    void ReadFromStream(TStream& stream, TReader& reader, Byte version) override;
    AnsiString WindowCaption() const override;
    QWidget* Window() override { return this; }
    void SetRunMode(bool run) override;
    void ResetElementsToDefault() override;
    void RememberNormalBounds() override;
    Integer PageCount() const override;
    void AddPage() override;
    void SetupBtnClick() override;
    void PrintBtnClick() override;
    void CopyBtnClick() override;
    void Lschen1Click() override;
    Integer WebMode() const override { return WebModeValue; }
    // Whether the web mode is one of the list's that publish (1 or 2).
    bool Publishes() const;
    // 0 stops the link, 1 runs it in run mode only, 2 always.
    void SetWebMode(Integer mode) override;
    void ApplyEditing(bool editing, IDesign* design) override;

    // ---- The web-server add-on link
    // Connects to the add-on and serves it while the web mode is not 0 (the
    // add-on is started when nothing takes the connection); stops the link.
    void StartWebLink() override;
    void StopWebLink() override;
    bool WebServerRunning() const override;
    // A started add-on gets this long to take the connection before it is
    // started again; the retries in between only try to connect.
    static constexpr Cardinal WebAddOnStartWindowMs = 60000;
    // Why publishing does not reach the web: no add-on to start, or the
    // started one did not answer within its start window. The web settings
    // of the property dialog say so until a connection is made.
    enum class TWebAddOnState { Fine, NotFound, NotAnswering };
    TWebAddOnState WebAddOnState() const { return webAddOn_.State; }
    // The page header and the published elements of a page, or one
    // element's detail page, as the add-on asks for them.
    void BuildWebPage(Integer page, const AnsiString& detailId, THtmlLines& lines);
    std::unique_ptr<TWebThread> WebThread;

    // ---- IPanelHintWindow
    void ShowHintText(const AnsiString* text) override;

    // ---- Panels and pages
    void TabControl1Change();
    void NeueFrontplatte1Click();
    void MovePage(Integer direction);   // -1 left, +1 right
    QStringList PageNames() const;

    // ---- Mode, frame and tools
    // The border style applied last.
    TPanelBorder Border() const { return border_; }
    bool ToolButtonVisible(const QToolButton* button) const;
    // Sets the four step buttons and the grid button to match GridSize.
    void ShowGridSize();

    // ---- Buttons
    void SaveBtnClick();

    // ---- Settings files
    // The values of the settings files' window section.
    struct TWindowSettings {
        bool InternalBtn, OpenBtn, SaveBtn, HelpBtn, ToolTitel;
        Integer ToolbarMode;
        bool Skalierbar, AutoSave;
        AnsiString HelpFile;
        bool ShowHint, HintBtn, PrintBtn, CopyBtn;
        AnsiString IconFile;
        bool HWBtn;
        TColor Color;
        bool FullScreen;
        Integer State;   // 0 normal, 1 minimised, 2 maximised
        QRect Bounds;    // the normal bounds, whatever the state
    };
    // A key the file lacks keeps the window's current value: a project run for
    // the first time keeps its panel where and as it was.
    void ReadWindowSettings(TCustomIniFile& ini);
    void SaveWindowDefaults(const AnsiString& projectFileName);
    void LoadSettingsFile(const AnsiString& fileName);

    // ---- Pictures and printing
    // Draws the print-out on a page of the given size (device pixels); the
    // preview also takes or gives the position in preview pixels.
    void DrawPrintout(QPainter& painter, const QPixmap& picture, int pageWidth, int pageHeight, bool preview);

    // The window's state for the settings files: 0 normal, 1 minimised, 2 maximised.
    Integer WindowStateValue() const;
    // Frame position and client size.
    QRect WindowBounds() const;
    void SetWindowBounds(const QRect& bounds);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- IPanelOperation
    void FormKeyDown(Word key, Byte shift) final;
    void FormKeyUp(Word key, Byte shift) final;
    void wm_FPActivate(Integer lParam) final;

    // ---- Controls and state only the window itself touches
    QWidget* Splitter1;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* CopyBtn;
    QToolButton* InternalBtn;
    QToolButton* HWBtn;
    QToolButton* DlgBtn;
    QToolButton* HelpBtn;
    QToolButton* SB_R4;
    QToolButton* SB_R8;
    QToolButton* SB_R16;
    QToolButton* SB_R32;
    QToolButton* SB_ZeichneRaster;
    TUCLSpeedButton* GridColorBtn;
    // The move and align buttons, in the order of the file's table of them.
    static constexpr std::size_t StripCommandCount = 10;
    std::array<QToolButton*, StripCommandCount> stripCommandButtons_{};
    QWidget* Panel1;
    QWidget* HiddenPanel;
    QMenu* FPopup;
    QAction* Umbenennen;
    QAction* Nachlinks1;
    QAction* Nachrechts1;
    QAction* NeueFrontplatte1;
    QAction* Lschen1;
    QTimer* Timer1;
    QPointer<TDesign> PreviousDesign;
    QPointer<QWidget> PreviousParent;
    QRect PreviousBounds;
    bool WindowShown = false;
    Integer WebModeValue = 0;
    // The file name the settings open dialog chose last.
    AnsiString LastSettingsFile;

    // ---- Steps of the window's own commands, settings and printing
    // Panels and pages.
    TDesign* ShownPanel() const { return Shown ? Shown.data() : Root.get(); }
    // The web-server add-on: the state in the program's language (the row
    // stands in the web server's section); empty when it is fine.
    AnsiString WebAddOnNotice() const;
    // The address a browser opens to see the published panels: the one the
    // add-on's settings file beside it names, else its default.
    AnsiString WebAddress() const;
    // Whether it publishes in the panel's mode now: 2 always, 1 in run mode.
    bool PublishesNow() const;
    void WriteWebPageHeader(Integer page, THtmlLines& lines);
    void HideNestedPanels(TDesign* design);
    void ShowNestedPanels(TDesign* design);
    void EnableParentPanels(TDesign* design);
    void RemoveAllElements();
    // Mode, frame and tools.
    TPanelBorderOptions BorderOptions() const;
    void ApplyRunMode();
    bool AnyRunToolVisible() const;
    void SetRaster(Integer step);
    void SB_RasterClick();
    void SB_ZeichneRasterClick();
    void GridColorBtnClick();
    void SB_CursorClick(Integer direction, Integer step);
    void AlignClick(Integer kind);
    void Timer1Timer();
    // Buttons.
    void HelpBtnClick();
    void HintBtnClick();
    void HWBtnClick();
    void InternalBtnClick();
    void DlgBtnClick();
    void OpenBtnClick();
    void LoadIcon(const AnsiString& path);
    // Settings files.
    TWindowSettings CurrentWindowSettings() const;
    // The geometry stays as it is while KeepWindowGeometry is set.
    void ApplyWindowSettings(const TWindowSettings& settings);
    void WriteWindowSettings(TCustomIniFile& ini);
    // Pictures and printing: the client area as it looks, with the tool
    // panel collapsed.
    QPixmap WindowPicture();
    void PreviewPanel(const QPixmap& picture);
    // Without a printer of its own the job goes to the stored printer.
    void PrintPanel(const QPixmap& picture, QPrinter* chosen = nullptr);
    void SetWindowStateValue(Integer state);

    // Starts the add-on (its start file, WebServerPath or the installed one)
    // unless the one started last is still within its start window.
    void StartWebAddOn();
    // A project may name any program as its add-on: WebServerPath when it is
    // neither the installed add-on, its start file nor a path the user
    // confirmed in the panel's dialog on this machine; else empty. Such a
    // path is never started (the installed add-on is).
    static AnsiString UnconfirmedWebServerPath();
    // The add-on that is started for WebServerPath: the named one unless it
    // is unconfirmed, the installed one then.
    static AnsiString WebAddOnToStart();
    // Keeps WebServerPath as confirmed for this user on this machine (the
    // user's registry key Software\Zentrika\WebServer\Confirmed).
    static void ConfirmWebServerPath();
    struct TWebAddOnStart {
        bool Started = false;     // started and not connected since
        Cardinal StartTick = 0;   // GetTickCount at the start
        TWebAddOnState State = TWebAddOnState::Fine;
    } webAddOn_;
    // The answer to a request of the link's worker.
    std::vector<AnsiString> AnswerWebRequest(const TWebRequest& request);
    // The icon picture named after the client number, and the help file's
    // copy, in the add-on's TempFiles folder.
    void WriteWebIcon();
    // Web ids follow the current names (pages and actions use the same).
    void RefreshWebNames();
    void CopyHelpForWeb();
    // The help file the add-on gets a copy of for every browser: a help
    // document (IsHelpDocumentName) directly in the open project's own
    // folder, never one of the program's folder (but a compiled program's
    // own, beside it); empty when there is none.
    AnsiString PublishedHelpFile() const;
    static bool IsHelpDocumentName(const AnsiString& name);
    // The copies leave the add-on's folder with the project: every help
    // file it named while open, not only the last.
    void WithdrawHelpCopy();
    struct TPublishedCopy {
        AnsiString Path;
        dev_t Device = 0;
        ino_t Inode = 0;
    };
    std::vector<TPublishedCopy> publishedHelp_;
    void CreateControls();
    void ReadBlock(TStream& stream, TReader& reader, Byte version);
    void TranslateCaptions();
    void FitShownPanel();
    // In a run the window grows to show every element of the shown panel
    // (up to the screen): a size kept from an earlier run or a fixed frame
    // must not hide an element placed since.
    void ShowEveryElement();
    void ApplyBorder(TPanelBorder border, bool minMax);
    void FPopupPopup();
    void RenumberPagesForDelete(Integer page);
    void SwapPages(Integer a, Integer b);

    TPanelBorder border_ = TPanelBorder::Sizeable;
    bool applyingBorder_ = false;
    // Set by every resize: the next mouse move over the window refreshes the
    // shown panel's transparency (what lay outside a smaller window is in
    // no element's snapshot).
    bool transparencyPending_ = false;
    // The key events acted on at the focus widget, known again when they
    // reach the window.
    struct TKeySeen {
        const QEvent* Event = nullptr;
        QEvent::Type Type = QEvent::None;
        int Key = 0;
        quint64 Timestamp = 0;
        bool operator==(const TKeySeen&) const = default;
    };
    std::vector<TKeySeen> keysAtFocus_;
};
