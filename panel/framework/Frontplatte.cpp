// The front-panel window: creation, panels and pages, edit and run mode, the
// frame, tools, keys, hint box, auto-hide and closing, the property dialog,
// copying and printing. The project-file block and the settings files have
// files of their own.
#include "panel/framework/Frontplatte.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/HelpBinding.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/TermTable.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/HintBox.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/PreviewDlg.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/NamedFile.h"
#include "platform/Paths.h"
#include "platform/Printing.h"
#include "ui/controls/UCLPanel.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

// Builds the panel window and switches it between editing and running. SetRunMode stores the mode,
// and ApplyRunMode derives border, window state, visible tools and enabled panels from it and the
// option flags. ShowPanel puts Root or a nested TDesign into ScrollBox and remembers where a
// nested one came from. The page on view is the current tab of TabControl1; code here that changes
// the tab calls TabControl1Change afterwards, so that the shown panel follows. Keys enter through
// the application-wide eventFilter and reach FormKeyDown and FormKeyUp. Copying and printing start
// from the picture that WindowPicture grabs.
std::function<void(QPrinter&)> PanelPrinterSetup;

namespace {

// Source literals are UTF-8 while AnsiString is not bound to be, so text with umlauts or accents
// has to pass through here before it is used as an AnsiString.
AnsiString Utf8(const char* text)
{
    return QStringToAnsi(QString::fromUtf8(text));
}

// The German text itself is the lookup key, so changing the wording at a call also changes which
// entry Translate looks for.
AnsiString T(const char* german)
{
    return Translate(Utf8(german));
}

QString Q(const AnsiString& text)
{
    return AnsiToQString(text);
}

AnsiString PanelTitleByLanguage()
{
    return Utf8(ByLanguage("Frontplatte", "Front panel", "Panneau de contrôle"_utf8));
}

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4.
Integer Round(double value)
{
    return static_cast<Integer>(std::nearbyint(value));
}

// The move and align buttons of the tool strip, in strip order: the move
// buttons step the selection by the grid, the align buttons line it up.
struct TStripCommand {
    const char* Name;
    const char* Caption;
    // Chooses the handler in CreateControls: true calls AlignClick, false calls SB_CursorClick. A
    // change of this value between neighbouring entries also starts a new group with a gap before
    // it.
    bool Align;
    // Read according to Align: for a move button the direction of SB_CursorClick, 1 left, 2 up, 3
    // down, 4 right; for an align button the kind handed to AlignSelection, 0 to 5.
    Integer Tag;
    const char* De;
    const char* En;
    const char* Fr;
};
// The strip's small buttons: narrow enough that the whole strip, with the
// widest grid caption of the three languages, fits a new window.
constexpr int StripButtonWidth = 20;

// The order here is the order on screen and also the index into stripCommandButtons_, through
// which TranslateCaptions finds the button for each entry's tooltip. The number of entries must
// equal StripCommandCount.
constexpr TStripCommand StripCommands[] = {
    {"SB_Left", "\u2190", false, 1, "Nach links verschieben", "Move left", "Déplacer à gauche"_utf8},
    {"SB_Up", "\u2191", false, 2, "Nach oben verschieben", "Move up", "Déplacer en haut"_utf8},
    {"SB_Down", "\u2193", false, 3, "Nach unten verschieben", "Move down", "Déplacer en bas"_utf8},
    {"SB_Right", "\u2192", false, 4, "Nach rechts verschieben", "Move right", "Déplacer à droite"_utf8},
    {"ar_Links_Btn", "\u258F", true, 0, "Links ausrichten", "Adjust left", "Ajuster à gauche"_utf8},
    {"ar_Rechts_Btn", "\u2595", true, 1, "Rechts ausrichten", "Adjust right", "Ajuster à droite"_utf8},
    {"ar_Oben_Btn", "\u2594", true, 2, "Oben ausrichten", "Adjust top", "Ajuster en haut"},
    {"ar_Unten_Btn", "\u2581", true, 3, "Unten ausrichten", "Adjust bottom", "Ajuster en bas"},
    {"SpeedButton3", "\u2503", true, 4, "Mittig ausrichten", "Adjust center", "Ajuster au centre"},
    {"SpeedButton4", "\u2501", true, 5, "Mittig ausrichten", "Adjust center", "Ajuster au centre"},
};

// The virtual-key codes of the keys the window handles itself.
constexpr Word VK_ESCAPE_ = 27;
// The codes run left, up, right, down, whereas SB_CursorClick counts left, up, down, right.
// FormKeyDown therefore maps each key by name instead of computing the direction from the code.
constexpr Word VK_LEFT_ = 37;
constexpr Word VK_UP_ = 38;
constexpr Word VK_RIGHT_ = 39;
constexpr Word VK_DOWN_ = 40;
// Function keys have consecutive codes, so FormKeyDown writes the others as offsets from this one:
// VK_F1_ + 7 is 119, which is F8.
constexpr Word VK_F1_ = 112;
constexpr Word VK_F9_ = 120;

} // namespace

// The tests run from the most special frame to the plainest, and the first match wins. A running
// panel with ToolTitel and Skalierbar fails the second test and gets SizeToolWin; with neither
// flag it falls through to Single. FullScreen removes the frame only while the panel is operated,
// so the same panel in edit mode still gets a border that can be dragged.
TPanelBorder ComputeBorderStyle(const TPanelBorderOptions& o)
{
    const bool operated = o.RunMode || o.RunOnly;
    const bool editing = !o.RunMode && !o.RunOnly;
    if (o.FullScreen && operated)
        return TPanelBorder::None;
    if (o.ToolTitel && !o.Skalierbar && operated)
        return TPanelBorder::ToolWindow;
    if (o.ToolTitel && (o.Skalierbar || editing))
        return TPanelBorder::SizeToolWin;
    if (editing || (o.RunMode && o.Skalierbar))
        return TPanelBorder::Sizeable;
    return TPanelBorder::Single;
}

// SetWindowBounds and ApplyBorder both ask this, so that a window whose size they lock is also
// resized through its fixed size.
bool FixedSizeBorder(TPanelBorder border)
{
    return border == TPanelBorder::Single || border == TPanelBorder::ToolWindow;
}

// Edit mode has the buttons whatever the options say. An operated panel has them only when it is
// scalable and not full screen.
bool BorderHasMinMax(const TPanelBorderOptions& o)
{
    const bool editing = !o.RunMode && !o.RunOnly;
    return (o.Skalierbar && !o.FullScreen) || editing;
}

// ---- Creation

TFrontplatte::TFrontplatte(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The order of construction matters. TranslateCaptions writes into the widgets of
    // CreateControls and sets Title, which then names Root. Root needs ScrollBox, TabControl1 and
    // HiddenPanel as its surroundings, and ShowPanel at the end raises HintBox, so the box must
    // exist by then.
    setObjectName("Frontplatte");
    // The grid and the panel colour are the program's (a project read into a
    // new window keeps them); the window's buttons follow them.
    CreateControls();
    TranslateCaptions();
    FullScreen = false;
    ShowSaveBtn = ShowOpenBtn = ShowDlgBtn = ShowPrintBtn = ShowCopyBtn = true;
    ShowHintBtn = ShowInternalBtn = false;
    ShowHints = true;

    Root = std::make_unique<TDesign>();
    Root->setParent(ScrollBox);
    Root->IsRootPanel = true;
    Root->PageTabs = TabControl1;
    Root->HiddenPanel = HiddenPanel;
    Root->SetisEditing(true);
    Root->SetElementName(Title);
    // TabControl1Change returns at once while Shown is null, so the callback may fire before Shown
    // is set below and after the destructor has cleared it.
    Root->OnPageTabsChanged = [this] { TabControl1Change(); };
    // Only a window made while no other is registered in PanelWindow sets the web prefix; a
    // further window leaves the registered one's prefix alone.
    if (!PanelWindow)
        WebPanelPrefix = Title;
    Shown = Root.get();

    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    TabControl1->addTab(Q(Root->GetPanelCaption()));

    HintBox = new THintBox(ScrollBox);
    HintBox->setObjectName("HintBox");
    HintBox->hide();
    SetWindowBounds(QRect(NewLeft, NewTop, NewClientWidth, NewClientHeight));
    NormalBounds = WindowBounds();

    // SetRunMode(false) ends with Root disabled, because ApplyEditing does that to a panel being
    // edited. The ShowPanel call that follows enables it again, so the two stay in this order.
    SetRunMode(false);
    ShowPanel(Root.get());
    // The loader reaches whichever window the program shows at the time.
    SettingsLoader = [](const AnsiString& fileName) {
        if (auto* window = dynamic_cast<TFrontplatte*>(PanelWindow))
            window->LoadSettingsFile(fileName);
    };
    ToolbarMode = 0;
    ShowGridSize();
    // The filter sits on the application, so it receives the events of other windows and dialogs
    // too. That is why eventFilter compares window() with this before it acts on a key or a
    // tooltip.
    qApp->installEventFilter(this);
}

TFrontplatte::~TFrontplatte()
{
    // Root is a Qt child of the window's widgets and also owned by its unique_ptr. Resetting it
    // here detaches it from its parent widget, so the child cleanup of QWidget does not meet it
    // again. Shown and PreviousDesign are cleared first, which makes handlers that test Shown
    // return early while the elements are going.
    StopWebLink();
    WithdrawHelpCopy();
    qApp->removeEventFilter(this);
    // The elements go before the controls they may be parked in.
    Shown = nullptr;
    PreviousDesign = nullptr;
    Root.reset();
    if (PanelWindow == this)
        PanelWindow = nullptr;
}

