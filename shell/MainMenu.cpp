/*
 * Builds the command surface of the main window from static tables: menus, tool bar, button column
 * and the board's context menu. MakeAction turns a table row into a QAction, remembers its rule
 * and files it under its name; a trigger goes through Run, which calls the handler with the shared
 * TMainCommands, reports an exception and refreshes the states. UpdateCommandStates takes one
 * TCommandState snapshot of the form, board and panel and enables each remembered action by
 * RuleHolds, unless a run has locked the editor. Boards report back through callbacks set when
 * their view is shown. An application-wide event filter adds the command keys, the wheel over the
 * library and the suppression of tool tips.
 */
#include "shell/MainMenu.h"

#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "shell/BoardPrint.h"
#include "shell/InfoDlg.h"
#include "shell/MainForm.h"
#include "shell/MaterialsList.h"
#include "shell/OnlineUpdate.h"
#include "ui/controls/UCLBaseEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>

namespace {

using C = TMainCommands;

// BuildMenus puts these rows in table order before the first recent file of the form's own file
// menu; the quit command is made separately and goes to the end. The handlers are captureless
// lambdas because Run takes a plain function pointer, so a row reaches its data through the
// TMainCommands argument. The menu tables take no row with a null name: BuildMenus passes each row
// to MakeAction, which uses the name as a key.
const TCommand FileItems[] = {
    {"DateiNeuBtn", "&Neu", "Ctrl+N", TRule::Always, [](C& c) { c.NewProject(); }},
    {"ffnen2", "Ö&ffnen..."_utf8, "Ctrl+L", TRule::Always, [](C& c) { c.OpenProjectDialog(); }},
    {"Speichern1", "&Speichern", "Ctrl+S", TRule::MainBoardShown, [](C& c) { c.Form().Speichern1Click(); }},
    {"Speichernals1", "Speichern &unter...", nullptr, TRule::MainBoardShown, [](C& c) { c.Form().Speichernals1Click(); }},
    {"Beispiele1", "Be&ispiele...", "Ctrl+B", TRule::Always, [](C& c) { c.OpenExample(); }},
    {"Makroimportieren1", "&Makro importieren...", "Ctrl+J", TRule::Always, [](C& c) { c.Form().Makroimportieren1Click(); }},
    {"MakroSpeichern1", "Als Makro s&peichern...", "Ctrl+M", TRule::Always, [](C& c) { c.Form().MakroSpeichern1Click(); }},
    {"Drucken1", "&Drucken...", "Ctrl+P", TRule::HasObjects, [](C& c) { PrintBoard(c.Form()); }},
    {"Compilieren", "&Compilieren...", nullptr, TRule::Always, [](C& c) { c.Form().CompilierenClick(); }},
};

// The Ctrl+X, C, V, D and A shortcuts are also listed in CtrlKeys, which handles these keys before
// Qt's shortcuts do; here they give the menu its key text. A change of one of them has to be made
// in both tables. Del, Ctrl+Del and the Shift+PgUp/PgDown pair work as ordinary shortcuts.
const TCommand EditItems[] = {
    {"Ausschneiden1", "A&usschneiden", "Ctrl+X", TRule::AnySelected, [](C& c) { c.Cut(); }},
    {"Kopieren1", "Kopieren", "Ctrl+C", TRule::AnySelected, [](C& c) { c.Copy(); }},
    {"Einfgen1", "&Einfügen"_utf8, "Ctrl+V", TRule::ClipboardFilled, [](C& c) { c.Paste(); }},
    {"Duplizieren1", "&Duplizieren", "Ctrl+D", TRule::AnySelected, [](C& c) { c.Duplicate(); }},
    {"Allesauswhlen1", "&Alles auswählen"_utf8, "Ctrl+A", TRule::HasObjects, [](C& c) { c.SelectAll(); }},
    {"Aufrumen1", "Aufräumen"_utf8, "Ctrl+Del", TRule::HasObjects, [](C& c) { c.TidyUp(); }},
    {"Lschen1", "&Löschen"_utf8, "Del", TRule::AnySelected, [](C& c) { c.Delete(); }},
    {"Nachvornesetzen1", "Nach &vorne setzen", "Shift+PgUp", TRule::AnySelected, [](C& c) { c.ToFront(); }},
    {"Nachhintensetzen1", "Nach &hinten setzen", "Shift+PgDown", TRule::AnySelected, [](C& c) { c.ToBack(); }},
};

// Except for F12's ShowPanelWindow, the handlers use Form().Frontplatte directly, so a panel must
// exist whenever one of these rows can be triggered; TRule::Always does not test for it.
const TCommand PanelItems[] = {
    {"Eigenschaften1", "&Eigenschaften...", "Ctrl+F", TRule::PanelRootShown,
     [](C& c) { c.Form().Frontplatte->SetupBtnClick(); }},
    {"NeueFrontplatteerzeugen1", "&Hinzufügen"_utf8, "Ctrl+O", TRule::PanelRootShown,
     [](C& c) { c.Form().Frontplatte->AddPage(); }},
    {"Lschen3", "&Löschen"_utf8, nullptr, TRule::SeveralPanelPages, [](C& c) { c.Form().Frontplatte->Lschen1Click(); }},
    {"FPAnzeigen", "&Anzeigen", "F12", TRule::Always, [](C& c) { c.Form().ShowPanelWindow(); }},
    {"Drucken2", "&Drucken...", nullptr, TRule::Always, [](C& c) { c.Form().Frontplatte->PrintBtnClick(); }},
    {"Zwischenablage1", "&Kopieren", nullptr, TRule::Always, [](C& c) { c.Form().Frontplatte->CopyBtnClick(); }},
};

const TCommand ConfigurationItems[] = {
    {"Anwendung1", "&Anwendung...", "Ctrl+I", TRule::Always, [](C& c) { ShowSettingsOverview(c.Form()); }},
    {"Hardware2", "&Hardware...", "Ctrl+H", TRule::HardwareDialog, [](C& c) { c.HardwareSettingsDialog(); }},
};

// Hinweistexte has no handler: it is made checkable in BuildMenus, Qt toggles its check mark on a
// click, and eventFilter reads that mark when a tool tip is due.
const TCommand OptionItems[] = {
    {"Raster", "&Raster", "Ctrl+G", TRule::Always, [](C& c) { c.ToggleGrid(); }},
    {"Hinweistexte", "&Hinweistexte", nullptr, TRule::Always, nullptr},
    {"Stueckliste", "&Stückliste erstellen..."_utf8, nullptr, TRule::Always, [](C& c) { SB_SListClick(c.Form()); }},
};

const TCommand WindowItems[] = {
    {"naechstes1", "&Nächstes"_utf8, "Ctrl+Tab", TRule::SeveralBoards, [](C& c) { c.NextBoard(); }},
    {"Makrofensterschliessen1", "Makro&fenster schliessen", "Ctrl+F4", TRule::MacroBoardShown,
     [](C& c) { c.Form().Makrofensterschliessen1Click(); }},
};

const TCommand HelpItems[] = {
    {"Index", "&Hilfethemen...", "Ctrl+F1", TRule::Always, [](C& c) { c.Help(); }},
    {"InternetUpdate1", "Internet &Update...", nullptr, TRule::Always, [](C& c) { ShowOnlineUpdate(c.Form()); }},
    {"InternetForum1", "Internet &Forum...", nullptr, TRule::Always, [](C& c) { c.OpenForum(); }},
    {"Info1", "I&nfo...", nullptr, TRule::Always, [](C& c) { ShowAboutBox(c.Form()); }},
};

// The order here is the order in the menu bar. The file menu is missing because the form owns it
// and BuildMenus only adds to it.
const TMenuDefinition Menus[] = {
    {"Bearbeiten1", "&Bearbeiten", EditItems},
    {"Frontplatte1", "&Frontplatte", PanelItems},
    {"Konfiguration1", "Konfiguration", ConfigurationItems},
    {"Option", "&Optionen", OptionItems},
    {"Fenster1", "Fe&nster", WindowItems},
    {"Hilfe1", "&?", HelpItems},
};

// The last number of a row is an index into Pictures, and a row with a null name becomes a
// separator. No row names a shortcut: Qt treats a key sequence shared by two enabled actions as
// ambiguous and triggers neither, so the key stays with the menu's action alone.
const TCommand ToolItems[] = {
    {"ToolButton1", "Neu", nullptr, TRule::Always, [](C& c) { c.NewProject(); }, 0},
    {"ToolButton2", "Öffnen"_utf8, nullptr, TRule::Always, [](C& c) { c.OpenProjectDialog(); }, 1},
    {"ToolButton3", "Speichern", nullptr, TRule::MainBoardShown, [](C& c) { c.Form().Speichern1Click(); }, 2},
    {"ToolButton4", "Drucken", nullptr, TRule::Always, [](C& c) { PrintBoard(c.Form()); }, 3},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"ToolButton6", "Ausschneiden", nullptr, TRule::AnySelected, [](C& c) { c.Cut(); }, 4},
    {"ToolButton7", "Kopieren", nullptr, TRule::AnySelected, [](C& c) { c.Copy(); }, 5},
    {"ToolButton8", "Einfügen"_utf8, nullptr, TRule::ClipboardFilled, [](C& c) { c.Paste(); }, 6},
    {"ToolButton12", "Duplizieren", nullptr, TRule::AnySelected, [](C& c) { c.Duplicate(); }, 7},
    {"ToolButton9", "Löschen"_utf8, nullptr, TRule::AnySelected, [](C& c) { c.Delete(); }, 8},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"ToolButton15", "Neuer Text", nullptr, TRule::Always, [](C& c) { c.NewText(); }, 9},
    {"SB_Raster", "Raster", nullptr, TRule::Always, [](C& c) { c.ToggleGrid(); }, 10},
    {"ToolButton17", "Stückliste"_utf8, nullptr, TRule::Always, [](C& c) { SB_SListClick(c.Form()); }, 11},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"tb_ZoomPlus", "Zoom (plus)", nullptr, TRule::Always, [](C& c) { c.ZoomIn(); }, 12},
    {"tb_ZoomMinus", "Zoom (minus)", nullptr, TRule::Always, [](C& c) { c.ZoomOut(); }, 13},
    {"tb_ZoomAll", "Zoom (ganzer Arbeitsbereich)", nullptr, TRule::Always, [](C& c) { c.ZoomToFit(); }, 14},
    {"tb_ZoomObjects", "Zoom (alle Objekte)", nullptr, TRule::HasObjects, [](C& c) { c.ZoomToObjects(false); }, 15},
    {"tb_ZoomMarked", "Zoom (alle markierten Objekte)", nullptr, TRule::AnySelected,
     [](C& c) { c.ZoomToObjects(true); }, 16},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"tb_Frontplatte", "Frontplatte", nullptr, TRule::Always,
     [](C& c) { c.Form().Frontplatte->SetupBtnClick(); }, 20},
    {"tb_Config", "Konfigurieren Anwendung...", nullptr, TRule::Always, [](C& c) { ShowSettingsOverview(c.Form()); }, 18},
    {"tb_ConfigHW", "Konfigurieren Hardware...", nullptr, TRule::HardwareDialog,
     [](C& c) { c.HardwareSettingsDialog(); }, 19},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"tb_Compile", "Compilieren...", nullptr, TRule::Always, [](C& c) { c.Form().CompilierenClick(); }, 17},
};

