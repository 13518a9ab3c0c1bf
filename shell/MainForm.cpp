#include "shell/MainForm.h"
#include "shell/ProgressWindow.h"
#include "shell/InfoDlg.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Gradient.h"
#include "engine/GrundBT.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "engine/Segment.h"
#include "hardware/framework/DLG_Hersteller.h"
#include "panel/elements/ElementClasses.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/HeldFolder.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/Hid.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/MouseCursor.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/VendorLibraries.h"
#include "platform/VirtualKeys.h"
#include "shell/BoardMouse.h"
#include "shell/ComponentClasses.h"
#include "shell/Cursors.h"
#include "shell/HardwareSettings.h"
#include "shell/HookInstall.h"
#include "shell/LanguageSetting.h"
#include "shell/MainMenu.h"
#include "shell/OnlineUpdate.h"
#include "shell/ProgramTitle.h"
#include "ui/controls/UCLGraph.h"
#include "ui/controls/UCLHiTimer.h"
#include "ui/controls/UCLSpeedButton.h"
#include "ui/controls/UCLSysInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A window's place as the settings keep it: maximised or not, and its
// position and size (those it returns to while it is maximised).
void StoreWindowPlace(const QWidget& window, bool& maximised, Integer& x, Integer& y, Integer& w, Integer& h)
{
    maximised = window.isMaximized();
    const QRect place = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    x = maximised ? window.x() : place.x();
    y = maximised ? window.y() : place.y();
    w = maximised ? window.width() : place.width();
    h = maximised ? window.height() : place.height();
}

} // namespace

TForm1* Form1 = nullptr;