// Builds the widgets from top to bottom: tool panel, scrolled panel area, bottom strip, then the
// parking widget, the page menu and the timer. Captions and tooltips are mostly left empty,
// because TranslateCaptions fills them in the current language.
void TFrontplatte::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // The window keeps the size it is given, however many tools it shows.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    NewToolPanel = new TUCLSimplePanel(this);
    NewToolPanel->setObjectName("NewToolPanel");
    NewToolPanel->setFixedHeight(25);
    // One edge line at the bottom parts the tools from the panel below.
    NewToolPanel->Bevel().SetMode(TUCLBevelMode::bmEdge);
    NewToolPanel->Bevel().SetBorderSides(fsBottom);
    auto* top = new QHBoxLayout(NewToolPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    TabControl1 = new QTabBar(NewToolPanel);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(TabControl1);
    top->addStretch(1);
    Splitter1 = new QWidget(NewToolPanel);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setFixedWidth(2);
    Splitter1->setEnabled(false);
    Splitter1->setStyleSheet("background: #808080;");
    top->addWidget(Splitter1);
    ToolBar1 = new QToolBar(NewToolPanel);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(16, 16));
    // The tool bar keeps the width of its buttons; the page tabs take what
    // is left and scroll.
    ToolBar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(ToolBar1);

    // Makes one tool button. The picture is used when the resource exists and gives an icon,
    // otherwise the letter in text stands in; HelpBtn passes no picture and so shows its question
    // mark.
    auto tool = [this](const char* name, const char* picture, const char* text) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        if (picture && QFile::exists(QString::fromLatin1(picture))) {
            // One icon a picture for the program's life: a panel window made
            // for every project opened then finds the pictures its icons
            // drew before in the pixmap cache instead of adding its own.
            static auto* const icons = new std::map<std::string, QIcon>;
            // try_emplace leaves an existing entry untouched and reports made as false, so the
            // file name is turned into an icon only at its first use. The map is never freed, so
            // no QIcon is destroyed at exit after the application object has gone.
            auto [icon, made] = icons->try_emplace(picture);
            if (made)
                icon->second = QIcon(QString::fromLatin1(picture));
            button->setIcon(icon->second);
        }
        if (button->icon().isNull())
            button->setText(QString::fromLatin1(text));
        button->setAutoRaise(true);
        // The tool bar shows and hides its widgets through their actions.
        button->setProperty("ToolAction", QVariant::fromValue(static_cast<QObject*>(ToolBar1->addWidget(button))));
        return button;
    };
    OpenBtn = tool("OpenBtn", ":/pictures/toolbar/open.svg", "L");
    SaveBtn = tool("SaveBtn", ":/pictures/toolbar/save.svg", "S");
    PrintBtn = tool("PrintBtn", ":/pictures/toolbar/print.svg", "P");
    CopyBtn = tool("CopyBtn", ":/pictures/toolbar/copy.svg", "C");
    InternalBtn = tool("InternalBtn", ":/pictures/toolbar/configure.svg", "A");
    HWBtn = tool("HWBtn", ":/pictures/toolbar/configurehw.svg", "H");
    DlgBtn = tool("DlgBtn", ":/pictures/toolbar/fpl.svg", "F");
    HintBtn = tool("HintBtn", ":/pictures/buttons/hint.svg", "i");
    HintBtn->setCheckable(true);
    HintBtn->setChecked(true);
    HelpBtn = tool("HelpBtn", nullptr, "?");
    connect(OpenBtn, &QToolButton::clicked, this, [this] { OpenBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
    connect(CopyBtn, &QToolButton::clicked, this, [this] { CopyBtnClick(); });
    connect(InternalBtn, &QToolButton::clicked, this, [this] { InternalBtnClick(); });
    connect(HWBtn, &QToolButton::clicked, this, [this] { HWBtnClick(); });
    connect(DlgBtn, &QToolButton::clicked, this, [this] { DlgBtnClick(); });
    connect(HintBtn, &QToolButton::clicked, this, [this] { HintBtnClick(); });
    connect(HelpBtn, &QToolButton::clicked, this, [this] { HelpBtnClick(); });
    layout->addWidget(NewToolPanel);

    // The shown panel lies in a scrolled area: a full-screen panel being
    // edited in a smaller window is reached by scrolling.
    auto* scrolled = new QScrollArea(this);
    scrolled->setObjectName("ScrollArea");
    scrolled->setFrameShape(QFrame::NoFrame);
    ScrollBox = new QWidget;
    ScrollBox->setObjectName("ScrollBox");
    scrolled->setWidget(ScrollBox);
    // The viewport changes size whenever the window or one of the strips does. eventFilter answers
    // its resize with FitShownPanel, which is how the panel keeps filling the area.
    scrolled->viewport()->installEventFilter(this);
    layout->addWidget(scrolled, 1);

    Statusbar = new QWidget(this);
    Statusbar->setObjectName("Statusbar");
    Statusbar->setFixedHeight(24);
    // Without mouse tracking a move is reported only while a button is held, and a strip collapsed
    // to 2 pixels could not open again under the bare pointer.
    Statusbar->setMouseTracking(true);
    auto* strip = new QHBoxLayout(Statusbar);
    strip->setContentsMargins(2, 1, 2, 1);
    strip->setSpacing(1);
    auto speed = [this, strip](const char* name, const char* caption, int width) {
        auto* button = new QToolButton(Statusbar);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(caption));
        button->setFixedSize(width, 22);
        button->setAutoRaise(true);
        strip->addWidget(button);
        return button;
    };
    SB_Raster = speed("SB_Raster", "Raster", 44);
    SB_Raster->setCheckable(true);
    SB_Raster->setChecked(true);
    SB_R4 = speed("SB_R4", "4", StripButtonWidth);
    SB_R8 = speed("SB_R8", "8", StripButtonWidth);
    SB_R16 = speed("SB_R16", "16", StripButtonWidth);
    SB_R32 = speed("SB_R32", "32", StripButtonWidth);
    const struct {
        QToolButton* Button;
        Integer Step;
    } steps[] = {{SB_R4, 4}, {SB_R8, 8}, {SB_R16, 16}, {SB_R32, 32}};
    // Auto-exclusive works among the buttons of one parent that have it switched on. The four step
    // buttons thus release each other, while SB_Raster and SB_ZeichneRaster in the same strip stay
    // independent. Tag holds the step in pixels for SB_RasterClick and ShowGridSize.
    for (const auto& s : steps) {
        s.Button->setCheckable(true);
        s.Button->setAutoExclusive(true);
        s.Button->setProperty("Tag", s.Step);
        connect(s.Button, &QToolButton::clicked, this, [this, step = s.Step] { SetRaster(step); });
    }
    SB_R16->setChecked(true);
    connect(SB_Raster, &QToolButton::clicked, this, [this] { SB_RasterClick(); });
    SB_ZeichneRaster = speed("SB_ZeichneRaster", "V", StripButtonWidth);
    SB_ZeichneRaster->setCheckable(true);
    connect(SB_ZeichneRaster, &QToolButton::clicked, this, [this] { SB_ZeichneRasterClick(); });
    GridColorBtn = new TUCLSpeedButton(Statusbar);
    GridColorBtn->setObjectName("GridColorBtn");
    GridColorBtn->setFixedSize(StripButtonWidth, 22);
    GridColorBtn->SetCtlXP(false);
    GridColorBtn->SetColor(GridColor);
    // A TUCLSpeedButton reports its click through the OnClick callback, unlike the tool buttons
    // around it, which use a signal.
    GridColorBtn->OnClick = [this](TPersistent*) { GridColorBtnClick(); };
    strip->addWidget(GridColorBtn);
    // stripCommandButtons_ is filled by the index of the table below, so a table of another length
    // must stop the build.
    static_assert(std::size(StripCommands) == StripCommandCount);
    for (std::size_t i = 0; i < std::size(StripCommands); ++i) {
        const TStripCommand& c = StripCommands[i];
        // A gap goes before the first entry and wherever the table passes from move to align
        // buttons. With four move buttons in front, that is at index 0 and index 4.
        if (i == 0 || c.Align != StripCommands[i - 1].Align)
            strip->addSpacing(8);
        QToolButton* button = speed(c.Name, c.Caption, StripButtonWidth);
        stripCommandButtons_[i] = button;
        if (c.Align)
            connect(button, &QToolButton::clicked, this, [this, tag = c.Tag] { AlignClick(tag); });
        else
            connect(button, &QToolButton::clicked, this, [this, tag = c.Tag] { SB_CursorClick(tag, GridSize); });
    }
    strip->addStretch(1);
    Statusbar->installEventFilter(this);
    NewToolPanel->installEventFilter(this);
    NewToolPanel->setMouseTracking(true);
    layout->addWidget(Statusbar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("HiddenParentPanel");
    // The parent is 10 by 10 pixels and lies outside the window at -100, -100. Qt clips children
    // to their parent, so the large HiddenPanel inside can hold elements that count as shown
    // without appearing on screen.
    Panel1->setGeometry(-100, -100, 10, 10);
    HiddenPanel = new QWidget(Panel1);
    HiddenPanel->setObjectName("HiddenPanel");
    HiddenPanel->setGeometry(0, 0, 4000, 4000);
    HiddenPanel->setEnabled(false);

    FPopup = new QMenu(this);
    FPopup->setObjectName("FPopup");
    Umbenennen = FPopup->addAction(QString());
    Umbenennen->setObjectName("Umbenennen");
    FPopup->addSeparator();
    Nachlinks1 = FPopup->addAction(QString());
    Nachlinks1->setObjectName("Nachlinks1");
    Nachrechts1 = FPopup->addAction(QString());
    Nachrechts1->setObjectName("Nachrechts1");
    FPopup->addSeparator();
    NeueFrontplatte1 = FPopup->addAction(QString());
    NeueFrontplatte1->setObjectName("NeueFrontplatte1");
    Lschen1 = FPopup->addAction(QString());
    Lschen1->setObjectName("Lschen1");
    connect(Umbenennen, &QAction::triggered, this, [this] { SetupBtnClick(); });
    connect(Nachlinks1, &QAction::triggered, this, [this] { MovePage(-1); });
    connect(Nachrechts1, &QAction::triggered, this, [this] { MovePage(1); });
    connect(NeueFrontplatte1, &QAction::triggered, this, [this] { NeueFrontplatte1Click(); });
    connect(Lschen1, &QAction::triggered, this, [this] { Lschen1Click(); });
    // The page menu can add, move and delete pages, so it stays shut during operation. FPopupPopup
    // adjusts its entries to the current tab first.
    connect(TabControl1, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) {
        if (RunMode || RunOnlyMode)
            return;
        FPopupPopup();
        FPopup->popup(TabControl1->mapToGlobal(at));
    });
    // This signal reports clicks only, not tab changes made by code, which is why the methods here
    // call TabControl1Change themselves. A click beside the tabs comes with index -1 and is
    // ignored.
    connect(TabControl1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            TabControl1->setCurrentIndex(index);
            TabControl1Change();
        }
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

// Needs the widgets of CreateControls. It also sets Title and the window title to the default
// panel name, so calling it later would replace a title that a project had set.
void TFrontplatte::TranslateCaptions()
{
    const AnsiString configuration = T("Konfiguration") + ": ";
    InternalBtn->setToolTip(Q(configuration + T("Anwendung") + "..."));
    HWBtn->setToolTip(Q(configuration + T("Hardware") + "... F6"));
    DlgBtn->setToolTip(Q(configuration + T("Frontplatte") + "... F7"));
    auto tip = [](QWidget* w, const char* de, const char* en, const char* fr) {
        w->setToolTip(QString::fromUtf8(ByLanguage(de, en, fr)));
    };
    tip(OpenBtn, "Einstellungen laden... (F3)", "Load setting... F3", "Charger réglages... F3"_utf8);
    tip(SaveBtn, "Einstellungen speichern... (F2)", "Save setting... F2", "Sauvegarder réglages... F2"_utf8);
    tip(PrintBtn, "Frontplatte drucken... (F5)", "Print front panel... F5", "Imprimer panneau de contrôle... F5"_utf8);
    tip(CopyBtn, "Frontplatte in Zwischenablage kopieren (F4)", "Copy front panel to clipboard F4",
        "Copier panneau de contrôle dans presse-papiers F4"_utf8);
    tip(HintBtn, "Hinweistexte ein-/ausschalten (F8)", "Hints on/off F8", "Commentaires on/off F8");
    tip(HelpBtn, "Hilfedokument anzeigen... (F1)", "Show help document... F1", "Montrer document d´aide... F1"_utf8);
    SB_Raster->setText(QString::fromUtf8(ByLanguage("Raster", "Grid", "Grille")));
    // "Grille" needs more room than the 44 pixels "Raster" was laid out for.
    SB_Raster->setFixedWidth(std::max(44, SB_Raster->sizeHint().width()));
    // A window narrower than the strip cuts its end off instead of laying
    // the buttons over each other.
    Statusbar->layout()->invalidate();
    Statusbar->setMinimumWidth(Statusbar->layout()->minimumSize().width());
    tip(SB_Raster, "Rasterfang ein/aus", "Capture on/off", "Capture on/off");
    // The number in the tooltip is taken from the button's own text, so the text must stay the
    // plain step: the button "16" gives "Grid: 16 pixels".
    for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32}) {
        const QString n = b->text();
        b->setToolTip(QString::fromUtf8(ByLanguage("Raster: %1 Pixel", "Grid: %1 pixels", "Grille: %1 pixels")).arg(n));
    }
    tip(SB_ZeichneRaster, "Raster einblenden", "Show grid", "Montrer grille");
    tip(GridColorBtn, "Rasterfarbe", "Grid colour", "Couleur grille");
    for (std::size_t i = 0; i < std::size(StripCommands); ++i)
        tip(stripCommandButtons_[i], StripCommands[i].De, StripCommands[i].En, StripCommands[i].Fr);
    Umbenennen->setText(Q(T("Eigenschaften") + "..."));
    Nachlinks1->setText(QString::fromUtf8(ByLanguage("Nach links setzen", "Move left", "Déplacer à gauche"_utf8)));
    Nachrechts1->setText(QString::fromUtf8(ByLanguage("Nach rechts setzen", "Move right", "Déplacer à droite"_utf8)));
    NeueFrontplatte1->setText(QString::fromUtf8(
        ByLanguage("Neue Frontplatte hinzufügen"_utf8, "Add new front panel", "Ajouter nouveau panneau de contrôle"_utf8)));
    Lschen1->setText(
        QString::fromUtf8(ByLanguage("Frontplatte löschen"_utf8, "Remove front panel", "Enlever panneau decontrôle"_utf8)));
    Title = PanelTitleByLanguage();
    setWindowTitle(Q(Title));
}