// These are actions of their own beside those of the edit menu, with their own names but the same
// rules, so both copies turn on and off together. Hilfe2 starts with an empty caption, which
// BoardPopupRequest fills in before the item is shown.
const TCommand BoardItems[] = {
    {"Eigenschaften", "Eigenschaften", nullptr, TRule::CanEditSelection, [](C& c) { c.EditProperties(); }},
    {"Hilfe2", "", nullptr, TRule::Always, [](C& c) { c.Help(); }},
    {"HerstellerDatenblattVertrieb1", "Weitere Informationen...", nullptr, TRule::DeviceSelected,
     [](C& c) { c.MakerLinks(); }},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"Ausschneiden2", "Ausschneiden", nullptr, TRule::AnySelected, [](C& c) { c.Cut(); }},
    {"Kopieren", "Kopieren", nullptr, TRule::AnySelected, [](C& c) { c.Copy(); }},
    {"Einfgen", "Einfügen"_utf8, nullptr, TRule::ClipboardFilled, [](C& c) { c.Paste(); }},
    {"Duplizieren", "Duplizieren", nullptr, TRule::AnySelected, [](C& c) { c.Duplicate(); }},
    {"Lschen2", "Löschen"_utf8, nullptr, TRule::AnySelected, [](C& c) { c.Delete(); }},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"NachVorn", "Nach vorne setzen", nullptr, TRule::AnySelected, [](C& c) { c.ToFront(); }},
    {"NachHinten", "Nach hinten setzen", nullptr, TRule::AnySelected, [](C& c) { c.ToBack(); }},
    {nullptr, nullptr, nullptr, TRule::Always, nullptr},
    {"Tauschen", "Drehen", nullptr, TRule::OneComponentSelected, [](C& c) { c.MirrorSelected(); }},
    {"Bearbeiten2", "Makro bearbeiten", nullptr, TRule::SelectedIsMacro, [](C& c) { c.EditMacro(); }},
};