namespace {

// Fits the board of a project named on the command line to its view each
// time the view takes another size, until the user first acts (a click, a
// key, the wheel), zooms or opens another board: the window gets its final
// size (maximised by the window manager) only once it is on the screen, and
// the board then shows as File > Open shows it.
class TFitToFinalSize : public QObject {
public:
    TFitToFinalSize(TForm1& form, TPlatine& board) : QObject(&form), form_(form), board_(&board)
    {
        view_ = dynamic_cast<QWidget*>(board.View);
        fitted_ = board.Zoom;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            Stop();
            break;
        case QEvent::Resize:
            // After the view has taken its new size and scroll ranges.
            if (watched == view_)
                QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Fit()
    {
        if (!board_ || form_.MainBoard != board_ || board_->Zoom != fitted_) {
            Stop();
            return;
        }
        board_->ZoomToObjects(false);
        fitted_ = board_->Zoom;
    }
    void Stop()
    {
        if (!board_)
            return;
        board_ = nullptr;
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }

    TForm1& form_;
    TPlatine* board_;
    QWidget* view_ = nullptr;
    double fitted_ = 0;
};

} // namespace

void FlatToolButton(TUCLSpeedButton& button)
{
    button.SetButtonStyle(ubsFlat);
    button.SetEnterColor(clBtnFace);
    button.SetEnterColorChange(true);
}

TUCLSpeedButton* MakeColumnButton(QWidget& column, TNamedControls& names, const char* name, const char* picture,
                                  const QString& hint, Integer group, Integer cells)
{
    auto* button = new TUCLSpeedButton(&column);
    names.Add(*button, name);
    FlatToolButton(*button);
    button->setFixedSize(ColumnButtonSize, ColumnButtonSize);
    button->setToolTip(hint);
    button->SetGroupIndex(group);
    // The picture on the face colour, which the glyph's bottom-left pixel
    // makes transparent: its soft edges blend into the face.
    QImage image(ColumnIconSize, ColumnIconSize, QImage::Format_RGB32);
    image.fill(ColorToQColor(clBtnFace));
    {
        QPainter painter(&image);
        QIcon(QString::fromLatin1(picture)).paint(&painter, image.rect());
    }
    QImage strip(ColumnIconSize * cells, ColumnIconSize, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (Integer cell = 0; cell < cells; ++cell) {
        QImage shown = image;
        // A strip of four shows the picture grey until the button is hot or
        // latched, so the latched one of a group stands out.
        if (cell == bsUp && cells > bsDown)
            MakeGreyImage(shown, image);
        else if (cell == bsDisabled)
            MakeDisabledImage(shown, image, BitmapTransparentColor(image), 0, 0);
        painter.drawImage(cell * ColumnIconSize, 0, shown);
    }
    painter.end();
    button->SetGlyph(strip);
    return button;
}

bool IsRunOnlyExecutable(const QString& executablePath)
{
    return QFileInfo(executablePath).fileName().toLower() != QLatin1String(DevelopmentProgramName);
}

AnsiString ProjectFromCommandLine(const QStringList& parameters, bool& runAfterLoad)
{
    runAfterLoad = false;
    // The switch is a parameter of its own after the first; found inside a
    // parameter it would turn a name with " /run" in it into another file.
    // A parameter that names an existing file is that file, whatever it says.
    AnsiString text;
    for (qsizetype i = 0; i < parameters.size() && !parameters[i].isEmpty(); ++i) {
        const AnsiString parameter = QStringToAnsi(parameters[i]);
        if (i > 0 && AnsiUpperCase(parameter) == "/RUN" && !FileExists(parameter)) {
            runAfterLoad = true;
            continue;
        }
        if (!text.empty())
            text += ' ';
        text += parameter;
    }
    return text;
}

TForm1::TForm1(const QStringList& commandLine, QWidget* parent) : QMainWindow(parent), commandLine_(commandLine)
{
    setObjectName("Form1");
    // Commands by their keys' places, for keyboards without Latin letters.
    InstallKeysByPlace();
    CreateControls();
    FormCreate();
}

TForm1::~TForm1()
{
    RemoveShellHooks(*this);
    if (PanelWindow == Frontplatte.get())
        PanelWindow = nullptr;
    ReleaseVendorLibraries();
    if (::HardwareLinksIni() == HardwareLinksIni.get())
        SetHardwareLinksIni(nullptr);
    HardwareLinksIni.reset();
    SimTimer->SetEnabled(false);
    UCLHiTimer1->SetEnabled(false);
    // A window destroyed without a close (tests, an aborted start) still
    // frees its project.
    if (MainBoard)
        CloseMacroTabs();
    DeleteBoard(MainBoard);
    MainBoard = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
    LetGoOfProjectFolder(heldFolder_);
}

void TForm1::CreateControls()
{
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    resize(1024, 700);

    Datei1 = menuBar()->addMenu(QStringLiteral("&Datei"));
    NamedControls.Add(*Datei1, "Datei1");
    for (int i = 0; i < TRecentFiles::Count; ++i) {
        QAction* item = Datei1->addAction(QString("&%1 ").arg(i + 1));
        NamedControls.Add(*item, QString("History%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, i] { HistoryClick(i + 1); });
        historyItems_[i] = item;
    }
    // Entries of no more than one character stay out of sight.
    connect(Datei1, &QMenu::aboutToShow, this, [this] {
        for (int i = 0; i < TRecentFiles::Count; ++i)
            historyItems_[i]->setVisible(History.Entry(i).size() > 1);
    });

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    NamedControls.Add(*ToolBar1, "ToolBar1");

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel7 = new QWidget(central);
    QWidget* panel7 = Panel7;
    NamedControls.Add(*panel7, "Panel7");
    auto* column = new QVBoxLayout(panel7);
    auto makeButton = [this, panel7, column](const char* name, const char* picture, const QString& hint,
                                             Integer group, Integer cells = 1) {
        TUCLSpeedButton* button = MakeColumnButton(*panel7, NamedControls, name, picture, hint, group, cells);
        column->addWidget(button);
        return button;
    };
    // Start and stop show their state in strips of four pictures.
    SB_Start = makeButton("SB_Start", ":/pictures/buttons/start.svg", QStringLiteral("Start (F9)"), RunGroup, 4);
    SB_Stop = makeButton("SB_Stop", ":/pictures/buttons/stop.svg", QStringLiteral("Stop (ESC)"), RunGroup, 4);
    SB_HILO = makeButton("SB_HILO", ":/pictures/buttons/hilo.svg", QStringLiteral("Leitungszustand anzeigen"),
                         LineStateGroup);
    SB_Status = makeButton("SB_Status", ":/pictures/buttons/status.svg", QStringLiteral("Bauteilzustand anzeigen"),
                           ComponentStateGroup);
    // A group of its own that allows all up makes a switch.
    for (TUCLSpeedButton* display : {SB_HILO, SB_Status})
        display->SetAllowAllUp(true);
    column->addStretch();
    layout->addWidget(panel7);

    // Speed and step rate at the right of the tool bars; the editor's lock leaves them alone.
    auto* panel5 = addToolBar(QStringLiteral("Panel5"));
    NamedControls.Add(*panel5, "Panel5");
    panel5->setMovable(false);
    cbSpeed = new QComboBox(panel5);
    NamedControls.Add(*cbSpeed, "cbSpeed");
    cbSpeed->addItems({QStringLiteral("Fast"), QStringLiteral("Slow")});
    panel5->addWidget(cbSpeed);
    Status = new QLabel(QStringLiteral("---"), panel5);
    NamedControls.Add(*Status, "Status");
    Status->setToolTip(QStringLiteral("Freq."));
    Status->setMinimumWidth(70);
    Status->setAlignment(Qt::AlignCenter);
    // Room between the rate and the speed box, however wide the rate grows.
    Status->setContentsMargins(8, 0, 4, 0);
    panel5->addWidget(Status);

    // The board area: the shown board above its tab row.
    auto* boardArea = new QWidget(central);
    NamedControls.Add(*boardArea, "BoardArea");
    auto* boardColumn = new QVBoxLayout(boardArea);
    boardColumn->setContentsMargins(0, 0, 0, 0);
    boardColumn->setSpacing(0);
    Panel4 = new QStackedWidget(boardArea);
    NamedControls.Add(*Panel4, "Panel4");
    boardColumn->addWidget(Panel4, 1);
    TabSet = new QTabBar(boardArea);
    NamedControls.Add(*TabSet, "TabSet");
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setDrawBase(false);
    TabSet->setExpanding(false);
    TabSet->addTab(QStringLiteral(" Hauptschaltung "));
    boardColumn->addWidget(TabSet);
    layout->addWidget(boardArea, 1);

    // The front panel, the library panel left of the board area and the
    // hidden library-building aid.
    CreateProjectControls(*layout);
    setCentralWidget(central);


    CloseTimer = new QTimer(this);
    NamedControls.Add(*CloseTimer, "CloseTimer");
    CloseTimer->setInterval(1000);
    connect(CloseTimer, &QTimer::timeout, this, &TForm1::CloseTimerTimer);
    Timer10Sec = new QTimer(this);
    NamedControls.Add(*Timer10Sec, "Timer10Sec");
    Timer10Sec->setInterval(10000);
    connect(Timer10Sec, &QTimer::timeout, this, &TForm1::Timer10SecTimer);
    Timer10Sec->start();

    // Both simulation timers deliver their ticks on this thread.
    SimTimer = new TUCLHiTimer(this, 1);
    NamedControls.Add(*SimTimer, "SimTimer");
    SimTimer->SetUseThread(false);
    SimTimer->SetThreadPriority(tpHighest);
    SimTimer->SetOnTimer([this](TPersistent*) { SimTimerTimer(); });
    UCLHiTimer1 = new TUCLHiTimer(this, 50);
    NamedControls.Add(*UCLHiTimer1, "UCLHiTimer1");
    UCLHiTimer1->SetUseThread(false);
    UCLHiTimer1->SetThreadPriority(tpHighest);
    UCLHiTimer1->SetOnTimer([this](TPersistent*) { UCLHiTimer1Timer(); });
    // The window's system information, as the form holds it; the
    // system-information component keeps one of its own.
    NamedControls.Add(*new TUCLSysInfo(this), "SysInfo");

    SB_Start->OnClick = [this](TPersistent*) { SB_StartClick(); };
    SB_Start->installEventFilter(this);
    SB_Stop->OnClick = [this](TPersistent*) { Guarded([this] { SB_StopClick(); }); };
    SB_HILO->OnClick = [this](TPersistent*) { Guarded([this] { SB_Hilo1Click(); }); };
    SB_Status->OnClick = [this](TPersistent*) { Guarded([this] { SB_StatusClick(); }); };
    connect(cbSpeed, &QComboBox::currentIndexChanged, this, [this] { cbSpeedChange(); });
    // The window sees these keys before the focused control does.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &TForm1::StopRequest);
    connect(new QShortcut(Qt::Key_F9, this), &QShortcut::activated, this, &TForm1::StartRequest);

    // Menus, tool bar, mode buttons, context menu and command keys.
    MainMenu = new TMainMenu(*this);
    WindowHandle = std::make_unique<TWinHandle>([this](TMessage& message) { WndProc(message); });
    BoardMouse = std::make_unique<TBoardMouse>(*this);
}

void TForm1::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_BOARDREPAINTOBJECT:
        if (CurrentBoard && message.LParam)
            CurrentBoard->InvalidateObject(reinterpret_cast<const TBauteil*>(message.LParam));
        break;
    case WM_BOARDHINT: BoardMouse->ShowComponentHint(reinterpret_cast<const char*>(message.LParam)); break;
    default: break;
    }
}

void TForm1::RescueOffscreenForms()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    int next = 50;
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (!form->isWindow() || (form->x() <= size.width() && form->y() <= size.height()))
            continue;
        form->move(next, next);
        next += 20;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SB_Start && event->type() == QEvent::MouseMove)
        SB_StartMouseMove();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

// ---- Start-up ---------------------------------------------------------------

void TForm1::FormCreate()
{
    ColourDrawing = true;
    // The language file lies in the program folder whatever the working
    // folder is.
    LanguageIndex = ReadLanguageSetting();
    TranslateUI();
    RunOnlyMode = IsRunOnlyExecutable(commandLine_.value(0));
    if (RunOnlyMode && FileExists("ICON.ICO"))
        QApplication::setWindowIcon(QIcon(QStringLiteral("ICON.ICO")));
    // A packaged program shows nothing of the editor, its title picture neither.
    if (!RunOnlyMode)
        startupPicture_ = ShowStartupPicture(*this);
    // The panel window, made anew in the language just chosen.
    Frontplatte = CreateFrontplatte();
    Frontplatte->ResetToNewProject();
    PanelWindow = Frontplatte.get();
    Links.Panel = Frontplatte.get();
    CurrentDesign = Frontplatte->RootDesign();

    const AnsiString program = ProgramFolder();
    // The web-server add-on installed beside the program; a project may name another.
    WebServerPath = DefaultWebServerPath();
    WebRefreshSeconds = 5;
    ReportSettingsWriteFailures();
    HardwareLinksIni = std::make_unique<TIniFile>(program + "Settings/HardwareLinks.ini");
    SetHardwareLinksIni(HardwareLinksIni.get());
    SettingsIni = std::make_unique<TIniFile>(SettingsFileName());

    RegisterBaseClasses();
    RegisterComponentClasses();
    // Released with the vendor libraries at the end.
    LoadHidApi();
    FillCreateCombo();
    RegisterPanelClasses();
    RegisterElementClasses();
    RegisterInstrumentClasses();
    InstallShellHooks(*this, *MainMenu);

    ClipboardStream = std::make_unique<TMemoryStream>();
    MainBoard = CreateBoard();
    CurrentBoard = MainBoard;
    OpenBoards = {MainBoard};
    ShowBoard(MainBoard);

    LibraryFolder = program + "EXP_BIBO/";
    LoadCustomCursors();
    SetProjectName("");
    SimulationRunning = false;
    SaveCompiled = false;
    BuildLibraryCategories();
    LoadHistory();
    SB_Stop->SetPressed(true);
    ProjectFolder = program;
    LibraryLoading = false;
    PerfFrequency = static_cast<double>(QueryPerformanceFrequency());
    SimSpeedFast = ReadSpeedSetting();
    const QSignalBlocker quiet(cbSpeed);
    cbSpeed->setCurrentIndex(SimSpeedFast ? 0 : 1);
}

void TForm1::setVisible(bool visible)
{
    const bool first = visible && !shown_;
    if (first) {
        shown_ = true;
        FormShow();
        if (closed_)
            return;
    }
    // A run-only program's face is its panel window; its main window works
    // unseen. Moved off the screen instead, it kept a strip on the screen
    // where a window manager holds every window partly on it.
    if (visible && RunOnlyMode)
        return;
    QMainWindow::setVisible(visible);
    // The panel was shown before this window mapped, and the window manager
    // puts a new window on top: raised after it, the panel is seen at the
    // start, without taking the keys from the editor.
    if (first) {
        if (QWidget* panel = Frontplatte ? Frontplatte->Window() : nullptr; panel && panel->isVisible())
            panel->raise();
    }
}

void TForm1::FormShow()
{
    CloseStartupPicture(startupPicture_);
    if (!RunOnlyMode)
        Guarded([this] {
            BuildSearchList();
            ShowLibraryCategory(nullptr);
        });
    Settings.MacroFolder = DefaultMacroFolder();
    // Without a stored project folder the file dialogs start in the
    // program's folder (with its examples); an opened or saved project's
    // folder follows.
    Settings.ProjectFolder = ProjectFolder;
    Settings.MainX = x();
    Settings.MainY = y();
    Settings.MainW = width();
    Settings.MainH = height();
    if (const QWidget* panel = Frontplatte->Window())
        StoreWindowPlace(*panel, Settings.FPMax, Settings.FPX, Settings.FPY, Settings.FPW, Settings.FPH);
    ReadProgramSettings(*SettingsIni, Settings);
    MacroFolder = Settings.MacroFolder;
    ProjectFolder = ProjectFolderInLanguage(Settings.ProjectFolder);

    if (RunOnlyMode) {
        const AnsiString package = ProgramFolder() + "comp.mod";
        bool opened = false;
        if (FileExists(package)) {
            SaveCompiled = true;
            try {
                OpenProject(package);
                opened = true;
            } catch (const std::exception&) {
                // A damaged package ends the program like a missing one.
            }
            SaveCompiled = false;
        }
        if (!opened) {
            close();
            return;
        }
        // Started from the message loop, which the fast loop then stands in for.
        QMetaObject::invokeMethod(this, &TForm1::StartSimulation, Qt::QueuedConnection);
        return;
    }

    ApplySettings();
    // The user starts in the editor: its keys work without a click first.
    ShowPanelWindow(false);
    ApplyPanelPlace();
    Frontplatte->ShownDesign()->RefreshTransparency(nullptr);
    OpenFromCommandLine();
    // Said with the window up, before a start the command line asks for.
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { OfferRescue(); }); }, Qt::QueuedConnection);
    // The update check waits for the server in the message loop, with the
    // window up; a start asked for on the command line follows it, unless a
    // stop, the close or another start was asked for meanwhile.
    if (Settings.UpdateInfo || RunAfterLoad)
        QMetaObject::invokeMethod(this, [this] {
            if (RunAfterLoad)
                heldRun_ = TRunRequest::Start;
            if (Settings.UpdateInfo) {
                ++holdDepth_;
                Guarded([this] { AutoUpdateCheck(*this); });
                --holdDepth_;
            }
            ReleaseHeldRequest();
        }, Qt::QueuedConnection);
}