AnsiString TFrontplatte::WindowCaption() const
{
    return QStringToAnsi(windowTitle());
}

// ---- Geometry

QRect TFrontplatte::WindowBounds() const
{
    // pos() includes the frame and size() does not. move() and resize() in SetWindowBounds use the
    // same convention, so bounds read here and set there put the window back in its place.
    return QRect(pos(), size());
}

void TFrontplatte::SetWindowBounds(const QRect& bounds)
{
    move(bounds.topLeft());
    // At least one pixel each way, so empty or negative bounds still give a valid size.
    const QSize size(std::max(1, bounds.width()), std::max(1, bounds.height()));
    // A window of fixed size refuses a plain resize: its fixed size moves to
    // the new bounds (a project read into a run-only window brings its own).
    if (FixedSizeBorder(border_))
        setFixedSize(size);
    else
        resize(size);
}

// Gives 0 for normal, 1 for minimized and 2 for maximized or full screen. Minimized is tested
// first because a minimized window can carry the maximized flag as well.
Integer TFrontplatte::WindowStateValue() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// Takes the numbers of WindowStateValue. A value other than 1 or 2 gives a normal window, and full
// screen, which is read as 2, comes back as maximized.
void TFrontplatte::SetWindowStateValue(Integer state)
{
    setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

// These are the bounds ApplyRunMode returns to on entering edit mode or leaving a borderless
// window, provided AutoSaveOption is off.
void TFrontplatte::RememberNormalBounds()
{
    NormalBounds = WindowBounds();
}

// ---- Panels

void TFrontplatte::ShowPanel(IDesign* requested)
{
    // A null request, or one that is not a TDesign, means the root panel. A nested panel is not
    // copied for display: it is taken out of its parent widget, shown in ScrollBox, and put back
    // when another panel is shown.
    auto* design = dynamic_cast<TDesign*>(requested);
    if (!design)
        design = Root.get();
    if (!Shown)
        Shown = Root.get();
    if (RunOnlyMode)
        HideNestedPanels(Root.get());
    EnableParentPanels(design);
    ShowNestedPanels(design);
    design->setEnabled(true);
    design->show();
    // The panel shown before goes back to its own parent and bounds before the three Previous
    // fields are overwritten, since they are the only record of where it belongs. Its z order is
    // renumbered and sorted, and the parent sorts again because it has just regained a child.
    if (PreviousDesign && PreviousDesign != design) {
        PreviousDesign->DeselectIndex(-1);
        PreviousDesign->RenumberZOrder();
        PreviousDesign->SortByZOrder();
        PreviousDesign->setParent(PreviousParent ? PreviousParent.data() : ScrollBox);
        PreviousDesign->setGeometry(PreviousBounds);
        PreviousDesign->show();
        if (auto* parentDesign = dynamic_cast<TDesign*>(PreviousParent.data()))
            parentDesign->SortByZOrder();
    }
    // Showing the same panel again must skip this. Its parent is already ScrollBox by then, so its
    // real parent and bounds would be lost. A null PreviousParent stands for ScrollBox.
    if (PreviousDesign != design) {
        PreviousDesign = design;
        PreviousParent = design->parentWidget() == ScrollBox ? nullptr : design->parentWidget();
        PreviousBounds = design->geometry();
    }
    if (design->parentWidget() != ScrollBox) {
        design->setParent(ScrollBox);
        design->show();
    }
    FitShownPanel();
    design->SortByZOrder();
    Shown = design;
    if (design == Root.get()) {
        Root->OnProperties = [this] { SetupBtnClick(); };
        setWindowTitle(Q(Title));
    } else {
        setWindowTitle(Q(AnsiUpperCase(design->ElementName())));
    }
    // Page tabs and tools belong to the project's panel, not to a macro's.
    NewToolPanel->setVisible(design == Root.get());
    TabControl1->setVisible(design == Root.get() && TabControl1->count() > 1);
    // The tab bar is hidden for a nested panel, yet its index still moves to the page that panel
    // belongs to, so a later return to the root opens on that page.
    if (design != Root.get() && design->FrontplattenNR() < TabControl1->count())
        TabControl1->setCurrentIndex(design->FrontplattenNR());
    // The page shown anew takes the pictures of the transparent elements.
    TabControl1Change();
    HintBox->raise();
}

// Sizes ScrollBox and the shown panel alike, either to the viewport or, for a full-screen root, to
// the primary screen less two rows: 1920 by 1080 gives 1920 by 1078. It does nothing while the
// shown panel hangs in another parent, because the panel then has its own bounds there.
void TFrontplatte::FitShownPanel()
{
    if (!Shown || ShownPanel()->parentWidget() != ScrollBox)
        return;
    QWidget* view = ScrollBox->parentWidget();
    auto* scrolled = qobject_cast<QScrollArea*>(view->parentWidget());
    // A full-screen panel is as large as the screen in edit mode too, so what
    // lies beyond the window's edge is placed where it runs; the operator's
    // window shows no scroll bars.
    const bool running = RunMode || RunOnlyMode;
    const Qt::ScrollBarPolicy bars = running ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    scrolled->setHorizontalScrollBarPolicy(bars);
    scrolled->setVerticalScrollBarPolicy(bars);
    // Hiding the bars does not undo an earlier scroll. Without the reset, a panel scrolled while
    // being edited would run shifted.
    if (running) {
        scrolled->horizontalScrollBar()->setValue(0);
        scrolled->verticalScrollBar()->setValue(0);
    }
    QSize size = view->size();
    if (FullScreen && Shown == Root.get()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            size = QSize(screen->size().width(), screen->size().height() - 2);
    }
    ScrollBox->resize(size);
    ShownPanel()->setGeometry(0, 0, size.width(), size.height());
}

// Walks up through OwnerDesign and enables each panel that has an owner. The outermost panel has
// none, so the walk ends there and leaves its state alone.
void TFrontplatte::EnableParentPanels(TDesign* design)
{
    while (design && design->OwnerDesign) {
        design->setEnabled(true);
        design = design->OwnerDesign;
    }
}

// Goes through the whole tree below design and disables it, design included. Each nested panel's
// visible flag is set on the way: off when it holds nothing but sub-panels, on otherwise.
void TFrontplatte::HideNestedPanels(TDesign* design)
{
    for (TFP_Element* element : design->Elements)
        if (auto* nested = dynamic_cast<TDesign*>(element)) {
            nested->setEnabled(false);
            nested->SetisVisible(!nested->HasOnlySubPanels());
            HideNestedPanels(nested);
        }
    design->setEnabled(false);
}

// With RunMode on, the recursion leaves the whole tree enabled. Otherwise HideNestedPanels
// disables each nested panel again together with what lies below it, and only design itself ends
// up enabled.
void TFrontplatte::ShowNestedPanels(TDesign* design)
{
    for (TFP_Element* element : design->Elements)
        if (auto* nested = dynamic_cast<TDesign*>(element)) {
            nested->setEnabled(true);
            nested->SetisVisible(!nested->HasOnlySubPanels());
            if (RunMode)
                ShowNestedPanels(nested);
            else
                HideNestedPanels(nested);
        }
    design->setEnabled(true);
}

// Applies the mode to the panel and to those nested in it. Turning editing on leaves the panels
// disabled, design included, so the callers here follow SetRunMode with ShowPanel, which enables
// the shown one. A null request, or one that is not a TDesign, is ignored.
void TFrontplatte::ApplyEditing(bool editing, IDesign* requested)
{
    auto* design = dynamic_cast<TDesign*>(requested);
    if (!design)
        return;
    for (TFP_Element* element : design->Elements)
        if (auto* nested = dynamic_cast<TDesign*>(element)) {
            nested->setEnabled(!editing);
            ApplyEditing(editing, nested);
        }
    design->SetisEditing(editing);
    design->setContextMenuPolicy(editing ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    design->setEnabled(!editing);
}

// Takes the front element each time instead of iterating, because removal changes the list. The
// loop ends only because RemoveElement takes the element out of Elements.
void TFrontplatte::RemoveAllElements()
{
    while (!Root->Elements.empty())
        Root->RemoveElement(Root->Elements.front());
}

void TFrontplatte::ResetToNewProject()
{
    // Goes back to the root before elements are removed. A nested panel on view is thereby
    // returned to its parent, and neither Shown nor PreviousDesign still points to a panel that is
    // about to go.
    if (Shown != Root.get())
        ShowPanel(Root.get());
    PreviousDesign = Root.get();
    PreviousParent = nullptr;
    RemoveAllElements();
    Title = PanelTitleByLanguage();
    setWindowTitle(Q(Title));
    Root->SetElementName(Title);
    WebPanelPrefix = Title;
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    TabControl1->addTab(Q(Root->GetPanelCaption()));
    TabControl1->setCurrentIndex(0);
    ShowDlgBtn = ShowOpenBtn = ShowSaveBtn = true;
    ShowHelpBtn = ToolTitel = Skalierbar = false;
    AutoSaveOption = true;
    HelpFile.clear();
    WithdrawHelpCopy();
    LastSettingsFile.clear();
    PanelDefaultColor = NewPanelColor;
    // The root's frame as a new project has it.
    Root->BorderWidth = 0;
    Root->BevelWidth = 1;
    Root->BevelInner = bvNone;
    Root->BevelOuter = bvNone;
    Root->ColorFollowsPanel = true;
    Root->BackgroundFollowsPanel = true;
    Root->SetHintergrundFarbe(PanelDefaultColor);
    Root->SetColor(PanelDefaultColor);
    // Its web part too: the next save would write the last project's.
    Root->WebSortOrder = 0;
    Root->WebTitle = true;
    Root->HtmlHead.clear();
    Root->HtmlFoot.clear();
    Root->setEnabled(true);
    // The option flags are reset above because SetRunMode works out border and tools from them.
    // ShowPanel comes last, since switching to edit mode has left the root disabled.
    SetRunMode(false);
    SetWebMode(0);
    ShowPanel(Root.get());
}

void TFrontplatte::ResetElementsToDefault()
{
    Root->ResetToDefault();
}

// ---- Pages

Integer TFrontplatte::AktiveFrontplatte() const
{
    // An empty tab bar reports -1; the maximum turns that into page 0, so callers get no negative
    // page number.
    return std::max(0, TabControl1->currentIndex());
}

Integer TFrontplatte::PageCount() const
{
    return TabControl1->count();
}

QStringList TFrontplatte::PageNames() const
{
    QStringList names;
    for (int i = 0; i < TabControl1->count(); ++i)
        names << TabControl1->tabText(i);
    return names;
}

// Brings the shown panel in line with the current tab. It also drops the selection, so work that
// needs the selected elements has to be done before the call.
void TFrontplatte::TabControl1Change()
{
    if (!Shown)
        return;
    ShownPanel()->DeselectIndex(-1);
    ShownPanel()->SetAktiveFrontplatte(AktiveFrontplatte());
    TabControl1->setVisible(Shown == Root.get() && TabControl1->count() > 1);
    ShownPanel()->RefreshTransparency(nullptr);
}

void TFrontplatte::NeueFrontplatte1Click()
{
    // The selected elements move to the new page, whose index is the new count less one. This
    // comes before TabControl1Change, which would deselect them.
    TabControl1->addTab(Q(Root->GetPanelCaption()));
    Root->MoveSelectionToPanel(TabControl1->count() - 1);
    TabControl1->setCurrentIndex(TabControl1->count() - 1);
    TabControl1Change();
}

void TFrontplatte::AddPage()
{
    NeueFrontplatte1Click();
    show();
    raise();
}

void TFrontplatte::Lschen1Click()
{
    // Looks for elements on the current page of the root and refuses to delete the page if there
    // is one, so deleting a page does not remove elements.
    const Integer page = AktiveFrontplatte();
    const bool occupied = std::any_of(Root->Elements.begin(), Root->Elements.end(),
                                      [page](const TFP_Element* e) { return e->FrontplattenNR() == page; });
    if (occupied) {
        MessageBox(Utf8(ByLanguage("Es können nur leere Frontplatten gelöscht werden!"_utf8,
                                   "Only empty front panels can be deleted!",
                                   "Seuls les panneaux de contrôle vides peuvent être effacés !"_utf8)),
                   Utf8(ByLanguage("Frontplatte löschen"_utf8, "Delete front panel", "Effacer panneau de contrôle"_utf8)),
                   MB_OK);
        return;
    }
    // The last page stays: a panel always has one.
    if (TabControl1->count() <= 1)
        return;
    // The page that moves up into the gap becomes current, or the one before it when the last was
    // deleted. With pages 0 to 2, deleting 1 leaves index 1, the former page 2; deleting 2 selects
    // 1. The tab bar's signals are blocked so that no slot sees the state in between.
    const bool wasLast = page == TabControl1->count() - 1;
    RenumberPagesForDelete(page);
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->removeTab(page);
        TabControl1->setCurrentIndex(wasLast ? page - 1 : page);
    }
    TabControl1Change();
}

// Closes the gap in the numbers: after page 1 is deleted, elements of page 3 belong to page 2. It
// must run together with the removal of the tab, or elements and tabs no longer match.
void TFrontplatte::RenumberPagesForDelete(Integer page)
{
    for (TFP_Element* element : Root->Elements)
        if (element->FrontplattenNR() > page)
            element->SetFrontplattenNR(element->FrontplattenNR() - 1);
}

// One pass is enough, because each element's number is read once and then changed at most once.
// Swapping pages 0 and 1 cannot send an element from 0 to 1 and back again. The tab captions
// change places too, so a name stays with its elements.
void TFrontplatte::SwapPages(Integer a, Integer b)
{
    for (TFP_Element* element : Root->Elements) {
        const Integer page = element->FrontplattenNR();
        if (page == a)
            element->SetFrontplattenNR(b);
        else if (page == b)
            element->SetFrontplattenNR(a);
    }
    const QString nameA = TabControl1->tabText(a);
    TabControl1->setTabText(a, TabControl1->tabText(b));
    TabControl1->setTabText(b, nameA);
}

// Moves the current page by one place, -1 to the left and 1 to the right. At either end nothing
// happens. The moved page stays current at its new index.
void TFrontplatte::MovePage(Integer direction)
{
    const Integer t = AktiveFrontplatte();
    const Integer to = t + direction;
    if (to < 0 || to >= TabControl1->count())
        return;
    SwapPages(t, to);
    TabControl1->setCurrentIndex(to);
    TabControl1Change();
}

void TFrontplatte::FPopupPopup()
{
    Nachlinks1->setEnabled(TabControl1->currentIndex() > 0);
    Nachrechts1->setEnabled(TabControl1->currentIndex() < TabControl1->count() - 1);
}

// Adds tabs until each element's page exists: with one tab and an element on page 3, three are
// added, giving pages 0 to 3. The limit of 1000 tabs ends the loop for absurd numbers. If pages
// were added, the last one is opened.
void TFrontplatte::CheckeFrontplattenNummern()
{
    bool added = false;
    for (const TFP_Element* element : Root->Elements)
        while (element->FrontplattenNR() >= TabControl1->count() && TabControl1->count() < 1000) {
            TabControl1->addTab(Q(Root->GetPanelCaption()));
            added = true;
        }
    if (added)
        TabControl1->setCurrentIndex(TabControl1->count() - 1);
    TabControl1Change();
}

// ---- Run mode, frame and tools

TPanelBorderOptions TFrontplatte::BorderOptions() const
{
    return {FullScreen, ToolTitel, Skalierbar, RunMode, RunOnlyMode};
}

// RunMode is stored before ApplyRunMode, which reads the field. Calling this with the present mode
// is useful too: SetupBtnClick does so to apply changed options.
void TFrontplatte::SetRunMode(bool run)
{
    if (!run)
        PanelRepaintPending = true;
    RunMode = run;
    ApplyRunMode();
    if (Shown)
        ShownPanel()->RefreshTransparency(nullptr);
    TabControl1->setContextMenuPolicy(!run && !RunOnlyMode ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TFrontplatte::ApplyBorder(TPanelBorder border, bool minMax)
{
    Qt::WindowFlags flags = Qt::Window;
    switch (border) {
    case TPanelBorder::None: flags |= Qt::FramelessWindowHint; break;
    case TPanelBorder::ToolWindow:
    case TPanelBorder::SizeToolWin: flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default: flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
    }
    if (minMax && border != TPanelBorder::None)
        flags |= Qt::WindowMinMaxButtonsHint;
    // Changing the window flags hides a Qt window and can move it, so its bounds and visibility
    // are noted and restored. Equal flags skip all this. applyingBorder_ keeps showEvent from
    // treating the renewed show as a first appearance.
    if (flags != windowFlags()) {
        const bool visible = isVisible();
        const QRect bounds = WindowBounds();
        applyingBorder_ = true;
        setWindowFlags(flags);
        SetWindowBounds(bounds);
        if (visible)
            show();
        applyingBorder_ = false;
    }
    // border_ is updated only at the end, so SetWindowBounds above still works by the old border.
    // Here the size is locked for a fixed border, or both limits are lifted so that an earlier
    // lock does not remain.
    if (FixedSizeBorder(border))
        setFixedSize(size());
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    border_ = border;
}

void TFrontplatte::ApplyRunMode()
{
    const TPanelBorderOptions options = BorderOptions();
    const bool editing = !RunMode && !RunOnlyMode;
    // Buttons the window already has are kept, so a fixed-size panel started from edit mode
    // retains them. A borderless window drops them in ApplyBorder.
    const bool minMax = BorderHasMinMax(options) || (windowFlags() & Qt::WindowMinMaxButtonsHint);
    // On return to edit mode, or out of a borderless window, the frame comes first, then the
    // normal state, then the bounds. Bounds set on a window still maximized would not become its
    // normal size.
    if ((!FullScreen && border_ == TPanelBorder::None) || editing) {
        ApplyBorder(ComputeBorderStyle(options), minMax);
        SetWindowStateValue(0);
        if (!AutoSaveOption)
            SetWindowBounds(NormalBounds);
    }
    const TPanelBorder border = ComputeBorderStyle(options);
    ApplyBorder(border, minMax);
    if (border == TPanelBorder::None)
        SetWindowStateValue(2);

    ToolBar1->setVisible(true);
    // Loading, saving and the hint switch show only during a run, and only if their option is on.
    // The other tools are there in edit mode regardless and follow their option otherwise.
    const struct {
        QToolButton* Button;
        bool Visible;
    } tools[] = {{OpenBtn, ShowOpenBtn && RunMode},   {SaveBtn, ShowSaveBtn && RunMode},
                 {HintBtn, ShowHintBtn && RunMode},   {DlgBtn, ShowDlgBtn || editing},
                 {HelpBtn, ShowHelpBtn || editing},   {HWBtn, ShowHWBtn || editing},
                 {PrintBtn, ShowPrintBtn || editing}, {CopyBtn, ShowCopyBtn || editing},
                 {InternalBtn, ShowInternalBtn || editing}};
    for (const auto& t : tools)
        if (auto* action = qobject_cast<QAction*>(t.Button->property("ToolAction").value<QObject*>()))
            action->setVisible(t.Visible);

    Statusbar->setVisible(editing);
    if (Root) {
        // Disables Root when editing. The callers here that enter or renew edit mode call
        // ShowPanel afterwards to enable it.
        ApplyEditing(editing, Root.get());
        Root->move(Root->x(), 0);
    }
    // AnyRunToolVisible reads the visibility of the tool actions, so the loop that sets them has
    // to come first.
    Splitter1->setVisible(AnyRunToolVisible());
    FitShownPanel();
    if (RunMode && !FullScreen)
        ShowEveryElement();
}

// Enlarges a normal window until the elements of the shown panel fit, those on other pages
// included. Maximized and minimized windows are left alone, and a panel without elements changes
// nothing.
void TFrontplatte::ShowEveryElement()
{
    if (windowState() != Qt::WindowNoState)
        return;
    QRect extent;
    for (const TFP_Element* element : ShownPanel()->Elements)
        extent |= element->geometry();
    if (extent.isEmpty())
        return;
    // Tools and strip may just have been shown or hidden. Their layout must take effect before
    // ScrollBox is measured, or the missing space would be worked out from old sizes.
    if (layout())
        layout()->activate();
    // right() is the last pixel inside a QRect, hence the + 1: an element ending at 819 needs 820
    // pixels, so a ScrollBox 800 wide asks for 20 more. Growth stops at the available screen area,
    // and expandedTo keeps a window that is already larger from shrinking.
    QSize grown = size() + QSize(std::max(0, extent.right() + 1 - ScrollBox->width()),
                                 std::max(0, extent.bottom() + 1 - ScrollBox->height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        grown = grown.boundedTo(screen->availableSize()).expandedTo(size());
    if (grown != size())
        SetWindowBounds(QRect(pos(), grown));
    FitShownPanel();
}

// Asks the action, not the widget, so the answer is the one ApplyRunMode set even while the window
// itself is hidden. Click handlers use it to ignore function keys for tools that are switched off.
bool TFrontplatte::ToolButtonVisible(const QToolButton* button) const
{
    const auto* action = qobject_cast<QAction*>(button->property("ToolAction").value<QObject*>());
    return action && action->isVisible();
}

// Page tabs count as a tool here. The result is false outside RunMode and while a nested panel is
// shown, which hides Splitter1.
bool TFrontplatte::AnyRunToolVisible() const
{
    const QToolButton* const tools[] = {SaveBtn, OpenBtn, HelpBtn, DlgBtn, PrintBtn, CopyBtn, HWBtn};
    const bool any = std::any_of(std::begin(tools), std::end(tools),
                                 [this](const QToolButton* b) { return ToolButtonVisible(b); }) ||
                     !TabControl1->isHidden();
    return any && Shown == Root.get() && RunMode;
}

void TFrontplatte::SetRaster(Integer step)
{
    GridSize = step;
    ShownPanel()->update();
    ShownPanel()->RefreshTransparency(nullptr);
}

void TFrontplatte::SB_RasterClick()
{
    const bool on = SB_Raster->isChecked();
    for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32, SB_ZeichneRaster})
        b->setEnabled(on);
    // Capture off means a step of 1, so moves go pixel by pixel. The step buttons keep their
    // checked state while disabled, and switching capture on again takes the step from the one
    // still pressed.
    GridSize = 1;
    if (on)
        for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32})
            if (b->isChecked())
                GridSize = b->property("Tag").toInt();
    ShownPanel()->update();
    ShownPanel()->RefreshTransparency(nullptr);
}

// The reverse of the click handlers: sets the buttons from GridSize, GridVisible and GridColor. A
// size with no button of its own, such as 1, shows as capture off with the step buttons disabled.
void TFrontplatte::ShowGridSize()
{
    bool matched = false;
    for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32}) {
        // Exclusive buttons cannot all be released otherwise.
        b->setAutoExclusive(false);
        b->setChecked(b->property("Tag").toInt() == GridSize);
        matched = matched || b->isChecked();
        b->setAutoExclusive(true);
    }
    SB_Raster->setChecked(matched);
    for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32, SB_ZeichneRaster})
        b->setEnabled(matched);
    SB_ZeichneRaster->setChecked(GridVisible);
    GridColorBtn->SetColor(GridColor);
}