// Addressed by position from ToolItems, so a new picture belongs at the end; one inserted in the
// middle shifts the icons of the buttons behind it. The order is not that of the bar:
// tb_Frontplatte asks for 20 and gets fpl.svg, the last entry, while tb_Compile asks for 17 and
// gets compile.svg.
const char* const Pictures[] = {
    ":/pictures/toolbar/neu.svg",         ":/pictures/toolbar/open.svg",      ":/pictures/toolbar/save.svg",
    ":/pictures/toolbar/print.svg",       ":/pictures/toolbar/cut.svg",       ":/pictures/toolbar/copy.svg",
    ":/pictures/toolbar/paste.svg",       ":/pictures/toolbar/dupliz.svg",    ":/pictures/toolbar/delete.svg",
    ":/pictures/toolbar/text.svg",        ":/pictures/toolbar/raster.svg",    ":/pictures/toolbar/slist.svg",
    ":/pictures/toolbar/zoomplus.svg",    ":/pictures/toolbar/zoomminus.svg", ":/pictures/toolbar/zoomall.svg",
    ":/pictures/toolbar/zoomobjects.svg", ":/pictures/toolbar/zoommarked.svg", ":/pictures/toolbar/compile.svg",
    ":/pictures/toolbar/configure.svg",   ":/pictures/toolbar/configurehw.svg", ":/pictures/toolbar/fpl.svg",
};