void TForm1::ApplySettings()
{
    CurrentBoard->GridVisible = Settings.Raster;
    if (Settings.Raster) {
        CurrentBoard->Repaint();
        if (SB_Raster)
            SB_Raster->setChecked(true);
    }
    GridVisible = Settings.FPGridVisible;
    GridColor = Settings.FPGridColor;
    GridSize = Settings.FPGrid;
    if (auto* panel = dynamic_cast<TFrontplatte*>(Frontplatte.get()))
        panel->ShowGridSize();
    if (cb_NurText && Bibo) {
        cb_NurText->SetPressed(Settings.TextOnly);
        CB_NurTextClick();
    }
    ShowComponentHints = Settings.ComponentHint;
    if (HintBtn)
        HintBtn->SetPressed(Settings.ComponentHint);
    MainMenu->SetShowHint(Settings.Hint);
    if (Settings.MainMax) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        setGeometry(Settings.MainX, Settings.MainY, Settings.MainW, Settings.MainH);
    }
}

// The panel window where the user left it at the last close, once it is shown
// (its frame is known then); a place of no size keeps the new panel's, one off
// every screen comes back.
void TForm1::ApplyPanelPlace()
{
    QWidget* panel = Frontplatte->Window();
    if (!panel)
        return;
    if (Settings.FPW > 0 && Settings.FPH > 0)
        panel->setGeometry(Settings.FPX, Settings.FPY, std::min(Settings.FPW, MaxElementWidth),
                           std::min(Settings.FPH, MaxElementHeight));
    if (Settings.FPMax)
        panel->setWindowState(Qt::WindowMaximized);
    KeepPanelOnScreen();
    Frontplatte->RememberNormalBounds();
}