void TFrontplatte::SB_ZeichneRasterClick()
{
    GridVisible = SB_ZeichneRaster->isChecked();
    ShownPanel()->update();
    ShownPanel()->RefreshTransparency(nullptr);
}

void TFrontplatte::GridColorBtnClick()
{
    TColor color = GridColor;
    TCustomColors custom{};
    if (ExecuteColorDialog(color, custom)) {
        GridColor = color;
        GridColorBtn->SetColor(GridColor);
    }
    ShownPanel()->update();
    ShownPanel()->RefreshTransparency(nullptr);
}

// Serves both the strip buttons and the arrow keys. The step comes from the caller, since Ctrl
// with an arrow moves by one pixel whatever the grid. An unknown direction does nothing.
void TFrontplatte::SB_CursorClick(Integer direction, Integer step)
{
    if (ShownPanel()->Selection.empty())
        return;
    switch (direction) {
    case 1: ShownPanel()->MoveSelectionBy(-step, 0); break;
    case 2: ShownPanel()->MoveSelectionBy(0, -step); break;
    case 3: ShownPanel()->MoveSelectionBy(0, step); break;
    case 4: ShownPanel()->MoveSelectionBy(step, 0); break;
    default: break;
    }
}

void TFrontplatte::AlignClick(Integer kind)
{
    ShownPanel()->AlignSelection(kind);
}