// Ctrl command keys: one press runs one command, however long it is held.
struct TCtrlKey {
    int Key;
    // The name of a row in the command tables. RunCommand looks it up at run time and does nothing
    // for a name it cannot find, so a renamed row must be renamed here too.
    const char* Action;
};
const TCtrlKey CtrlKeys[] = {
    {Qt::Key_Tab, "naechstes1"},   {Qt::Key_A, "Allesauswhlen1"}, {Qt::Key_C, "Kopieren1"},
    {Qt::Key_D, "Duplizieren1"},   {Qt::Key_V, "Einfgen1"},       {Qt::Key_X, "Ausschneiden1"},
    {Qt::Key_F4, "Makrofensterschliessen1"},
};

// Gives the command name for a key of CtrlKeys pressed with Ctrl, else null. Shift and Alt are not
// looked at, so Ctrl+Shift+C gives Kopieren1 as well.
const char* CtrlKeyAction(const QKeyEvent& event)
{
    if (!(event.modifiers() & Qt::ControlModifier))
        return nullptr;
    for (const TCtrlKey& key : CtrlKeys)
        if (key.Key == event.key())
            return key.Action;
    return nullptr;
}

QIcon Picture(const char* path)
{
    return QIcon(QString::fromLatin1(path));
}

} // namespace

// The switch has no default label, so a compiler that checks enumerations can point out a rule
// added without a case. MacroBoardShown has no state of its own: it is the opposite of
// MainBoardShown.
bool RuleHolds(TRule rule, const TCommandState& state)
{
    switch (rule) {
    case TRule::Always: return true;
    case TRule::MainBoardShown: return state.MainBoardShown;
    case TRule::HasObjects: return state.HasObjects;
    case TRule::AnySelected: return state.AnySelected;
    case TRule::ClipboardFilled: return state.ClipboardFilled;
    case TRule::SeveralBoards: return state.SeveralBoards;
    case TRule::MacroBoardShown: return !state.MainBoardShown;
    case TRule::CanEditSelection: return state.CanEditSelection;
    case TRule::OneComponentSelected: return state.OneComponentSelected;
    case TRule::SelectedIsMacro: return state.SelectedIsMacro;
    case TRule::DeviceSelected: return state.DeviceSelected;
    case TRule::HardwareDialog: return state.HardwareDialog;
    case TRule::PanelRootShown: return state.PanelRootShown;
    case TRule::SeveralPanelPages: return state.SeveralPanelPages;
    case TRule::Unavailable: return false;
    }
    // Reached only by a value outside the listed rules; the command then stays disabled.
    return false;
}

TPalette CreateBoardPalette(int colourBits)
{
    // Red goes into the lowest byte and blue into the third: rgb(230, 240, 248) is 0xE6 | 0xF0 <<
    // 8 | 0xF8 << 16 = 0xF8F0E6.
    constexpr auto rgb = [](Cardinal r, Cardinal g, Cardinal b) { return static_cast<TColor>(r | g << 8 | b << 16); };
    // Screens of up to 7 bits get white for all four entries; from 8 bits on the tinted colours
    // apply.
    if (colourBits <= 7)
        return TPalette{{clWhite, clWhite, clWhite, clWhite}};
    return TPalette{{rgb(230, 240, 248), rgb(255, 255, 246), rgb(230, 230, 230), rgb(220, 220, 250)}};
}

// The spans view the static tables above, so they stay valid for the whole run and copy nothing.
std::span<const TMenuDefinition> MainMenus() { return Menus; }
std::span<const TCommand> FileMenuItems() { return FileItems; }
std::span<const TCommand> ToolBarButtons() { return ToolItems; }
std::span<const TCommand> BoardMenuItems() { return BoardItems; }
std::span<const char* const> ToolbarPictures() { return Pictures; }

// The form must have made its menu bar contents, tool bar, button column, board area and tabs and
// read its settings before this runs, as the build steps use them at once. The form is the QObject
// parent and so owns this object. Without a primary screen the palette is chosen as for 24 bits.
TMainMenu::TMainMenu(TForm1& form)
    : QObject(&form), Commands(form),
      BoardPalette(CreateBoardPalette(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->depth() : 24)),
      form_(form)
{
    setObjectName("MainMenu");
    // BuildMenus and BuildToolBar must come before the first UpdateCommandStates, which uses
    // raster_ and the form's SB_Raster as soon as there is a main board.
    BuildMenus();
    BuildToolBar();
    BuildButtonColumn();
    BuildBoardMenu();
    // A board answers to the window once its view is shown (a tab change).
    connect(form_.Panel4, &QStackedWidget::currentChanged, this, [this](int index) {
        // When the last view goes, the stack reports -1; widget(-1) is null, the cast gives null,
        // and only the update is scheduled. A view shown again has the same handlers assigned once
        // more, which replaces them instead of adding a second set.
        if (auto* view = dynamic_cast<TPlatineView*>(form_.Panel4->widget(index)); view && view->Board())
            InstallBoardHandlers(*view->Board());
        ScheduleUpdate();
    });
    connect(form_.TabSet, &QTabBar::currentChanged, this, [this](int index) {
        // An empty tab bar reports -1, which would turn into a huge index in the cast to size_t.
        // The inner lambda has to convert to a function pointer and so cannot capture index; it
        // asks the tab bar for the current tab instead.
        if (index >= 0)
            Run([](C& c) { c.SelectBoard(static_cast<std::size_t>(c.Form().TabSet->currentIndex())); });
    });
    // Installed on the application, the filter sees the events of other windows and dialogs too;
    // eventFilter sorts them out by window. Qt drops the filter when this object is destroyed.
    qApp->installEventFilter(this);
    UpdateCommandStates();
}