void TForm1::OpenFromCommandLine()
{
    const AnsiString project = ProjectFromCommandLine(commandLine_.mid(1), RunAfterLoad);
    if (project.empty())
        return;
    // The board area gets its size before the board is zoomed to its
    // objects, as for a project opened from the menu.
    if (layout())
        layout()->activate();
    try {
        OpenProject(project);
    } catch (const std::exception& error) {
        ShowError(error);
        return;
    }
    new TFitToFinalSize(*this, *MainBoard);
}

// ---- Shutdown ---------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    try {
        canClose = FormCloseQuery();
    } catch (const std::exception& error) {
        ShowError(error);
    }
    if (canClose) {
        closed_ = true;
        event->accept();
        // The program ends with its main window: the panel and every other
        // window still open go with it, so the last window closes.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible())
                window->hide();
        // A run-only program's main window is never shown, so its close is
        // no last window's close: the program ends here.
        if (RunOnlyMode)
            QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TForm1::Timer10SecTimer()
{
    if (Frontplatte && !Frontplatte->WebServerRunning() && Frontplatte->WebMode() != 0 &&
        (Frontplatte->WebMode() == 2 || SimulationRunning))
        Frontplatte->StartWebLink();
}

bool TForm1::FormCloseQuery()
{
    // While a close is pending the timer repeats it, with the save prompt;
    // a further request must not skip that prompt.
    if (CloseTimer->isActive())
        return false;
    if (Frontplatte)
        Frontplatte->StopWebLink();
    // A run, or a start, a stop or a step still on the stack, is stopped
    // first, a wait is cancelled; the close comes back a second later, when
    // nothing of it uses the project.
    if (SimulationRunning || runDepth_ > 0 || runChanging_ || waitDepth_ > 0) {
        CloseTimer->start();
        SB_StopClick();
        if (cancelWait_)
            cancelWait_();
        return false;
    }
    if (!AskSaveChanges())
        return false;

    SimulationRunning = false;
    SimTimer->SetEnabled(false);
    // The web link stopped above stays stopped while the program ends.
    Timer10Sec->stop();
    if (RunOnlyMode && Frontplatte && Frontplatte->AutoSave())
        SaveRunOnlyProject();
    if (RunOnlyMode) {
        // The package's device list, written anew from the project.
        const AnsiString devices = ProgramFolder() + "Settings/HARDWARE.INI";
        QFile::remove(QtFileName(ResolvePath(devices)));
        TIniFile store(devices);
        Integer counter = 1;
        WriteHardwareSettings(*MainBoard, store, counter);
    }
    TWaitCursor wait;
    if (!RunOnlyMode) {
        ResetProject();
        Settings.Raster = MainBoard->GridVisible;
        if (cb_NurText)
            Settings.TextOnly = cb_NurText->Pressed();
        Settings.ComponentHint = ShowComponentHints;
        Settings.Hint = MainMenu->ShowHint();
        StoreWindowPlace(*this, Settings.MainMax, Settings.MainX, Settings.MainY, Settings.MainW, Settings.MainH);
        // The panel's grid as its buttons left it, and where its window stands.
        Settings.FPGridVisible = GridVisible;
        Settings.FPGridColor = GridColor;
        Settings.FPGrid = GridSize;
        if (const QWidget* panel = Frontplatte->Window())
            StoreWindowPlace(*panel, Settings.FPMax, Settings.FPX, Settings.FPY, Settings.FPW, Settings.FPH);
        Settings.MacroFolder = MacroFolder;
        Settings.ProjectFolder = ProjectFolder;
        WriteProgramSettings(*SettingsIni, Settings);
    }
    SettingsIni.reset();
    CloseMacroTabs();
    DeleteBoard(MainBoard);
    ClipboardStream.reset();
    MainBoard = nullptr;
    CurrentBoard = nullptr;
    OpenBoards.clear();
    return true;
}

void TForm1::SaveRunOnlyProject()
{
    try {
        const TFlagScope compiled(SaveCompiled, true);
        const TFlagScope editing(RunOnlyMode, false);
        WriteProject(ProgramFolder() + "comp.mod", false);
    } catch (const std::exception& error) {
        // The package stays as it was (the save writes a temporary file
        // first); the program ends all the same, it has no other way out.
        if (endRequested_)
            qWarning("The changes were not saved: %s", error.what());
        else
            ShowError(error);
    }
}

void TForm1::CloseTimerTimer()
{
    // A dialog or question still open has its caller on the stack, which
    // goes on with the project once it returns: the close comes back a
    // second later.
    if (QApplication::activeModalWidget())
        return;
    CloseTimer->stop();
    close();
}

void TForm1::CloseRequest()
{
    close();
}

void TForm1::EndOnRequest()
{
    endRequested_ = true;
    // A box the close itself shows (a file it cannot write) has nobody to
    // answer it: it is closed as well, from inside its own wait.
    if (!findChild<QTimer*>(QStringLiteral("EndWatch"), Qt::FindDirectChildrenOnly)) {
        auto* watch = new QTimer(this);
        watch->setObjectName(QStringLiteral("EndWatch"));
        connect(watch, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watch->start(50);
    }
    // An open dialog or question has its caller on the stack, which must
    // return before the project goes: it is cancelled, and the request
    // comes back once the caller has returned. The progress window of a long
    // command is no such dialog: the close stops the command.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != ProgressWindow) {
        modal->close();
        QTimer::singleShot(50, this, [this] { EndOnRequest(); });
        return;
    }
    if (closed_)
        QApplication::quit();
    else
        close();
}

// ---- Boards -----------------------------------------------------------------

TPlatine* TForm1::CreateBoard()
{
    auto* board = new TPlatine();
    board->ClipboardStream = ClipboardStream.get();
    board->MainWindowHandle = WindowHandle->Handle();
    Links.Attach(*board);
    board->Mode = TBoardMode::Select;
    board->PreviousMode = TBoardMode::Select;
    auto* view = new TPlatineView(*board, Panel4);
    BoardMouse->InstallOn(*view);
    Panel4->addWidget(view);
    board->ZoomToObjects(false);
    return board;
}

void TForm1::DeleteBoard(TPlatine* board)
{
    if (!board)
        return;
    auto* view = dynamic_cast<TPlatineView*>(board->View);
    delete board;
    delete view;
    PlatineScrollbox = Panel4->currentWidget();
}

void TForm1::ShowBoard(TPlatine* board)
{
    // The hint belonged to the board shown before.
    if (BoardMouse) {
        BoardMouse->HoveredWire = nullptr;
        BoardMouse->ShowComponentHint(nullptr);
    }
    if (auto* view = dynamic_cast<TPlatineView*>(board->View)) {
        Panel4->setCurrentWidget(view);
        // A board made just now gets its size when the layout runs, later:
        // a zoom to its objects before that would fit them into a default size.
        view->setGeometry(Panel4->contentsRect());
        PlatineScrollbox = view;
    }
}

// ---- Errors -----------------------------------------------------------------

void TForm1::ShowError(const std::exception& error)
{
    MessageBox(QStringToAnsi(QString::fromUtf8(error.what())), "Zentrika", MB_OK | MB_ICONERROR);
}

void TForm1::RegisterComponentClasses()
{
    ::RegisterComponentClasses();
}

bool TForm1::KeysElsewhere() const
{
    const QWidget* active = QApplication::activeWindow();
    return active && active != this;
}