void TFrontplatte::Timer1Timer()
{
    const QPoint cursor = QCursor::pos();
    // The area reaches five pixels above the widget, so a pointer just over a strip two pixels
    // high still counts as on it.
    auto within = [cursor](const QWidget* w) {
        QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        r.setTop(r.top() - 5);
        return r.contains(cursor);
    };
    // ToolbarMode 0 keeps the strips open. In other modes the tool panel is only closed here and
    // is opened again by eventFilter, while the bottom strip is both opened and closed here. This
    // runs once a second, so a strip may stay open that long after the pointer has left.
    if (ToolbarMode != 0) {
        if (!within(NewToolPanel))
            NewToolPanel->setFixedHeight(2);
        Statusbar->setFixedHeight(within(Statusbar) ? 24 : 2);
    } else {
        NewToolPanel->setFixedHeight(25);
        if (!RunMode && !RunOnlyMode)
            Statusbar->setFixedHeight(24);
    }
}

// ---- Keys

void TFrontplatte::FormKeyDown(Word key, Byte shift)
{
    // These three keys call the owner's handlers first, which may start or stop a run. RunMode is
    // therefore read afresh below, and the rest of the key is treated by the mode that holds
    // afterwards.
    if (key == VK_ESCAPE_ && OnStopKey)
        OnStopKey();
    else if (key == VK_F9_ && OnStartKey)
        OnStartKey();
    // The main window's save, as there; a run keeps Ctrl keys for its hotkeys.
    else if (key == 'S' && (shift & (ssCtrl | ssAlt | ssShift)) == ssCtrl && !RunMode && OnSaveKey)
        OnSaveKey();
    // A run still going after them takes these keys to its hotkeys too.
    if (RunMode) {
        switch (key) {
        case VK_F1_: HelpBtnClick(); break;
        case VK_F1_ + 1: SaveBtnClick(); break;
        case VK_F1_ + 2: OpenBtnClick(); break;
        case VK_F1_ + 3: CopyBtnClick(); break;
        case VK_F1_ + 4: PrintBtnClick(); break;
        case VK_F1_ + 5: HWBtnClick(); break;
        case VK_F1_ + 6: DlgBtnClick(); break;
        case VK_F1_ + 7:
            // A key does not toggle a checkable button as a click does, so the state is flipped
            // here before the common handler reads it. A hidden button is left unchanged.
            if (ToolButtonVisible(HintBtn))
                HintBtn->setChecked(!HintBtn->isChecked());
            HintBtnClick();
            break;
        default: break;
        }
        // The function keys go on to the hotkeys as well, so an element can react to F5 although
        // the window also prints on it.
        Root->HotkeyDown(key, shift);
        // A receiver's handler may change the list; index it afresh each time.
        for (std::size_t i = 0; i < HotkeyReceivers.size(); ++i)
            if (HotkeyReceivers[i])
                HotkeyReceivers[i]->KeyDown(key, shift);
        return;
    }
    if (RunOnlyMode)
        return;
    // Past this point only edit mode is left, with the arrow keys and F1. Ctrl gives single-pixel
    // steps for fine placement beside the grid.
    const Integer step = (shift & ssCtrl) ? 1 : GridSize;
    switch (key) {
    case VK_LEFT_: SB_CursorClick(1, step); break;
    case VK_UP_: SB_CursorClick(2, step); break;
    case VK_DOWN_: SB_CursorClick(3, step); break;
    case VK_RIGHT_: SB_CursorClick(4, step); break;
    case VK_F1_: CallHtmlHelp(nullptr, ProgramFolder() + "Zentrika30.CHM", HH_DISPLAY_TOPIC, 0); break;
    default: break;
    }
}