TMainMenu::~TMainMenu() = default;

// Null for an unknown name. RunCommand tests for that, but BuildMenus, BuildToolBar and
// BoardPopupRequest use the result directly, so the names they ask for must stay in the tables.
QAction* TMainMenu::Command(std::string_view name) const
{
    const auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : found->second;
}

// Makes the action and enters it in three places: the form's named controls, the list of ruled
// actions that UpdateCommandStates walks, and the map behind Command. Names must be unique across
// all tables, since a second action of the same name would take the first one's place in the map.
QAction* TMainMenu::MakeAction(const TCommand& command, QObject* owner)
{
    auto* action = new QAction(QString::fromUtf8(command.Caption), owner);
    form_.NamedControls.Add(*action, command.Name);
    if (command.Shortcut) {
        action->setShortcut(QKeySequence(QString::fromLatin1(command.Shortcut)));
        // A held shortcut triggers its command once instead of at the keyboard's repeat rate.
        action->setAutoRepeat(false);
    }
    if (command.Image >= 0)
        action->setIcon(Picture(Pictures[command.Image]));
    // The handler pointer is copied into the lambda because the row may be a temporary, as the
    // quit command's is; a reference to it would dangle by the time of the first click.
    if (command.Run)
        connect(action, &QAction::triggered, this, [this, run = command.Run] { Run(run); });
    ruled_.push_back({action, command.Rule});
    commands_[command.Name] = action;
    return action;
}

// The common way from a control to a command: what the handler throws as std::exception ends in an
// error box here and does not travel into Qt's event loop, which cannot carry it. The states are
// refreshed after a failure too, since the handler may have changed something before it threw.
void TMainMenu::Run(void (*handler)(TMainCommands&))
{
    try {
        handler(Commands);
    } catch (const std::exception& error) {
        MessageBox(QStringToAnsi(QString::fromUtf8(error.what())), "Zentrika", MB_OK | MB_ICONERROR);
    }
    UpdateCommandStates();
}

void TMainMenu::BuildMenus()
{
    QMenu* file = form_.Datei1;
    QAction* history = form_.HistoryItem(0);
    // Each insertion goes directly before the same recent-files entry, which keeps the table's
    // order: the first row ends up on top, the last one next to the separator added below.
    for (const TCommand& command : FileItems)
        file->insertAction(history, MakeAction(command, &form_));
    file->insertSeparator(history);
    // The line below the recent files follows the first of them.
    QAction* belowHistory = file->addSeparator();
    connect(file, &QMenu::aboutToShow, this,
            [this, belowHistory] { belowHistory->setVisible(form_.HistoryItem(0)->isVisible()); });
    QAction* quit = MakeAction({"Beenden1", "&Beenden", nullptr, TRule::Always, [](C& c) { c.Quit(); }}, &form_);
    file->addAction(quit);
    // The rules are evaluated again just before the menu opens, so that it shows the state of that
    // moment and not of the last report from a board.
    connect(file, &QMenu::aboutToShow, this, &TMainMenu::UpdateCommandStates);

    for (const TMenuDefinition& definition : Menus) {
        QMenu* menu = form_.menuBar()->addMenu(QString::fromUtf8(definition.Caption));
        form_.NamedControls.Add(*menu, definition.Name);
        for (const TCommand& command : definition.Items)
            menu->addAction(MakeAction(command, &form_));
        connect(menu, &QMenu::aboutToShow, this, &TMainMenu::UpdateCommandStates);
    }
    raster_ = Command("Raster");
    // Qt flips the check mark on a click, then Run's UpdateCommandStates sets it from the main
    // board's GridVisible. The mark therefore ends up showing the board's state, whatever the
    // handler did.
    raster_->setCheckable(true);
    hints_ = Command("Hinweistexte");
    hints_->setCheckable(true);
    hints_->setChecked(form_.Settings.Hint);
}

// The check mark of the menu item holds the choice; BuildMenus gives it its first value from the
// form's settings.
bool TMainMenu::ShowHint() const
{
    return hints_->isChecked();
}

void TMainMenu::SetShowHint(bool show)
{
    hints_->setChecked(show);
}