// Releases matter only to the hotkeys of a run. If the run has ended while a key was held, the
// release is dropped here.
void TFrontplatte::FormKeyUp(Word key, Byte shift)
{
    if (!RunMode)
        return;
    Root->HotkeyUp(key, shift);
    for (std::size_t i = 0; i < HotkeyReceivers.size(); ++i)
        if (HotkeyReceivers[i])
            HotkeyReceivers[i]->KeyUp(key);
}

bool TFrontplatte::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (ScrollBox && watched == ScrollBox->parentWidget() && type == QEvent::Resize) {
        FitShownPanel();
        return false;
    }
    // resizeEvent only marks the transparent elements as outdated. They are refreshed at the next
    // mouse move in this window, so dragging the frame does not redraw them at each step.
    if (type == QEvent::MouseMove && transparencyPending_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && Shown) {
            transparencyPending_ = false;
            ShownPanel()->RefreshTransparency(nullptr);
        }
    }
    if ((watched == NewToolPanel) && (type == QEvent::Enter || type == QEvent::MouseMove)) {
        // With the tool bar set to closed, mode 2, the pointer does not open it during operation.
        // In edit mode it opens in that mode too, so the tools can be reached.
        if (!(ToolbarMode == 2 && (RunMode || RunOnlyMode)))
            NewToolPanel->setFixedHeight(25);
        return false;
    }
    if (watched == Statusbar && type == QEvent::MouseMove) {
        Statusbar->setFixedHeight(24);
        return false;
    }
    // Returning true swallows the tooltip event. Only widgets of this window are affected;
    // tooltips in dialogs still appear.
    if (type == QEvent::ToolTip && !ShowHints) {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == this;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    // Each key once, at the widget that has it first. A key the focus widget
    // leaves travels up to the window: acted on again there, F9 would start
    // a run that the first F9's run has meanwhile stopped.
    auto& key = static_cast<QKeyEvent&>(*event);
    // The same key press meets the filter once at each widget it travels through. A record from
    // the focus widget that matches in event, type, key and timestamp shows at the window that the
    // key was dealt with, and is then taken out of the list.
    const TKeySeen seen{event, type, key.key(), key.timestamp()};
    if (widget != this) {
        if (widget != QApplication::focusWidget())
            return false;
        // Keys acted on inside a key (the run that F9 starts) nest; a key the
        // focus widget accepts never reaches the window: the oldest go.
        if (keysAtFocus_.size() >= 16)
            keysAtFocus_.erase(keysAtFocus_.begin());
        keysAtFocus_.push_back(seen);
    } else if (const auto at = std::find(keysAtFocus_.begin(), keysAtFocus_.end(), seen); at != keysAtFocus_.end()) {
        keysAtFocus_.erase(at);
        return false;
    }
    // As hotkeys match them: the digit row under any layout, held mouse buttons included.
    const Word vk = VirtualKeyOf(key);
    const Byte shift = ShiftStateOf(key);
    if (type == QEvent::KeyRelease) {
        // Auto-repeat sends a release and a press again and again while a key is held. Such
        // releases are skipped so that a held hotkey is not released meanwhile; repeated presses
        // pass, so a held arrow keeps moving the selection.
        if (!key.isAutoRepeat())
            FormKeyUp(vk, shift);
        return false;
    }
    FormKeyDown(vk, shift);
    // The arrows of edit mode are the window's (the container would move again).
    return !RunMode && vk >= VK_LEFT_ && vk <= VK_DOWN_;
}

// ---- Hint box

void TFrontplatte::ShowHintText(const AnsiString* text)
{
    // A null or empty text hides the box. The same text again only moves it, and a new one is set
    // while the box is hidden, before its width and height are used for placing it.
    if (!text || text->empty()) {
        HintBox->hide();
        return;
    }
    QPoint at = ScrollBox->mapFromGlobal(QCursor::pos());
    if (HintBox->Text != *text) {
        HintBox->hide();
        HintBox->ShowText(*text);
        HintBox->update();
    }
    // Keeps the box 10 pixels inside the right edge: in a window 600 wide, a box of 150 at x 500
    // would end at 650, so it moves to 440. Its bottom edge is placed five pixels above the
    // pointer.
    if (HintBox->width() + at.x() > width() - 10)
        at.setX(width() - 10 - HintBox->width());
    HintBox->move(at.x(), at.y() - HintBox->height() - 5);
    HintBox->show();
    HintBox->raise();
}

// ---- Closing and resizing

void TFrontplatte::closeEvent(QCloseEvent* event)
{
    // In run-only mode the owner decides through OnCloseRequest whether to close. During a run
    // started from the editor the close button only asks for a stop, and the window stays open.
    // Without a handler the event is simply ignored.
    if (RunOnlyMode) {
        event->ignore();
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    if (RunMode) {
        event->ignore();
        if (OnStopKey)
            OnStopKey();
        return;
    }
    event->accept();
}

void TFrontplatte::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // WindowShown is set by showEvent, so this refresh happens once, at the first resize after the
    // window appears. Later resizes rely on transparencyPending_.
    if (RunOnlyMode && WindowShown) {
        if (Shown)
            ShownPanel()->RefreshTransparency(nullptr);
        WindowShown = false;
    }
    transparencyPending_ = true;
    FitShownPanel();
}

void TFrontplatte::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (applyingBorder_)
        return;
    WindowShown = true;
    if (Shown == Root.get())
        TabControl1Change();
}

// ---- Help, hints, hardware, configuration

void TFrontplatte::HelpBtnClick()
{
    // Edit mode shows the program's own topic, a run shows the project's help file. A file of that
    // name in the program folder takes precedence over the stored path and replaces it in
    // HelpFile, so a project moved to another machine can still find its help.
    if (!ToolButtonVisible(HelpBtn))
        return;
    if (!RunMode) {
        ShowHelpTopic(5000);
        return;
    }
    const AnsiString local = ProgramFolder() + ExtractFileName(HelpFile);
    if (!HelpFile.empty() && FileExists(local))
        HelpFile = local;
    if (!HelpFile.empty())
        ShowHelpFile(HelpFile);
}

void TFrontplatte::HintBtnClick()
{
    if (!ToolButtonVisible(HintBtn))
        return;
    ShowHints = HintBtn->isChecked();
}

void TFrontplatte::HWBtnClick()
{
    if (ToolButtonVisible(HWBtn) && OnHardwareDialog)
        OnHardwareDialog();
}

void TFrontplatte::InternalBtnClick()
{
    if (OnConfiguration)
        OnConfiguration();
}

void TFrontplatte::DlgBtnClick()
{
    if (ToolButtonVisible(DlgBtn))
        SetupBtnClick();
}

void TFrontplatte::LoadIcon(const AnsiString& path)
{
    // A file of the same name in the program folder is preferred over the given path. IconFile
    // ends up holding the file that was really read, or nothing when none could be, in which case
    // the window takes the application's icon.
    AnsiString file = path;
    const AnsiString local = ProgramFolder() + ExtractFileName(path);
    if (!path.empty() && FileExists(local))
        file = local;
    const QIcon icon = ReadNamedIcon(file);
    // An icon made from a file name can be non-null and still hold no picture, so its sizes are
    // checked too.
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
        setWindowIcon(icon);
        IconFile = file;
        return;
    }
    setWindowIcon(QApplication::windowIcon());
    IconFile.clear();
}

// ---- Property dialog

void TFrontplatte::SetupBtnClick()
{
    // The dialog edits local copies. The property rows are bound to these variables, so they must
    // live until ShowModal returns, and the members are changed only after OK. Cancelling leaves
    // the window as it was.
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(Title);
    dlg.SetHelpContext(5400);
    TPropScrollbox& props = *dlg.Props;
    AnsiString title = Title;
    const Integer page = AktiveFrontplatte();
    AnsiString pageName = QStringToAnsi(TabControl1->tabText(page));
    TColor colour = PanelDefaultColor;
    AnsiString icon = IconFile;
    bool autoSave = AutoSaveOption, toolTitel = ToolTitel, hints = ShowHints;
    Integer toolbar = ToolbarMode;
    bool open = ShowOpenBtn, save = ShowSaveBtn, dialog = ShowDlgBtn, internal = ShowInternalBtn, hardware = ShowHWBtn;
    bool hintBtn = ShowHintBtn, print = ShowPrintBtn, copy = ShowCopyBtn, help = ShowHelpBtn;
    AnsiString helpFile = HelpFile;
    bool scalable = Skalierbar, fullScreen = FullScreen;
    Integer webMode = WebModeValue, refresh = WebRefreshSeconds;
    const AnsiString configuration = T("Konfiguration") + ": ";

    props.AddCaption(T("Optionen"));
    props.AddEdit(T("Titel"), title, TitleLength, 180);
    props.AddEdit(T("Name"), pageName, 0, 180);
    props.AddColor(T("Farbe"), colour);
    props.AddFile(T("Icon"), icon, 0, 180, "Icons (*.ico)|*.ico", ".ICO");
    props.AddCheck(T("Letzte Einstellung merken"), autoSave);
    props.AddCheck(T("Kleine Titelzeile"), toolTitel);
    props.AddCheck(T("Hinweistexte anzeigen"), hints);
    props.AddCaption(T("Laufzeit-Optionen"));
    props.AddCombo(T("Werkzeugleiste"), toolbar, {T("Offen"), "Auto", T("Geschlossen")}, 180);
    props.AddCheck(T("Einstellungen laden"), open);
    props.AddCheck(T("Einstellungen speichern"), save);
    // While the panel is operated this row is missing, so dialog keeps its old value and is
    // written back unchanged. The operator cannot switch off the way into this dialog.
    if (!RunMode && !RunOnlyMode)
        props.AddCheck(configuration + T("Frontplatte"), dialog);
    props.AddCheck(configuration + T("Anwendung"), internal);
    props.AddCheck(configuration + T("Hardware"), hardware);
    props.AddCheck(T("Hinweistexte ein-/ausschaltbar"), hintBtn);
    props.AddCheck(T("Drucken"), print);
    props.AddCheck(T("Zwischenablage"), copy);
    props.AddCheck(T("Hilfe"), help);
    props.AddFile(T("Datei") + " [" + T("Hilfe") + "]", helpFile, 0, 180,
                  Utf8(ByLanguage("Hilfedateien (*.HLP;*.CHM)|*.HLP;*.CHM|Textdateien (*.TXT;*.RTF)|*.TXT;*.RTF|"
                                  "Word-Dokumente (*.DOC;*.WRI)|*.DOC;*.WRI|HTML-Dokumente (*.HTM)|*.HTM|"
                                  "Acrobat-Dateien (*.PDF)|*.PDF|Alle Dateien (*.*)|*.*",
                                  "Help files (*.HLP;*.CHM)|*.HLP;*.CHM|Text files (*.TXT;*.RTF)|*.TXT;*.RTF|"
                                  "Word documents (*.DOC;*.WRI)|*.DOC;*.WRI|HTML files (*.HTM)|*.HTM|"
                                  "Acrobat files (*.PDF)|*.PDF|All files (*.*)|*.*",
                                  "Fichiers d´aide (*.HLP;*.CHM)|*.HLP;*.CHM|Fichiers texte (*.TXT;*.RTF)|*.TXT;*.RTF|"
                                  "Documents Word (*.DOC;*.WRI)|*.DOC;*.WRI|Fichiers HTML (*.HTM)|*.HTM|"
                                  "Fichiers Acrobat (*.PDF)|*.PDF|Tous fichiers (*.*)|*.*"_utf8)),
                  "");
    props.AddCheck(T("Grösse einstellbar"_utf8), scalable);
    props.AddCheck(T("Vollbild"), fullScreen);
    props.AddCaption("WebServer");
    props.AddCombo(T("Veröffentlichen"_utf8), webMode, {T("Niemals"), T("Nur zur Laufzeit"), T("Jederzeit")}, 200);
    props.AddSpin("Refresh [s]", refresh, 0, 3600, 40);
    // Where publishing is set: the address to open in the browser, and why
    // the panel does not reach the web when it does not. Shown, not edited.
    // (The rows are bound to the texts until the dialog closes.)
    AnsiString address = WebAddress();
    AnsiString notice = WebAddOnNotice();
    const auto addShown = [&props](const AnsiString& name, AnsiString& text, bool opens = true) {
        auto* row = props.AddEditEx(name, text, 0, 200);
        row->Edit->setReadOnly(true);
        row->Edit->setCursorPosition(0);
        if (!opens)
            row->ChangeBtn->hide();
    };
    addShown(Utf8(ByLanguage("Adresse", "Address", "Adresse")), address);
    // Tests the mode in force when the dialog opens, not the one chosen in it, so these rows do
    // not change as the user picks another publishing mode.
    if (WebModeValue != 0 && !notice.empty())
        addShown(Utf8(ByLanguage("Status", "Status", "État"_utf8)), notice);
    // What every browser may read besides the panel.
    AnsiString publishedHelp = PublishedHelpFile();
    if (WebModeValue != 0 && !publishedHelp.empty())
        addShown(Utf8(ByLanguage("Veröffentlicht"_utf8, "Published", "Publié"_utf8)), publishedHelp);
    // The add-on the project names, when it is not ours: started only once
    // the user confirms it here.
    AnsiString namedAddOn = UnconfirmedWebServerPath();
    bool startNamedAddOn = false;
    if (!namedAddOn.empty()) {
        // Its link button would hand the program to the desktop, which may
        // run it: none.
        addShown("Add-on", namedAddOn, false);
        props.AddCheck(Utf8(ByLanguage("Dieses Add-on starten", "Start this add-on", "Démarrer ce module"_utf8)),
                       startNamedAddOn);
    }
    if (dlg.ShowModal() != mrOk)
        return;
    if (startNamedAddOn)
        ConfirmWebServerPath();

    // The members are set first, since the calls below work from them: SetRunMode derives the
    // border and the tools from these flags.
    Title = AnsiLeftStr(title, TitleLength);
    PanelDefaultColor = colour;
    IconFile = icon;
    AutoSaveOption = autoSave;
    ToolTitel = toolTitel;
    ShowOpenBtn = open;
    ShowSaveBtn = save;
    ShowDlgBtn = dialog;
    ShowInternalBtn = internal;
    ShowHWBtn = hardware;
    ShowHintBtn = hintBtn;
    ShowPrintBtn = print;
    ShowCopyBtn = copy;
    ShowHelpBtn = help;
    HelpFile = helpFile;
    Skalierbar = scalable;
    FullScreen = fullScreen;
    WebRefreshSeconds = refresh;

    // A value outside the three entries, such as -1 for no choice, keeps the old mode. SetWebMode
    // further down is guarded in the same way.
    if (toolbar >= 0 && toolbar <= 2)
        ToolbarMode = toolbar;
    if (page < TabControl1->count())
        TabControl1->setTabText(page, Q(pageName));
    ShowHints = hints;
    HintBtn->setChecked(hints);
    LoadIcon(IconFile);
    setWindowTitle(Q(Title));
    SaveWindowDefaults(CurrentProjectFile);
    // The mode does not change here; the call rebuilds the frame and the tools from the new
    // options. In edit mode it also disables the root, which is why ShowPanel follows with the
    // panel that was on view.
    SetRunMode(RunMode);
    Root->RefreshTransparency(nullptr);
    ShowPanel(Shown);
    if (!AutoSaveOption && !RunMode)
        Root->ResetToDefault();
    if (webMode >= 0 && webMode <= 2)
        SetWebMode(webMode);
}