void TMainMenu::BuildToolBar()
{
    QToolBar* bar = form_.ToolBar1;
    bar->setIconSize(QSize(20, 20));
    for (const TCommand& command : ToolItems) {
        if (!command.Name) {
            bar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(command, &form_);
        action->setToolTip(QString::fromUtf8(command.Caption));
        bar->addAction(action);
    }
    // Handed to the form as well, because UpdateCommandStates keeps this button and the menu's
    // grid item checked alike.
    form_.SB_Raster = Command("SB_Raster");
    form_.SB_Raster->setCheckable(true);
}

void TMainMenu::BuildButtonColumn()
{
    QWidget* column = form_.Panel7;
    // The buttons are inserted by position, which takes a QBoxLayout; with no column or another
    // kind of layout nothing is built.
    auto* layout = column ? qobject_cast<QBoxLayout*>(column->layout()) : nullptr;
    if (!layout)
        return;
    auto makeButton = [this, column](const char* name, const char* picture, const char* hint, Integer group) {
        return MakeColumnButton(*column, form_.NamedControls, name, picture, QString::fromUtf8(hint), group);
    };
    standardBtn_ = makeButton("StandardBtn", ":/pictures/buttons/standard.svg", "Standard", ModeGroup);
    lineBtn_ = makeButton("LineBtn", ":/pictures/buttons/line.svg", "Verbindungen", ModeGroup);
    zoomBtn_ = makeButton("ZoomBtn", ":/pictures/buttons/zoom.svg", "Zoom", ModeGroup);
    const struct {
        TUCLSpeedButton* Button;
        TBoardMode Mode;
    } modeButtons[] = {
        {standardBtn_, TBoardMode::Select}, {lineBtn_, TBoardMode::Wire}, {zoomBtn_, TBoardMode::Zoom}};
    int at = 0;
    for (const auto& entry : modeButtons) {
        layout->insertWidget(at++, entry.Button);
        // The mode is captured by value because modeButtons ends with this method while the button
        // lives on. BoardModeChange runs after SetMode so that the pressed button follows the mode
        // the board has then, not merely the click.
        entry.Button->OnClick = [this, mode = entry.Mode](TPersistent*) {
            Commands.SetMode(mode);
            BoardModeChange();
        };
    }
    standardBtn_->SetPressed(true);

    // The display buttons follow the simulation's own.
    int after = form_.SB_Status ? layout->indexOf(form_.SB_Status) + 1 : at;
    TUCLSpeedButton* front = makeButton("SB_Front", ":/pictures/buttons/front.svg", "Frontplatte anzeigen (F12)", 0);
    // Every click shows the panel window: the button latches in no group.
    front->SetAllowAllUp(true);
    front->OnClick = [this](TPersistent*) { form_.ShowPanelWindow(); };
    // The position moves on after each insertion: with SB_Status at index 7 the panel button goes
    // to 8 and the hint button to 9. Without SB_Status they follow the three mode buttons, at 3
    // and 4.
    layout->insertWidget(after++, front);
    TUCLSpeedButton* hint =
        makeButton("HintBtn", ":/pictures/buttons/hint.svg", "Bauteilhinweise anzeigen", ComponentHintGroup);
    form_.HintBtn = hint;
    hint->SetAllowAllUp(true);
    // The global ShowComponentHints gives the button its starting position, and each click writes
    // the button's new position back to it.
    hint->SetPressed(ShowComponentHints);
    hint->OnClick = [hint](TPersistent*) { ShowComponentHints = hint->Pressed(); };
    layout->insertWidget(after, hint);

    closeBibo_ = new TUCLSpeedButton(column);
    form_.NamedControls.Add(*closeBibo_, "CloseBibo");
    FlatToolButton(*closeBibo_);
    closeBibo_->SetCaption(QStringLiteral("<<<"));
    closeBibo_->setToolTip(QStringLiteral("Bibliothek ein-/ausblenden"));
    closeBibo_->setFixedSize(ColumnButtonSize, 22);
    closeBibo_->OnClick = [this](TPersistent*) { ToggleLibrary(); };
    layout->addWidget(closeBibo_);
}

void TMainMenu::BuildBoardMenu()
{
    BauteilMenu = new QMenu(&form_);
    form_.NamedControls.Add(*BauteilMenu, "BauteilMenu");
    for (const TCommand& command : BoardItems) {
        if (command.Name)
            BauteilMenu->addAction(MakeAction(command, &form_));
        else
            BauteilMenu->addSeparator();
    }
}

// Runs each time the board's view is shown. The board and its objects keep the address of
// BoardPalette, a member of this object, and the callbacks capture this, so the menu object must
// be there as long as they are used. A mode change is shown at once, while OnAktTools only
// schedules an update.
void TMainMenu::InstallBoardHandlers(TPlatine& board)
{
    // Objects read before the board was first shown take the palette too.
    board.BoardPalette = &BoardPalette;
    for (TBauteil* object : board.Objects)
        object->Palette = &BoardPalette;
    board.OnPopupRequest = [this] { BoardPopupRequest(); };
    board.OnModeChange = [this] { BoardModeChange(); };
    board.OnAktTools = [this] { ScheduleUpdate(); };
}

// Gathers reports: three calls during one edit queue a single update, since the second and third
// find updatePending_ set.
void TMainMenu::ScheduleUpdate()
{
    // Boards report from inside their edits; the states follow once the edit is done.
    if (updatePending_)
        return;
    updatePending_ = true;
    // With this as the context object Qt discards the queued call if the menu object is gone by
    // then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a report arriving during it queues another one
            // and is not lost.
            updatePending_ = false;
            UpdateCommandStates();
        },
        Qt::QueuedConnection);
}