// ---- Copy and print

QPixmap TFrontplatte::WindowPicture()
{
    // Collapses the tool strip to two pixels for the picture and does not open it again here. With
    // ToolbarMode 0 the next Timer1Timer tick restores the height; otherwise the pointer has to
    // enter the strip.
    NewToolPanel->setFixedHeight(2);
    HiddenPanel->hide();
    // The picture shows the panel, not the editor's grid and align strip.
    const bool strip = !Statusbar->isHidden();
    Statusbar->hide();
    // Qt applies layout changes later through the event loop. Activating the layout at once lets
    // the panel take over the freed space before grab draws the window.
    layout()->activate();
    const QPixmap picture = grab();
    Statusbar->setVisible(strip);
    layout()->activate();
    HiddenPanel->show();
    return picture;
}

void TFrontplatte::CopyBtnClick()
{
    if (!ToolButtonVisible(CopyBtn))
        return;
    const QPixmap picture = WindowPicture();
    QGuiApplication::clipboard()->setPixmap(picture);
    Root->RefreshTransparency(nullptr);
}

void TFrontplatte::PrintBtnClick()
{
    if (!ToolButtonVisible(PrintBtn))
        return;
    const QPixmap picture = WindowPicture();
    PreviewPanel(picture);
}

namespace {

void SetUpPrinter(QPrinter& printer, Integer printerIndex, Integer orientation)
{
    // An index outside the list, as after a printer has been removed, leaves the printer QPrinter
    // chose by default. PanelPrinterSetup, when set, comes last and can override both name and
    // orientation.
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printerIndex >= 0 && printerIndex < printers.size())
        printer.setPrinterName(printers[printerIndex].printerName());
    printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (PanelPrinterSetup)
        PanelPrinterSetup(printer);
}

} // namespace

void TFrontplatte::PreviewPanel(const QPixmap& picture)
{
    TPreviewDlg dlg(this);
    dlg.setWindowTitle(QString::fromUtf8(ByLanguage("Frontplatten-Druckvorschau", "Front panel preview",
                                                    "Vue préliminaire du panneau de contrôle"_utf8)));
    // A picture of the window: neither black-and-white nor a background of its own.
    dlg.CB_SW->hide();
    dlg.cb_Hintergrund->hide();
    // The preview offset goes into the layout and comes back after drawing, because DrawPrintout
    // replaces it when the picture is centred. Moving the picture later then starts from where it
    // was seen. The captured references stay valid, as the dialog does not outlive this method.
    dlg.OnPaint = [this, &dlg, &picture](QPainter& painter) {
        PrintLayout.PrintCentered = dlg.CB_Mitte->isChecked();
        PrintLayout.PreviewOffset = dlg.PreviewOffset;
        DrawPrintout(painter, picture, dlg.pvPaintBox->width(), dlg.pvPaintBox->height(), true);
        dlg.PreviewOffset = PrintLayout.PreviewOffset;
    };
    const TPrintLayoutFields<TPanelPrintLayout> fields{
        &TPanelPrintLayout::PrintCentered, &TPanelPrintLayout::PrintMono, &TPanelPrintLayout::PrintZoom,
        &TPanelPrintLayout::PrintComment, [](const TPanelPrintLayout& layout) { return layout.PreviewOffset; },
        [](TPanelPrintLayout& layout, QPoint offset) { layout.PreviewOffset = offset; }};
    // The printer as the preview left it: setting up the stored one again
    // would drop a file the user chose there to print to.
    if (EditPrintLayout(dlg, PrintLayout, fields) == TPreviewDlg::mrPrint)
        PrintPanel(picture, &dlg.Printer);
}

// With a printer given it prints there as it is set up. Without one, as from wm_FPActivate, the
// printer is set up from the stored layout and no preview is shown. If the job cannot be started,
// nothing is drawn.
void TFrontplatte::PrintPanel(const QPixmap& picture, QPrinter* chosen)
{
    QPrinter stored(QPrinter::HighResolution);
    if (!chosen)
        SetUpPrinter(stored, PrintLayout.PrinterIndex, PrintLayout.PrintOrientation);
    QPrinter& printer = chosen ? *chosen : stored;
    printer.setDocName(QStringLiteral("FPL"));
    QPainter painter;
    if (!BeginPrintJob(painter, printer))
        return;
    // Only the printable area counts, in pixels of the printer's resolution, so DrawPrintout gets
    // its page size in the units it paints in.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    DrawPrintout(painter, picture, page.width(), page.height(), false);
    EndPrintJob(painter, printer);
}

void TFrontplatte::DrawPrintout(QPainter& painter, const QPixmap& picture, int pageWidth, int pageHeight, bool preview)
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const int bw = picture.width();
    const int bh = picture.height();
    // Scales the window to fit the page, then by PrintScale. A window of 1000 by 500 on a page of
    // 2000 by 2000 with scale 1 gives the smaller of 2 and 4, so s is 2.
    const double s =
        std::min(double(pageWidth) / w, double(pageHeight) / h) * static_cast<double>(PrintLayout.PrintScale);
    int x = PrintLayout.PrintOffset.x();
    int y = PrintLayout.PrintOffset.y();
    // PreviewOffset is in preview pixels, while PrintOffset is divided by s and so independent of
    // the page's resolution. The preview stores the latter and a print only reads it, which puts
    // the picture at the matching place on paper: y 250 is 500 at s 2 and 2000 at s 8.
    if (preview) {
        x = Round(PrintLayout.PreviewOffset.x() / s);
        y = Round(PrintLayout.PreviewOffset.y() / s);
        painter.fillRect(0, 0, pageWidth, pageHeight, Qt::white);
        // Centring overrides the dragged offset. For a 1000 by 500 picture on a 2000 by 2000 page
        // at s 2, x is 500 - 500 = 0 and y is 500 - 250 = 250, so the preview offset becomes 0,
        // 500.
        if (PrintLayout.PrintCentered) {
            x = Round(pageWidth / 2.0 / s - bw / 2.0);
            y = Round(pageHeight / 2.0 / s - bh / 2.0);
            PrintLayout.PreviewOffset = QPoint(Round(s * x), Round(s * y));
        }
        PrintLayout.PrintOffset = QPoint(x, y);
    }
    const QRect target(Round(x * s), Round(y * s), Round(bw * s), Round(bh * s));
    // A target that rounds to nothing cannot be scaled into, so the picture is then drawn in its
    // own size at the same corner.
    if (target.width() > 0 && target.height() > 0)
        painter.drawPixmap(target, picture);
    else
        painter.drawPixmap(target.topLeft(), picture);

    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(std::max(1, Round(s * 20)));
    painter.setFont(font);
    if (!PrintLayout.PrintHeadline.empty()) {
        const QString text = Q(PrintLayout.PrintHeadline);
        const QFontMetrics metrics(font, painter.device());
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        // The headline is centred over the picture and starts one and a half line heights above
        // its top edge. With the picture at 0, 500 and 2000 wide, a text of 200 by 40 goes to x
        // 900, y 440. drawText expects the baseline, hence the added ascent.
        const int hx = Round(bw * s / 2 - tw / 2.0 + s * x);
        const int hy = Round(s * y - 3.0 * th / 2);
        painter.drawText(hx, hy + metrics.ascent(), text);
    }
    font.setBold(false);
    font.setPixelSize(std::max(1, Round(s * 12)));
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const int lineHeight = metrics.height();
    for (std::size_t i = 0; i < PrintLayout.PrintComment.size(); ++i) {
        const int lx = Round(x * s);
        const int ly = Round(s * (bh + y) + (static_cast<int>(i) + 1) * lineHeight);
        painter.drawText(lx, ly + metrics.ascent(), Q(PrintLayout.PrintComment[i]));
    }
}

void TFrontplatte::wm_FPActivate(Integer lParam)
{
    // The lower 12 bits carry the page number counted from 1, and the bit worth 4096 asks for a
    // printout. A value of 4099 opens page index 2 and prints it. A page part of 0, or one beyond
    // the last tab, does nothing, even with the print bit set.
    const Integer page = (lParam & 4095) - 1;
    if (page < 0 || page >= TabControl1->count())
        return;
    TabControl1->setCurrentIndex(page);
    TabControl1Change();
    if (lParam & 4096) {
        // The page is switched before the picture is taken, so the printout shows the requested
        // page and not the one that was open.
        const QPixmap picture = WindowPicture();
        PrintPanel(picture);
    }
}