// Collects what the rules ask about in one pass, so that all actions are judged by the same
// moment. What does not depend on a board is filled in first; without a panel or a current board
// the fields concerned keep the initial values of TCommandState.
TCommandState TMainMenu::CurrentState() const
{
    TCommandState state;
    state.HardwareDialog = static_cast<bool>(Commands.HardwareDialog);
    state.SeveralBoards = form_.OpenBoards.size() > 1;
    if (const IFrontplatte* panel = form_.Frontplatte.get()) {
        state.PanelRootShown = panel->ShownDesign() == panel->RootDesign();
        state.SeveralPanelPages = panel->PageCount() > 1;
    }
    const TPlatine* board = form_.CurrentBoard;
    if (!board)
        return state;
    state.MainBoardShown = board == form_.MainBoard;
    state.HasObjects = !board->Objects.empty();
    state.AnySelected = board->Objects.AnySelected();
    state.ClipboardFilled = board->ClipboardFilled();
    state.CanEditSelection = board->Objects.CanEditSelection();
    state.OneComponentSelected = board->Objects.OneComponentSelected();
    state.SelectedIsMacro = board->Objects.SelectedIsMacro();
    state.DeviceSelected = Commands.SelectedDevice() != nullptr;
    return state;
}

void TMainMenu::UpdateCommandStates()
{
    const TCommandState state = CurrentState();
    // The lock comes before the rule, so during a run even the commands with TRule::Always are
    // off, in the menus and on the tool bar alike.
    for (const TRuled& ruled : ruled_)
        ruled.Action->setEnabled(!form_.editorLocked_ && RuleHolds(ruled.Rule, state));
    if (form_.MainBoard) {
        // Both marks show the main board's grid, also while a macro board is in front. setChecked
        // does not emit triggered, the signal the handlers hang on, so this does not toggle the
        // grid again.
        raster_->setChecked(form_.MainBoard->GridVisible);
        form_.SB_Raster->setChecked(form_.MainBoard->GridVisible);
    }
}

// Brings the button column in line with the current board's mode; it serves the board's own
// reports as well as the clicks on the mode buttons. A mode without a button leaves the column as
// it is.
void TMainMenu::BoardModeChange()
{
    if (!form_.CurrentBoard)
        return;
    switch (form_.CurrentBoard->Mode) {
    case TBoardMode::Zoom: zoomBtn_->SetPressed(true); break;
    case TBoardMode::Select: standardBtn_->SetPressed(true); break;
    case TBoardMode::Wire: lineBtn_->SetPressed(true); break;
    default: break;
    }
}

void TMainMenu::BoardPopupRequest()
{
    // The states are refreshed directly, not through ScheduleUpdate, because the menu opens at the
    // end of this method and has to match the selection by then.
    UpdateCommandStates();
    // The help item names the one selected component, on one line.
    const TIOBauteil* component = Commands.SelectedComponent();
    QAction* help = Command("Hilfe2");
    help->setVisible(component != nullptr);
    // The maker's links are there only for a selected hardware component.
    Command("HerstellerDatenblattVertrieb1")->setVisible(Commands.SelectedDevice() != nullptr);
    if (component) {
        // Works on a copy of the type name in which each carriage return becomes a blank: "A\rB"
        // is shown as "A B".
        AnsiString name = component->GetTypeName();
        for (char& c : name)
            if (c == '\r')
                c = ' ';
        static const char* const Prefixes[] = {"Hilfe zu ´"_utf8, "Help for ´"_utf8, "Aide pour ´"_utf8};
        // LanguageChoice() indexes the three prefixes, so it must be 0, 1 or 2 (German, English,
        // French); a further language needs its prefix here.
        const char* prefix = Prefixes[LanguageChoice()];
        help->setText(QString::fromUtf8(prefix) + AnsiToQString(name) + QStringLiteral("´"));
    }
    BauteilMenu->popup(QCursor::pos());
}

// Shows or hides the whole library panel, or only its scroll area when there is no panel. The
// caption is taken from the visibility after the change: "<<<" while the library shows, ">>>"
// while it is hidden.
void TMainMenu::ToggleLibrary()
{
    QWidget* library = form_.P_Bibo;
    if (!library)
        library = form_.SB_Bibliothek;
    if (!library)
        return;
    library->setVisible(!library->isVisible());
    closeBibo_->SetCaption(library->isVisible() ? QStringLiteral("<<<") : QStringLiteral(">>>"));
}

// True means the wheel event is used up and the control under the pointer does not get it. Events
// outside the library panel, and those without a vertical turn, are passed on.
bool TMainMenu::LibraryWheel(QWidget* target, QWheelEvent& event)
{
    QWidget* library = form_.P_Bibo;
    QScrollArea* box = form_.SB_Bibliothek;
    const int turn = event.angleDelta().y();
    if (!target || !library || !box || turn == 0 || (target != library && !library->isAncestorOf(target)))
        return false;
    if (event.buttons() & Qt::MiddleButton) {
        // Away from the user: the previous category.
        if (TUCLSpeedButton* step = turn > 0 ? form_.sb_BiboMinus : form_.sb_BiboPlus)
            step->Click();
        return true;
    }
    QScrollBar* bar = box->verticalScrollBar();
    // One event scrolls a tenth of the range, however far the wheel was turned: with a range of 0
    // to 455 that is 45. The scroll bar itself keeps the value within its ends.
    const int tenth = (bar->maximum() - bar->minimum()) / 10;
    bar->setValue(bar->value() + (turn > 0 ? -tenth : tenth));
    return true;
}

void TMainMenu::RunCommand(std::string_view name)
{
    // A key may arrive while a scheduled update is still waiting, for example a paste right after
    // a copy; without this the enabled state tested below could be the one from before the edit.
    UpdateCommandStates();
    if (QAction* action = Command(name); action && action->isEnabled())
        action->trigger();
}

// True when the key was used up. Holding Ctrl+V runs one paste: the first press sets the latch and
// its repeats are swallowed; the release, seen by eventFilter, clears the latch for the next
// press.
bool TMainMenu::CommandKey(QKeyEvent& event)
{
    // A new press of another key ends the latch too: the latched keys were
    // let go where no window of the program saw it (another program had the
    // keys, or a window that went away), and no key state stays behind.
    if (CtrlLatch && !event.isAutoRepeat() && event.key() != CtrlLatchKey)
        CtrlLatch = false;
    if (const char* name = CtrlKeyAction(event)) {
        if (!event.isAutoRepeat() && !CtrlLatch) {
            CtrlLatch = true;
            CtrlLatchKey = event.key();
            RunCommand(name);
        }
        // Swallowed even when nothing ran, so that neither repeats nor a disabled command let the
        // key through to the focused control.
        return true;
    }
    if (event.modifiers() & Qt::ControlModifier) {
        // Another key with Ctrl ends the latch and goes on to Qt, as Ctrl+S does to its menu
        // action. A repeat of the Ctrl key itself leaves the latch alone.
        if (event.key() != Qt::Key_Control)
            CtrlLatch = false;
        return false;
    }
    if (CtrlLatch)
        return false;
    switch (event.key()) {
    // Goes to Run directly and not by way of an action, so neither a rule nor the editor lock
    // holds the help back.
    case Qt::Key_F1: Run([](C& c) { c.Help(); }); return true;
    // The panel's menu item is off while a run locks the editor: its key is the window's own then.
    case Qt::Key_F12: form_.ShowPanelWindow(); return true;
    default: return false;
    }
}

// True keeps the event from its receiver. Tool tips and the wheel are settled first, since they do
// not depend on which window has the keys; after that only key events for the main window remain,
// and a command key passes through here twice, as ShortcutOverride and then as KeyPress.
bool TMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ToolTip && hints_ && !hints_->isChecked()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only the tool tips of the main window and the materials window are held back. Before the
        // materials window is made its pointer is null, which matches no widget's window.
        return widget && (widget->window() == &form_ || widget->window() == form_.materialsWindow_.data());
    }
    if (type == QEvent::Wheel)
        return LibraryWheel(qobject_cast<QWidget*>(watched), static_cast<QWheelEvent&>(*event));
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // A key released in another window (a long command's progress window,
    // which took the keys while Ctrl was held) ends the latch too: no key
    // state stays behind for the main window's next key.
    if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        CtrlLatch = false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt hands a key to the window object before the focused widget; the failed cast lets that
    // first delivery pass, so the key is handled once, at the widget.
    if (!widget || widget->window() != &form_ || form_.KeysElsewhere())
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    // A text control keeps its own editing keys.
    if (TakesText(*widget) && IsTextEditingKey(key))
        return false;
    // X11 repeats a held key as release and press pairs marked as repeats.
    if (type == QEvent::KeyRelease)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The command keys are the window's, before any shortcut or control.
        if (CtrlKeyAction(key)) {
            // An accepted ShortcutOverride makes Qt send the key as a plain KeyPress instead of
            // triggering the shortcut of the same menu action. That press reaches CommandKey
            // below, where the latch applies.
            key.accept();
            return true;
        }
        return false;
    }
    return CommandKey(key);
}
