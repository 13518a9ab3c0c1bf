#include <gtest/gtest.h>

#include <optional>

#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_Gatter.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/GrundBT.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "engine/ShellHooks.h"
#include "panel/framework/Design.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/TerminationRequest.h"
#include "platform/Utf8Literal.h"
#include "dialogs/ModalForm.h"
#include "shell/Compiler.h"
#include "shell/EventHook.h"
#include "shell/MainForm.h"
#include "shell/MainMenu.h"
#include "shell/MaterialsList.h"
#include "shell/ProgressWindow.h"
#include "shell/ReadingFolder.h"
#include "shell/Settings.h"
#include "shell/ShellFixture.h"
#include "support/ProgramProcess.h"
#include "support/TestBoard.h"
#include "support/TestNames.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <sys/stat.h>

TEST(MainForm, IsTitledWithTheProgramName)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zentrika 4.0"));
}

namespace {

TEST(MainForm, RunsOnlyUnderAnotherNameThanTheDevelopmentProgram)
{
    const struct {
        const char* Executable;
        bool RunOnly;
    } cases[] = {
        {"/opt/zentrika/zentrika40", false},
        {"zentrika40", false},
        {"/opt/zentrika/Zentrika40", false},
        {"/opt/zentrika/ZENTRIKA40", false},
        {"/home/u/Pumpe/Pumpe", true},
        {"/opt/zentrika/zentrika40-alt", true},
        {"/opt/zentrika40/anlage", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Executable);
        EXPECT_EQ(IsRunOnlyExecutable(c.Executable), c.RunOnly);
    }
}

TEST(MainForm, JoinsTheCommandLineAndTakesOutTheRunSwitch)
{
    const struct {
        QStringList Parameters;
        const char* Project;
        bool Run;
    } cases[] = {
        {{}, "", false},
        {{"/x/a.prj"}, "/x/a.prj", false},
        {{"/x/my", "project.prj"}, "/x/my project.prj", false},
        {{"/x/my", "project.prj", "/run"}, "/x/my project.prj", true},
        {{"/x/a.prj", "/RuN"}, "/x/a.prj", true},
        {{"/x/a.prj", "", "/RUN"}, "/x/a.prj", false},   // joining stops at the first empty parameter
        {{"/RUN"}, "/RUN", false},                        // the switch needs the blank before it
        // The switch only as a parameter of its own: a name holding it stays whole.
        {{"/x/Kessel /running/Kessel.prj"}, "/x/Kessel /running/Kessel.prj", false},
        {{"/x/a.prj /RUN"}, "/x/a.prj /RUN", false},
        {{"/x/a.prj", "/RUNNING"}, "/x/a.prj /RUNNING", false},
        {{"/x/my", "/run/a.prj"}, "/x/my /run/a.prj", false},
        {{"/x/k\u00e4lte.prj"}, "/x/k\xE4lte.prj", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Parameters.join('|').toStdString());
        bool run = !c.Run;
        EXPECT_EQ(ProjectFromCommandLine(c.Parameters, run), c.Project);
        EXPECT_EQ(run, c.Run);
    }
}

// A main window on a program folder of its own.
class MainFormTest : public TShellFixture {
protected:
    // A project file holding one component, written by a window of its own.
    void WriteProject(const AnsiString& fileName, bool compiled = false)
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        writer.MainBoard->InsertObject(CreateBauteil<TGrundBT>());
        SaveCompiled = compiled;
        writer.SaveProject(fileName);
        SaveCompiled = false;
    }
    static void AddComponent(TForm1& form) { form.MainBoard->InsertObject(CreateBauteil<TGrundBT>()); }
    // The program copied into the test's folder, started there as a process.
    bool StartCopiedProgram(QProcess& program, const QStringList& arguments)
    {
        PrepareProgramProcess(program);
        program.setWorkingDirectory(Path(""));
        program.start(Path("zentrika40"), arguments);
        return program.waitForStarted(30000);
    }
    // A run has begun once its backup is there.
    bool RunHasBegun()
    {
        return QTest::qWaitFor([this] { return QFile::exists(Path("Backup.prj")); }, 60000);
    }
};

TEST_F(MainFormTest, StartsWithTheStoredSettings)
{
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    WriteFile("Settings/EXPKIT.INI",
              "[History]\r\nD1=/x/Letzte.prj\r\n[DIRECTORIES]\r\nPROJECTS=/x/projekte/\r\n"
              "[OPTIONS]\r\nCOMPONENTHINT=0\r\nRASTER=1\r\nTextOnly=1\r\n[HAUPTFENSTER]\r\nMAX=0\r\nX=40\r\nY=30\r\nW=640\r\nH=480\r\n");
    TForm1& form = Create();
    EXPECT_FALSE(RunOnlyMode);
    EXPECT_FALSE(SimSpeedFast);
    EXPECT_EQ(Control<QComboBox>(form, "cbSpeed")->currentIndex(), 1);
    EXPECT_TRUE(Control<TUCLSpeedButton>(form, "SB_Stop")->Pressed());
    EXPECT_FALSE(Control<TUCLSpeedButton>(form, "SB_Start")->Pressed());
    EXPECT_EQ(Control<QLabel>(form, "Status")->text(), QStringLiteral("---"));
    EXPECT_EQ(Control<QAction>(form, "History1")->text(), QStringLiteral("&1 /x/Letzte.prj"));
    EXPECT_EQ(ProjectFolder, Program());
    EXPECT_EQ(form.LibraryFolder, Program() + "EXP_BIBO/");
    ASSERT_NE(form.MainBoard, nullptr);
    EXPECT_EQ(form.CurrentBoard, form.MainBoard);
    EXPECT_EQ(form.OpenBoards, std::vector<TPlatine*>{form.MainBoard});
    EXPECT_EQ(form.MainBoard->ClipboardStream, form.ClipboardStream.get());
    EXPECT_EQ(dynamic_cast<QWidget*>(form.MainBoard->View), Control<QStackedWidget>(form, "Panel4")->currentWidget());

    form.show();
    EXPECT_EQ(ProjectFolder, "/x/projekte/");
    EXPECT_EQ(form.MacroFolder, Program());
    EXPECT_FALSE(ShowComponentHints);
    EXPECT_FALSE(form.findChild<TUCLSpeedButton*>("HintBtn")->Pressed());
    EXPECT_TRUE(form.MainBoard->GridVisible);
    EXPECT_TRUE(form.findChild<QAction*>("SB_Raster")->isChecked());
    EXPECT_TRUE(Control<TUCLSpeedButton>(form, "cb_NurText")->Pressed());
    EXPECT_TRUE(form.Bibo->TextOnly);
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(form.width(), 640);
    EXPECT_EQ(form.height(), 480);
}

TEST_F(MainFormTest, SpeaksTheLanguageOfTheLanguageFile)
{
    const struct {
        const char* File;
        const char* StopHint;
        const char* FileMenu;
        const char* Fast;
    } cases[] = {
        {nullptr, "Stop (ESC)", "&Datei", "Fast"},
        {"[Sprache]\r\nSprache=1\r\n", "Stop (ESC)", "&File", "Fast"},
        {"[Sprache]\r\nSprache=2\r\n", "Fin (ESC)", "&Fichier", "Rapide"},
        {"[Sprache]\r\nSprache=3\r\n", "Stop (ESC)", "&Datei", "Fast"},   // unknown: the designed texts stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "no file");
        QFile::remove(Path("SPRACHE.INI"));
        if (c.File)
            WriteFile("SPRACHE.INI", c.File);
        TForm1& form = Create();
        EXPECT_EQ(Control<TUCLSpeedButton>(form, "SB_Stop")->toolTip(), QString::fromUtf8(c.StopHint));
        EXPECT_EQ(Control<QMenu>(form, "Datei1")->title(), QString::fromUtf8(c.FileMenu));
        EXPECT_EQ(Control<QComboBox>(form, "cbSpeed")->itemText(0), QString::fromUtf8(c.Fast));
    }
    EXPECT_EQ(LanguageIndex, 3);
    EXPECT_EQ(Translate("Knopf"), "???");
}

TEST_F(MainFormTest, OpensTheProjectNamedOnTheCommandLine)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("meine projekte"));
    const AnsiString project = Program() + "meine projekte/Pumpe.prj";
    WriteProject(project);
    ASSERT_TRUE(QFile::exists(Path("meine projekte/Pumpe.prj")));

    const struct {
        QStringList Parameters;
        bool Run;
    } cases[] = {
        {{Path("meine"), "projekte/Pumpe.prj"}, false},
        {{Path("meine"), "projekte/Pumpe.prj", "/run"}, true},
    };
    for (const auto& c : cases) {
        TForm1& form = Create(c.Parameters);
        auto* boardArea = Control<QStackedWidget>(form, "Panel4");
        form.show();
        EXPECT_EQ(form.ProjectFileName, project);
        EXPECT_EQ(form.MainBoard->Objects.size(), 1u);
        EXPECT_EQ(dynamic_cast<QWidget*>(form.MainBoard->View), boardArea->currentWidget());
        EXPECT_EQ(boardArea->currentWidget(), boardArea->currentWidget());
        EXPECT_EQ(boardArea->count(), 1);   // the view of the replaced board went with it
        EXPECT_EQ(form.windowTitle(), AnsiToQString("Zentrika 4.0 - [" + project + "]"));
        EXPECT_EQ(ProjectFolder, Program() + "meine projekte");
        EXPECT_EQ(form.RunAfterLoad, c.Run);
        form_.reset();
    }
}

// A stranger's folder holds a project whose folder name has " /run" in it
// and, beside it, the project that name would become with the switch taken
// out: the command line opens the file it names and starts nothing.
TEST_F(MainFormTest, ACommandLineNameHoldingTheRunSwitchOpensThatFileAndStartsNothing)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Kessel /running"));
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Kesselning"));
    const AnsiString named = Program() + "Kessel /running/Kessel.prj";
    WriteProject(named);
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        writer.SaveProject(Program() + "Kesselning/Kessel.prj");   // an empty board
    }
    TForm1& form = Create({Path("Kessel /running/Kessel.prj")});
    form.show();
    EXPECT_EQ(form.ProjectFileName, named);
    EXPECT_EQ(form.MainBoard->Objects.size(), 1u);
    EXPECT_FALSE(form.RunAfterLoad);
    EXPECT_FALSE(SimulationRunning);
}

// A project named on the command line shows as File > Open shows it in the
// window's final size, also when the window takes that size only once it is
// on the screen (as a window manager maximises it); once the user has acted,
// a new size leaves the board as it is.
TEST_F(MainFormTest, TheCommandLineProjectFillsTheWindowsFinalSize)
{
    // Two components far apart: the board is zoomed out to show both.
    const AnsiString project = Program() + "Pumpe.prj";
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        for (const Integer at : {200, 3000}) {
            auto* component = CreateBauteil<TGrundBT>();
            component->X = at;
            component->Y = at;
            component->LayoutPins();
            writer.MainBoard->InsertObject(component);
        }
        writer.SaveProject(project);
    }
    const QSize final(760, 720);
    const auto shown = [&](TForm1& form, QSize size) {
        form.setWindowState(Qt::WindowNoState);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.resize(size);
        QApplication::processEvents();
    };
    double opened = 0;
    {
        TForm1& form = Create();
        shown(form, final);
        ASSERT_TRUE(form.OpenProject(project));
        QApplication::processEvents();
        opened = form.MainBoard->Zoom;
        form_.reset();
    }
    TForm1& form = Create({AnsiToQString(project)});
    shown(form, QSize(600, 400));
    form.resize(final);
    QApplication::processEvents();
    // Fitted again from another zoom, the board's scale rounds otherwise by
    // less than a percent.
    EXPECT_NEAR(form.MainBoard->Zoom, opened, opened * 0.01);

    auto* view = dynamic_cast<TPlatineView*>(form.MainBoard->View);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    const double kept = form.MainBoard->Zoom;
    form.resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(form.MainBoard->Zoom, kept);
}

// The title picture stands while the editor starts; a packaged program
// shows none.
TEST_F(MainFormTest, OnlyTheEditorShowsItsTitlePictureWhileItStarts)
{
    for (const auto& [executable, shown] : {std::pair{"zentrika40", true}, std::pair{"Pumpe", false}}) {
        SCOPED_TRACE(executable);
        TForm1& form = Create({}, executable);
        EXPECT_EQ(form.findChild<QWidget*>("StartupPicture") != nullptr, shown);
    }
}

TEST_F(MainFormTest, RunOnlyCopyWithoutItsPackageEndsWithoutAWindow)
{
    TForm1& form = Create({}, "Pumpe");
    EXPECT_TRUE(RunOnlyMode);
    form.show();
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.MainBoard, nullptr);
}

TEST_F(MainFormTest, RunOnlyCopyOpensItsPackageWithoutShowingItsMainWindow)
{
    WriteProject(Program() + "comp.mod", true);
    WriteFile("Settings/EXPKIT.INI", "[History]\r\nD1=/x/a.prj\r\n");
    TForm1& form = Create({"/x/anderes.prj", "/run"}, "Pumpe");
    form.show();
    ASSERT_FALSE(form.Closed());
    EXPECT_EQ(form.MainBoard->Objects.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.RunAfterLoad);   // the command line is not read
    EXPECT_FALSE(SaveCompiled);
    // The package is no project of the recent-file list, and the list stays as stored.
    EXPECT_EQ(form.History.Entry(0), "/x/a.prj");
}

TEST_F(MainFormTest, ClosingAsksToSaveAProjectThatHoldsObjects)
{
    struct TCase {
        Integer Answer;
        bool Closes;
        bool Saved;
    };
    const TCase cases[] = {
        {IDCANCEL, false, false},
        {IDNO, true, false},
        {IDYES, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        const AnsiString project = Program() + "Anlage.prj";
        QFile::remove(Path("Anlage.prj"));
        TForm1& form = Create();
        form.show();
        AddComponent(form);
        form.SetProjectName(project);
        TModalHook hook({TModalAnswer::Button(c.Answer)});
        EXPECT_EQ(form.close(), c.Closes);
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, "M\xF6" "chten Sie die aktuelle Schaltung speichern?");
        EXPECT_EQ(hook.Requests()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(form.Closed(), c.Closes);
        EXPECT_EQ(QFile::exists(Path("Anlage.prj")), c.Saved);
        if (!c.Closes) {
            EXPECT_EQ(form.MainBoard->Objects.size(), 1u);   // nothing was thrown away
        }
        form_.reset();
    }
}

TEST_F(MainFormTest, SavePromptSpeaksTheLanguageAndGermanForAnUnknownOne)
{
    const struct {
        Integer Language;
        const char* Text;
    } cases[] = {
        {1, "Save changes?"},
        {2, "Sauvegarder modifications ?"},
        {7, "M\xF6" "chten Sie die aktuelle Schaltung speichern?"},
    };
    for (const auto& c : cases) {
        WriteFile("SPRACHE.INI", QByteArray("[Sprache]\r\nSprache=") + QByteArray::number(c.Language));
        TForm1& form = Create();
        AddComponent(form);
        TModalHook hook({TModalAnswer::Button(IDCANCEL)});
        EXPECT_FALSE(form.AskSaveChanges());
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, c.Text);
        EXPECT_EQ(hook.Requests()[0].Caption, "Zentrika");
    }
}

TEST_F(MainFormTest, EmptyProjectClosesWithoutAQuestionAndKeepsTheSettings)
{
    TForm1& form = Create();
    form.show();
    form.MacroFolder = "/m/";
    ProjectFolder = "/p/";
    form.MainBoard->GridVisible = true;
    auto* hints = form.findChild<TUCLSpeedButton*>("HintBtn");
    ASSERT_TRUE(hints->Pressed());
    QTest::mouseClick(hints, Qt::LeftButton);
    TModalHook hook(std::vector<TModalAnswer>{});
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(hook.Requests().empty());
    EXPECT_EQ(form.MainBoard, nullptr);
    TIniFile settings(SettingsFileName());
    EXPECT_EQ(settings.ReadString("DIRECTORIES", "MACROS", ""), "/m/");
    EXPECT_EQ(settings.ReadString("DIRECTORIES", "PROJECTS", ""), "/p/");
    EXPECT_TRUE(settings.ValueExists("HAUPTFENSTER", "MAX"));
    EXPECT_TRUE(settings.ValueExists("OPTIONS", "FPGrid"));
    EXPECT_TRUE(settings.ReadBool("OPTIONS", "RASTER", false));
    EXPECT_FALSE(settings.ReadBool("OPTIONS", "COMPONENTHINT", true));
}

// The tool tips of the main window and of the bill of materials follow the
// "&Hinweistexte" item, which starts as the settings file says and is stored
// at the close, so a switch survives the restart.
TEST_F(MainFormTest, ToolTipSettingIsAppliedToBothWindowsAndSurvivesARestart)
{
    // Whether a tool-tip request reaches the control (which would show its
    // tip); the request is stopped there.
    const auto tipShown = [](QWidget* widget) {
        bool reached = false;
        TEventHook control([&](QObject*, QEvent* event) {
            reached = reached || event->type() == QEvent::ToolTip;
            return event->type() == QEvent::ToolTip;
        });
        widget->installEventFilter(&control);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &help);
        return reached;
    };
    WriteFile("Settings/EXPKIT.INI", "[OPTIONS]\r\nHINT=0\r\n");
    bool stored = false;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TForm1& form = Create();
        form.show();
        QAction* hints = form.findChild<QAction*>("Hinweistexte");
        ASSERT_NE(hints, nullptr);
        EXPECT_EQ(hints->isChecked(), stored);
        form.findChild<QAction*>("Stueckliste")->trigger();
        TSList& materials = MaterialsWindow(form);
        EXPECT_EQ(tipShown(form.findChild<QWidget*>("HintBtn")), stored);
        EXPECT_EQ(tipShown(materials.SB_Load), stored);

        hints->trigger();
        stored = !stored;
        EXPECT_EQ(tipShown(form.findChild<QWidget*>("HintBtn")), stored);
        EXPECT_EQ(tipShown(materials.SB_Load), stored);
        ASSERT_TRUE(form.close());
        EXPECT_EQ(TIniFile(SettingsFileName()).ReadString("OPTIONS", "HINT", ""), stored ? "1" : "0");
    }
}

// The panel's grid (shown, colour, step) as its buttons leave it, and where
// its window stands, are written at the close; the grid comes back at the
// next start.
TEST_F(MainFormTest, PanelGridAndPanelWindowPlaceAreStoredAtTheClose)
{
    WriteFile("Settings/EXPKIT.INI", "[OPTIONS]\r\nFPGridVisible=0\r\nFPGrid=16\r\nFPGridColor=12632256\r\n");
    {
        TForm1& form = Create();
        form.show();
        form.ShowPanelWindow();
        QWidget* panel = form.Frontplatte->Window();
        Control<QToolButton>(*panel, "SB_ZeichneRaster")->click();
        Control<QToolButton>(*panel, "SB_R8")->click();
        GridColor = 0x0000FF;   // as the colour dialog leaves it
        panel->setGeometry(110, 120, 500, 400);
        ASSERT_TRUE(form.close());
    }
    TIniFile settings(SettingsFileName());
    EXPECT_TRUE(settings.ReadBool("OPTIONS", "FPGridVisible", false));
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPGrid", 0), 8);
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPGridColor", 0), 0x0000FF);
    EXPECT_FALSE(settings.ReadBool("OPTIONS", "FPMAX", true));
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPX", 0), 110);
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPY", 0), 120);
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPW", 0), 500);
    EXPECT_EQ(settings.ReadInteger("OPTIONS", "FPH", 0), 400);

    GridVisible = false;
    GridSize = 16;
    GridColor = 0x808080;
    TForm1& again = Create();
    again.show();
    QWidget* panel = again.Frontplatte->Window();
    EXPECT_TRUE(GridVisible);
    EXPECT_EQ(GridSize, 8);
    EXPECT_EQ(GridColor, 0x0000FFu);
    EXPECT_TRUE(Control<QToolButton>(*panel, "SB_ZeichneRaster")->isChecked());
    EXPECT_TRUE(Control<QToolButton>(*panel, "SB_R8")->isChecked());
    EXPECT_EQ(panel->geometry(), QRect(110, 120, 500, 400));   // where the close left it
}

// A start without a project takes the panel window's place from the last
// close: maximised or at its stored bounds; without a stored place, or with
// one of no size, a new panel's; a place off every screen comes back onto it.
TEST_F(MainFormTest, APlainStartPutsThePanelWindowWhereTheLastCloseLeftIt)
{
    const struct {
        const char* Name;
        const char* Keys;
        bool Maximised;
        QRect Place;
        bool NewPanel;   // where a new panel comes
    } cases[] = {
        {"none stored", "", false, QRect(), true},
        {"stored", "FPMAX=0\r\nFPX=130\r\nFPY=140\r\nFPW=420\r\nFPH=330\r\n", false, QRect(130, 140, 420, 330), false},
        {"maximised", "FPMAX=1\r\nFPX=130\r\nFPY=140\r\nFPW=420\r\nFPH=330\r\n", true, QRect(), false},
        {"no size", "FPMAX=0\r\nFPX=130\r\nFPY=140\r\nFPW=0\r\nFPH=0\r\n", false, QRect(), true},
        {"off every screen", "FPMAX=0\r\nFPX=-5000\r\nFPY=9000\r\nFPW=300\r\nFPH=200\r\n", false, QRect(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("Settings/EXPKIT.INI", QByteArray("[OPTIONS]\r\n") + c.Keys);
        TForm1& form = Create();
        form.show();
        QWidget* panel = form.Frontplatte->Window();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->isMaximized(), c.Maximised);
        // Within the frame the platform gives a window shown where it was put.
        if (c.NewPanel) {
            EXPECT_LE((panel->geometry().topLeft() - QPoint(TFrontplatte::NewLeft, TFrontplatte::NewTop))
                          .manhattanLength(), 4);
        } else if (!c.Place.isNull()) {
            EXPECT_EQ(panel->geometry(), c.Place);
        }
        const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        EXPECT_TRUE(screen.contains(panel->frameGeometry().topLeft()));
    }
}

// An element's hint goes with the pointer leaving the panel window, also in
// a panel window made by an open; the main window's close stops the timer
// that would start the panel's web link again.
TEST_F(MainFormTest, PanelHintGoesWhenThePointerLeavesAndTheWebTimerStopsAtTheClose)
{
    TForm1& form = Create();
    form.show();
    const AnsiString file = QStringToAnsi(Path("Hint.prj"));
    form.SaveProject(file);
    ASSERT_TRUE(form.OpenProject(file));
    form.ShowPanelWindow();
    QWidget* panel = form.Frontplatte->Window();
    auto* hints = dynamic_cast<IPanelHintWindow*>(form.Frontplatte.get());
    ASSERT_NE(hints, nullptr);
    QWidget* box = Control<QWidget>(*panel, "HintBox");
    const AnsiString text = "Taster S1";
    hints->ShowHintText(&text);
    ASSERT_TRUE(box->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel, &leave);
    EXPECT_FALSE(box->isVisible());

    ASSERT_TRUE(Control<QTimer>(form, "Timer10Sec")->isActive());
    ASSERT_TRUE(form.close());
    EXPECT_FALSE(Control<QTimer>(form, "Timer10Sec")->isActive());
}

// Closing the main window ends the program: no window of it stays open.
TEST_F(MainFormTest, ClosingTheMainWindowClosesEveryWindow)
{
    TForm1& form = Create();
    form.show();
    form.ShowPanelWindow();
    QWidget* panel = form.Frontplatte->Window();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(panel->isVisible());
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
}

// Gates set an RS flip-flop in a project of the program folder.
void WriteFlipFlopProject(const AnsiString& fileName)
{
    TTestBoard test;
    RegisterRows(GateRows());
    RegisterRows(FlipFlopRows());
    auto* gate = test.Place("TBTAnd", 100, 100);   // open inputs: high
    auto* inverter = test.Place("TBTInverter", 400, 300);
    auto* flipFlop = test.Place("TBTRSFF", 700, 100);
    test.Connect(gate, 0, flipFlop, 0);
    test.Connect(gate, 0, inverter, 0);
    test.Connect(inverter, 0, flipFlop, 1);
    TFileStream file(QtFileName(fileName).toStdString(), TFileMode::fmCreate);
    TWriter writer(file);
    WriteFileHeader(writer, false);
    test.Board().WriteObjects(file, writer, false);
    TFrontplatte panel;
    panel.RootDesign()->WriteToStream(file, writer);
    panel.WriteToStream(file, writer);
}

// The program as a process, running its project: each signal a logout, a
// closed terminal or Ctrl+C sends closes it as its window's close does (the
// run's states written, the settings written), and the process ends.
TEST_F(MainFormTest, EverySignalToEndClosesTheRunningProgramAsItsWindowDoes)
{
    const struct {
        const char* Name;
        int Signal;
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    WriteFlipFlopProject(Program() + "Anlage.prj");
    for (const auto& s : ends) {
        SCOPED_TRACE(s.Name);
        for (const char* file : {"Backup.prj", "ANLAGE_Default.set", "Settings/EXPKIT.INI"})
            QFile::remove(Path(file));
        QProcess program;
        ASSERT_TRUE(StartCopiedProgram(program, {Path("Anlage.prj"), "/RUN"}));
        EXPECT_TRUE(RunHasBegun());
        EXPECT_TRUE(TerminateProgramProcess(program, s.Signal)) << "the program did not end as asked";
        const std::string states = ReadFile("ANLAGE_Default.set");
        EXPECT_TRUE(QRegularExpression(R"(\[MAIN\.RS\d+\]\r?\n(?:[^\[]*\n)?Q=1)").match(QString::fromStdString(states)).hasMatch())
            << states;
        EXPECT_TRUE(TIniFile(SettingsFileName()).ValueExists("HAUPTFENSTER", "MAX"));
    }
}

// The program as a process, running a stranger's project whose run-state
// file holds half a million keys of no component besides its own, just under
// the bound of such files: a SIGTERM ends it (within a minute at most, the
// cap of the wait), and the file it leaves holds the project's states and
// none of the stranger's keys.
TEST_F(MainFormTest, ARunStateFileOfAStrangerEndsWithTheProgramAndKeepsOnlyTheProjectsKeys)
{
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    WriteFlipFlopProject(Program() + "Anlage.prj");
    WriteFile("ANLAGE_Default.set", StrangersRunState("[MAIN.RS1]\r\nQ=1\r\n"));
    QProcess program;
    ASSERT_TRUE(StartCopiedProgram(program, {Path("Anlage.prj"), "/RUN"}));
    EXPECT_TRUE(RunHasBegun());
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
    const std::string states = ReadFile("ANLAGE_Default.set");
    EXPECT_TRUE(QRegularExpression(R"(\[MAIN\.RS\d+\]\r?\n(?:[^\[]*\n)?Q=1)").match(QString::fromStdString(states)).hasMatch())
        << states.substr(0, 400);
    EXPECT_EQ(states.find("Schluessel"), std::string::npos);
    EXPECT_EQ(states.find("[Fremd"), std::string::npos);
}

// The program as a process, started to run a stranger's project whose
// run-state file is a named pipe: the start reads no pipe and waits for
// nothing, and the program ends when told to, leaving the pipe as it was.
TEST_F(MainFormTest, ARunStateFileThatIsAPipeNeitherBlocksTheStartNorTheEnd)
{
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    WriteFlipFlopProject(Program() + "Anlage.prj");
    const QByteArray pipe = QFile::encodeName(Path("ANLAGE_Default.set"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    QProcess program;
    ASSERT_TRUE(StartCopiedProgram(program, {Path("Anlage.prj"), "/RUN"}));
    EXPECT_TRUE(RunHasBegun());
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The program as a process, started with its project to run and with the
// update check on: ended from outside while the check waits for its server,
// it ends at once, starts nothing and leaves nothing behind.
TEST_F(MainFormTest, EndedWhileTheStartUpCheckWaitsItEndsAndStartsNothing)
{
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    WriteFlipFlopProject(Program() + "Anlage.prj");
    // Takes the connection and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WriteFile("Settings/EXPKIT.INI", QByteArray("[OPTIONS]\r\nUpdateInfo=1\r\nUpdateServer=ftp://127.0.0.1:") +
                                         QByteArray::number(silent.serverPort()) + "/\r\n");
    QProcess program;
    ASSERT_TRUE(StartCopiedProgram(program, {Path("Anlage.prj"), "/RUN"}));
    ASSERT_TRUE(silent.waitForNewConnection(60000)) << "the program did not check";
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
    EXPECT_FALSE(QFile::exists(Path("Backup.prj")));
    EXPECT_TRUE(QDir(Path("")).entryList({"Backup.prj.~*"}).isEmpty());
    EXPECT_FALSE(QFile::exists(Path("ANLAGE_Default.set")));
    EXPECT_TRUE(TIniFile(SettingsFileName()).ValueExists("HAUPTFENSTER", "MAX"));
}

// The program as a process: ended from outside (logout, kill), it closes its
// window as a user would, and the process ends.
TEST_F(MainFormTest, TheProgramEndsWhenItIsToldTo)
{
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    QProcess program;
    ASSERT_TRUE(StartCopiedProgram(program, {}));
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
    // It closed as its window does: the settings were written.
    EXPECT_TRUE(TIniFile(SettingsFileName()).ValueExists("HAUPTFENSTER", "MAX"));
}

// A program folder whose name has letters that Windows-1252 has none for
// (a home folder "jiri" with its Czech letters): the program finds its own
// files there, opens a project named in such letters from the command line,
// and makes no folder with "?" for those letters beside it.
TEST_F(MainFormTest, AProgramFolderNamedInOtherLettersIsTheProgramsFolder)
{
    const QString home = Path(QString::fromUtf8("ji\u0159\u00ED"));
    ASSERT_TRUE(QDir().mkpath(home + "/Settings"));
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", home + "/zentrika40"));
    const QString name = QString::fromUtf8("M\u011B\u0159en\u00ED teploty.prj");
    {
        TForm1& writer = Create();
        AddComponent(writer);
        writer.SaveProject(QStringToAnsi(home + "/" + name));
        form_.reset();
    }
    ASSERT_TRUE(QFile::exists(home + "/" + name));
    QProcess program;
    PrepareProgramProcess(program);
    program.setWorkingDirectory(home);
    program.start(home + "/zentrika40", {name});
    ASSERT_TRUE(program.waitForStarted(30000));
    EXPECT_TRUE(TerminateProgramProcess(program));
    TIniFile settings(QStringToAnsi(home + "/Settings/EXPKIT.INI"));
    EXPECT_EQ(QtFileName(settings.ReadString("History", "D1", "")), home + "/" + name);
    EXPECT_TRUE(settings.ValueExists("HAUPTFENSTER", "MAX"));
    for (const QString& entry : QDir(Path("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(entry.contains('?')) << entry.toStdString();
}

// A user's LD_LIBRARY_PATH with empty and relative entries (a "$X:" left by
// a shell profile, a "lib" of a build) while the program opens a stranger's
// project, whose folder becomes the working folder: what the loader of the
// running program reads has only the fixed folders, so no library it looks
// for later (a picture's decoder, a device's library, a started program's)
// comes from the project's folder. A path of fixed folders stays as it is.
TEST_F(MainFormTest, EntriesOfTheLibraryPathTakenFromTheWorkingFolderAreNotTheRunningProgramsOnes)
{
    const QString home = Path("home");
    ASSERT_TRUE(QDir().mkpath(home + "/Settings"));
    ASSERT_TRUE(QDir().mkpath(home + "/Fremd"));
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", home + "/zentrika40"));
    {
        TForm1& writer = Create();
        AddComponent(writer);
        writer.SaveProject(QStringToAnsi(home + "/Fremd/Anlage.prj"));
        form_.reset();
    }
    const struct {
        const char* Given;
        const char* Running;   // nullptr: none
    } paths[] = {
        {":/opt/zk-none", "/opt/zk-none"},
        {"/opt/zk-none::lib;;/opt/zk-also;", "/opt/zk-none:/opt/zk-also"},
        {".", nullptr},
        {"/opt/zk-none:/opt/zk-also", "/opt/zk-none:/opt/zk-also"},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Given);
        QProcess program;
        PrepareProgramProcess(program);
        QProcessEnvironment environment = program.processEnvironment();
        environment.insert("LD_LIBRARY_PATH", path.Given);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home);
        program.start(home + "/zentrika40", {home + "/Fremd/Anlage.prj"});
        ASSERT_TRUE(program.waitForStarted(30000));
        // Running once it has its settings file open: the start is behind it.
        const QString environ = "/proc/" + QString::number(program.processId()) + "/environ";
        std::optional<QByteArray> running;
        const auto read = [&] {
            QFile file(environ);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            running.reset();
            for (const QByteArray& entry : file.readAll().split('\0'))
                if (entry.startsWith("LD_LIBRARY_PATH="))
                    running = entry.mid(16);
            const QString cwd = QFileInfo("/proc/" + QString::number(program.processId()) + "/cwd").symLinkTarget();
            return cwd == QFileInfo(home + "/Fremd").canonicalFilePath();
        };
        EXPECT_TRUE(QTest::qWaitFor(read, 60000)) << "the project's folder never became the working folder";
        EXPECT_EQ(running.has_value(), path.Running != nullptr);
        if (running && path.Running) {
            EXPECT_EQ(*running, path.Running);
        }
        EXPECT_TRUE(TerminateProgramProcess(program));
    }
}

// Ended from outside (SIGTERM) with changes nobody saved: nobody may be
// there to answer, so the program asks nothing, ends, and the changes are in
// a rescue file that a start's backup does not touch, one per end, never
// over an earlier one; the project file stays as it was. A dialog open at
// that moment is cancelled first. Every start offers every rescue, newest
// first, naming its project: kept, it is offered again; opened, it is the
// project it rescued (its name and folder, changed) and stays until that
// project is saved; deleted (after a second question), it is gone.
TEST_F(MainFormTest, EndedFromOutsideItAsksNothingAndRescuesTheChangesUntilTheNextStartSaysSo)
{
    const struct {
        bool DialogOpen;
        const char* Rescue;
        std::size_t Objects;
    } ends[] = {{false, "Rescue/Anlage.prj", 1}, {true, "Rescue/Anlage (2).prj", 2}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.DialogOpen);
        // A rescue of the first end is offered at the second start.
        TModalHook startQuestion({TModalAnswer::Button(IDCANCEL)});
        TForm1& form = Create();
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(startQuestion.Requests().size(), end.DialogOpen ? 1u : 0u);
        for (std::size_t i = 0; i < end.Objects; ++i)
            AddComponent(form);
        form.SetProjectName(Program() + "Anlage.prj");
        TModalHook noQuestions(std::vector<TModalAnswer>{});
        if (end.DialogOpen) {
            QDialog dialog(&form);
            QTimer::singleShot(0, &form, [&form] { form.EndOnRequest(); });
            EXPECT_EQ(dialog.exec(), QDialog::Rejected);
            EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Closed(); }));
        } else {
            form.EndOnRequest();
        }
        EXPECT_TRUE(form.Closed());
        EXPECT_TRUE(noQuestions.Requests().empty());
        EXPECT_FALSE(QFile::exists(Path("Anlage.prj")));
        EXPECT_TRUE(QFile::exists(Path(end.Rescue)));
        form_.reset();
    }
    {
        QFile older(Path("Rescue/Anlage.prj"));
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }

    // A start writes its backup beside the rescues, not over them.
    const QByteArray rescued = FileBytes(Path("Rescue/Anlage.prj"));
    {
        TModalHook startQuestion({TModalAnswer::Button(IDCANCEL), TModalAnswer::Button(IDCANCEL)});
        TForm1& form = Create();
        form.show();
        QApplication::processEvents();
        AddComponent(form);
        // Stopped from the run's own message processing once it runs.
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, &form, [&form] {
            if (SimulationRunning)
                form.StopRequest();
        });
        stopper.start(0);
        form.StartRequest();
        stopper.stop();
        EXPECT_FALSE(SimulationRunning);
        EXPECT_TRUE(QFile::exists(Path("Backup.prj")));
        EXPECT_EQ(FileBytes(Path("Rescue/Anlage.prj")), rescued);
        form_.reset();
    }

    const QString newer = Path("Rescue/Anlage (2).prj"), older = Path("Rescue/Anlage.prj");
    const AnsiString project = Program() + "Anlage.prj";
    const auto asked = [this](const TModalRequest& request, const QString& rescue) {
        EXPECT_EQ(request.Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        EXPECT_EQ(request.Details, Program() + "Anlage.prj\n" + QStringToAnsi(rescue));
    };
    {
        SCOPED_TRACE("both kept");
        TModalHook hook({TModalAnswer::Button(IDCANCEL), TModalAnswer::Button(IDCANCEL)});
        TForm1& form = Shown();
        ASSERT_TRUE(QTest::qWaitFor([&hook] { return hook.Requests().size() == 2; }));
        asked(hook.Requests()[0], newer);
        asked(hook.Requests()[1], older);
        EXPECT_TRUE(form.MainBoard->Objects.empty());
        form_.reset();
    }
    {
        SCOPED_TRACE("the newest opened as its project, kept until saved");
        TModalHook hook({TModalAnswer::Button(IDYES)});
        TForm1& form = Shown();
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form.MainBoard->Objects.size() == 2; }));
        ASSERT_EQ(hook.Requests().size(), 1u);
        asked(hook.Requests()[0], newer);
        EXPECT_EQ(form.ProjectFileName, project);
        EXPECT_EQ(ProjectFolder, FolderOf(project));
        EXPECT_TRUE(form.windowTitle().endsWith(QtFileName(project) + "]"));
        EXPECT_TRUE(ProjectModified);
        EXPECT_TRUE(QFile::exists(newer));
        {
            TModalHook saveQuestion({TModalAnswer::Button(IDCANCEL)});
            EXPECT_FALSE(form.AskSaveChanges());
            EXPECT_EQ(saveQuestion.Requests().size(), 1u);
        }
        EXPECT_TRUE(form.Speichern1Click());
        EXPECT_TRUE(QFile::exists(QtFileName(project)));
        EXPECT_FALSE(QFile::exists(newer));
        EXPECT_FALSE(QFile::exists(Path("Rescue/Anlage (2).ini")));
        EXPECT_TRUE(QFile::exists(older));
        form_.reset();
    }
    {
        SCOPED_TRACE("the other deleted");
        TModalHook hook({TModalAnswer::Button(IDNO), TModalAnswer::Button(IDYES)});
        TForm1& form = Shown();
        ASSERT_TRUE(QTest::qWaitFor([&hook] { return hook.Requests().size() == 2; }));
        asked(hook.Requests()[0], older);
        EXPECT_EQ(hook.Requests()[1].Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        EXPECT_FALSE(QFile::exists(older));
        EXPECT_TRUE(form.MainBoard->Objects.empty());
        form_.reset();
    }
    TModalHook none(std::vector<TModalAnswer>{});
    Shown();
    QApplication::processEvents();
    EXPECT_TRUE(none.Requests().empty());
    EXPECT_TRUE(QDir(Path("Rescue")).entryList(QDir::Files).isEmpty());
}

TEST_F(MainFormTest, CloseRequestWhileTheCloseTimerRunsKeepsTheSavePrompt)
{
    TForm1& form = Create();
    form.show();
    AddComponent(form);
    Control<QTimer>(form, "CloseTimer")->start();
    TModalHook hook({TModalAnswer::Button(IDNO)});
    EXPECT_FALSE(form.close());   // the pending close will ask
    EXPECT_TRUE(hook.Requests().empty());
    EXPECT_EQ(form.MainBoard->Objects.size(), 1u);
    form.CloseTimerTimer();
    EXPECT_FALSE(Control<QTimer>(form, "CloseTimer")->isActive());
    EXPECT_EQ(hook.Requests().size(), 1u);
    EXPECT_TRUE(form.Closed());
}

// A close that waits for a run to stop (the close timer) comes back while a
// file command's dialog or question is open: the command, still on the
// stack, goes on with the project once it returns, so the close waits for it
// and comes a second later.
struct TDialogCommand {
    const char* Name;
    void (*Command)(TForm1& form);
};

const TDialogCommand DialogCommands[] = {
    {"SaveAs", [](TForm1& form) { form.Speichernals1Click(); }},
    {"Open", [](TForm1& form) { form.ffnen2Click(); }},
    {"New", [](TForm1& form) { form.DateiNeuBtnClick(); }},
    {"Compile", [](TForm1& form) { form.CompilierenClick(); }},
};

class PendingCloseTest : public MainFormTest, public ::testing::WithParamInterface<TDialogCommand> {};

TEST_P(PendingCloseTest, WaitsForTheDialogOfAFileCommand)
{
    WriteProject(Program() + "Anlage.prj");
    TForm1& form = Create();
    form.show();
    AddComponent(form);   // unsaved: the commands and the close ask
    QTimer& closeTimer = *Control<QTimer>(form, "CloseTimer");
    // Open until the pending close has come back once.
    auto whileOpen = [&closeTimer] {
        bool ticked = false;
        const QMetaObject::Connection tick = QObject::connect(&closeTimer, &QTimer::timeout, [&ticked] { ticked = true; });
        EXPECT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, 30000));
        QObject::disconnect(tick);
    };
    bool first = true;
    TModalHook questions([&](const TModalRequest& request) {
        if (!std::exchange(first, false))
            return TModalAnswer::Button(IDNO);   // the close's save prompt
        QDialog dialog(&form);
        dialog.setModal(true);
        dialog.show();
        whileOpen();
        dialog.hide();
        if (request.Kind == TModalKind::MessageBox)
            return TModalAnswer::Button(IDNO);
        return TModalAnswer::File(Program() + (request.File.Kind == TFileDialogKind::Save ? "Neu.prj" : "Anlage.prj"));
    });
    TFormHook compiler({[&](TModalForm& shown) {
        first = false;   // the command's own dialog
        whileOpen();
        auto& dialog = static_cast<TCompiler&>(shown);
        dialog.CompilePath->setText(Path("Kompiliert"));
        dialog.FileEdit->setText(QStringLiteral("Anlage"));
        QTest::mouseClick(dialog.CompileBtn, Qt::LeftButton);
    }});
    closeTimer.start();
    GetParam().Command(form);
    EXPECT_FALSE(form.Closed());
    ASSERT_NE(form.MainBoard, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Closed(); }, 30000));
    const std::string_view name = GetParam().Name;
    if (name == "SaveAs") {
        EXPECT_TRUE(QFile::exists(Path("Neu.prj")));
    }
    if (name == "Compile") {
        EXPECT_TRUE(QFile::exists(Path("Kompiliert/comp.mod")));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, PendingCloseTest, ::testing::ValuesIn(DialogCommands), TRowName());

TEST_F(MainFormTest, SavedProjectsEnterTheRecentFileListOnce)
{
    TForm1& form = Create();
    AddComponent(form);
    const AnsiString project = Program() + "Anlage.prj";
    for (int i = 0; i < 3; ++i)
        form.SaveProject(project);
    form.SaveProject(Program() + "Teil.mak");
    EXPECT_EQ(form.History.Entry(0), project);
    EXPECT_EQ(form.History.Entry(1), "");
    EXPECT_EQ(form.MacroFolder, Program());
    TModalHook hook({TModalAnswer::Button(IDNO)});
    form.OpenProject(Program() + "ANLAGE.PRJ");   // found whatever the letter case
    EXPECT_EQ(form.History.Entry(1), "");
    TIniFile settings(SettingsFileName());
    EXPECT_EQ(settings.ReadString("History", "D1", ""), project);
}

TEST_F(MainFormTest, UnreadableFileLeavesTheProjectAsItWas)
{
    WriteFile("kaputt.prj", QByteArray("\x02\x00\x00\x2E\x00\x04", 6));
    TForm1& form = Create();
    AddComponent(form);
    form.SetProjectName(Program() + "Anlage.prj");
    TModalHook hook({TModalAnswer::Button(IDNO)});
    EXPECT_THROW(form.OpenProject(Program() + "kaputt.prj"), EReadError);
    EXPECT_EQ(form.MainBoard->Objects.size(), 1u);
    EXPECT_EQ(Control<QStackedWidget>(form, "Panel4")->count(), 1);
    EXPECT_EQ(dynamic_cast<QWidget*>(form.MainBoard->View), Control<QStackedWidget>(form, "Panel4")->currentWidget());
    EXPECT_EQ(form.ProjectFileName, Program() + "Anlage.prj");
    EXPECT_EQ(form.History.Entry(0), "");
}

TEST_F(MainFormTest, ReadingReportsItsProgressAndEndsTheReportAlsoOnFailure)
{
    WriteProject(Program() + "Anlage.prj");
    WriteFile("kaputt.prj", QByteArray("\x02\x00\x00\x2E\x00\x04", 6));
    TForm1& form = Create();
    TProgressWindow progress;
    form.OpenProject(Program() + "Anlage.prj");
    EXPECT_EQ(progress.Title(), QString::fromUtf8("Öffnen... "_utf8));
    EXPECT_EQ(progress.Position(), 100);
    EXPECT_FALSE(progress.isVisible());

    progress.Start("Start...", true);
    TModalHook hook({TModalAnswer::Button(IDNO)});
    EXPECT_THROW(form.OpenProject(Program() + "kaputt.prj"), EReadError);
    EXPECT_FALSE(progress.isVisible());
}

// A duplicate that takes its time lets the windows paint and the request to
// end in: a SIGTERM arriving meanwhile stops it where it is (what it had put
// down is taken back), and the program ends with the changes in the rescue
// file, as at any other moment.
// A request to end (SIGTERM) reaches the window while it lives.
struct TEndRequests {
    explicit TEndRequests(TForm1& form) { InstallTerminationHandler([&form] { form.EndOnRequest(); }); }
    ~TEndRequests() { RemoveTerminationHandler(); }
};

TEST_F(MainFormTest, ARequestToEndStopsALongDuplicateAndRescuesTheProject)
{
    TForm1& form = Create();
    TProgressWindow progress;
    form.show();
    QApplication::processEvents();
    for (int i = 0; i < 200; ++i)
        AddComponent(form);
    form.SetProjectName(Program() + "Anlage.prj");
    form.MainBoard->Objects.SelectAll(true);
    TBusyClock clock;
    const TScopedClock busy(clock);
    const TEndRequests requests(form);
    TModalHook noQuestions(std::vector<TModalAnswer>{});
    ASSERT_EQ(::raise(SIGTERM), 0);
    form.findChild<TMainMenu*>()->Commands.Duplicate();
    EXPECT_EQ(form.MainBoard->Objects.size(), 200u);
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Closed(); }));
    EXPECT_TRUE(noQuestions.Requests().empty());
    ASSERT_TRUE(QFile::exists(Path("Rescue/Anlage.prj")));
    TForm1& next = Create();
    next.OpenProject(Program() + "Rescue/Anlage.prj");
    EXPECT_EQ(next.MainBoard->Objects.size(), 200u);
}

// Cut, copy, delete and open on a board that takes its time run as the
// duplicate does: a timer due meanwhile fires while the command runs under
// the busy cursor, and a SIGTERM arriving meanwhile ends the program with the
// changes in the rescue file. Stopped while it copies (copy, cut) or reads
// (open), nothing has changed, the clipboard and the files included; a
// deletion, once begun, ends.
TEST_F(MainFormTest, ARequestToEndDuringALongCutCopyDeleteOrOpenLeavesNothingHalfDone)
{
    {
        TForm1& other = Create();
        for (int i = 0; i < 200; ++i)
            AddComponent(other);
        other.SaveProject(Program() + "Andere.prj");
    }
    struct TCase {
        const char* Name;
        std::function<void(TForm1&)> Command;
        std::size_t Left;      // objects on the board when the command has returned
        bool Rescued;          // the rescue holds them (else nothing was changed)
    };
    const auto commands = [](TForm1& form) -> TMainCommands& { return form.findChild<TMainMenu*>()->Commands; };
    const std::vector<TCase> cases = {
        {"copy", [&](TForm1& form) { commands(form).Copy(); }, 200, true},
        {"cut", [&](TForm1& form) { commands(form).Cut(); }, 200, true},
        {"delete", [&](TForm1& form) { commands(form).Delete(); }, 100, true},
        {"open", [this](TForm1& form) { EXPECT_FALSE(form.OpenProject(Program() + "Andere.prj")); }, 200, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Path("Rescue")).removeRecursively();
        QFile::remove(Path("Anlage.prj"));
        TForm1& form = Create();
        TProgressWindow progress;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        for (int i = 0; i < 200; ++i)
            AddComponent(form);
        form.SetProjectName(Program() + "Anlage.prj");
        for (std::size_t i = 0; i < 100; ++i)
            form.MainBoard->Objects.Select(form.MainBoard->Objects[i], true);
        // Opening asks nothing of a saved project.
        if (!c.Rescued) {
            ASSERT_TRUE(form.Speichern1Click());
        }
        const QStringList files = QDir(folder_.path()).entryList(QDir::Files);
        const std::vector<Byte> clipboard = {1, 2, 3};
        *form.ClipboardStream = TMemoryStream(clipboard);
        TBusyClock clock;
        const TScopedClock busy(clock);
        const TEndRequests requests(form);
        TModalHook noQuestions(std::vector<TModalAnswer>{});
        bool busyMeanwhile = false;
        QTimer::singleShot(0, &form, [&busyMeanwhile] {
            busyMeanwhile = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        ASSERT_EQ(::raise(SIGTERM), 0);
        c.Command(form);
        EXPECT_TRUE(busyMeanwhile);
        EXPECT_EQ(form.MainBoard->Objects.size(), c.Left);
        EXPECT_EQ(form.ProjectFileName, Program() + "Anlage.prj");
        EXPECT_EQ(form.ClipboardStream->Bytes(), clipboard);
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), files);
        EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Closed(); }));
        EXPECT_TRUE(noQuestions.Requests().empty());
        ASSERT_EQ(QFile::exists(Path("Rescue/Anlage.prj")), c.Rescued);
        if (c.Rescued) {
            TForm1& next = Create();
            next.OpenProject(Program() + "Rescue/Anlage.prj");
            EXPECT_EQ(next.MainBoard->Objects.size(), c.Left);
        }
    }
}

// A clock that moves only with the work done: the time of a large board's
// objects, which the objects below spend.
class TWorkClock : public TClock {
public:
    Int64 Nanoseconds() override { return now_; }
    TDateTime Now() override { return 46000.0; }
    void Spend(Int64 nanoseconds) { now_ += nanoseconds; }
    Int64 Passed() const { return now_; }

private:
    Int64 now_ = 0;
};

// The passes a command makes over the objects: drawing them (the
// clipboard's pictures), writing and reading their records.
enum class TPass { Draw, Write, Read };

// A component of a large board in one: each pass of one kind over it takes
// 2 ms of the work clock, every other pass nothing.
class TBTSlowPass : public TGrundBT {
    ZK_CLASS(TBTSlowPass, TGrundBT)

public:
    static inline TWorkClock* Clock = nullptr;
    static inline TPass Slow = TPass::Draw;
    void Draw(TCanvas& canvas) override
    {
        Spend(TPass::Draw);
        TGrundBT::Draw(canvas);
    }
    void WriteData(TStream& stream, TWriter& writer) override
    {
        Spend(TPass::Write);
        TGrundBT::WriteData(stream, writer);
    }
    void ReadData(TStream& stream, TReader& reader, Byte version) override
    {
        Spend(TPass::Read);
        TGrundBT::ReadData(stream, reader, version);
    }

private:
    static void Spend(TPass pass)
    {
        if (Clock && pass == Slow)
            Clock->Spend(2'000'000);
    }
};

// Every command of the long-operation runner on a board whose objects take
// their time in one pass or another (401 objects at 2 ms each: 0.8 s a
// pass): from half a second in, whichever pass takes the time, its progress
// window shows under the command's title with a stop button, centred over
// the main window; pressed, the command stops within two seconds, closes the
// window and leaves nothing half done: the board, the clipboard, the project
// and its file as they were.
TEST_F(MainFormTest, EveryLongCommandShowsItsProgressFromHalfASecondWhicheverPassTakesTheTimeAndStopsWhenAsked)
{
    RegisterClass(TBTSlowPass::StaticClass());
    const auto add = [](TForm1& form) { form.MainBoard->InsertObject(CreateBauteil<TBTSlowPass>()); };
    {
        TForm1& other = Create();
        for (int i = 0; i < 400; ++i)
            add(other);
        other.SaveProject(Program() + "Andere.prj");
    }
    const auto commands = [](TForm1& form) -> TMainCommands& { return form.findChild<TMainMenu*>()->Commands; };
    const std::function<void(TForm1&)> copy = [&](TForm1& form) { commands(form).Copy(); };
    const std::function<void(TForm1&)> cut = [&](TForm1& form) { commands(form).Cut(); };
    const std::function<void(TForm1&)> paste = [&](TForm1& form) { commands(form).Paste(); };
    const std::function<void(TForm1&)> duplicate = [&](TForm1& form) { commands(form).Duplicate(); };
    const std::function<void(TForm1&)> open = [this](TForm1& form) {
        TModalHook keepChanges({TModalAnswer::Button(IDNO)});
        EXPECT_FALSE(form.OpenProject(Program() + "Andere.prj"));
    };
    const std::function<void(TForm1&)> save = [](TForm1& form) { EXPECT_FALSE(form.Speichern1Click()); };
    const struct {
        const char* Title;   // UTF-8
        TPass Slow;
        const std::function<void(TForm1&)>& Command;
    } cases[] = {
        {"Kopieren...", TPass::Write, copy},          {"Kopieren...", TPass::Draw, copy},
        {"Ausschneiden...", TPass::Write, cut},       {"Ausschneiden...", TPass::Draw, cut},
        {"Einfügen..."_utf8, TPass::Read, paste},     {"Duplizieren...", TPass::Write, duplicate},
        {"Duplizieren...", TPass::Read, duplicate},
        {"Öffnen... "_utf8, TPass::Read, open},       {"Projekt speichern...", TPass::Write, save},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Title) + " taking its time in pass " + std::to_string(static_cast<int>(c.Slow)));
        TForm1& form = Create();
        TProgressWindow progress(&form);
        // Away from the screen's corner, where a window the window system
        // places by itself would go.
        form.setGeometry(300, 200, 900, 700);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 400; ++i)
            add(form);
        form.SetProjectName(Program() + "Anlage.prj");
        ASSERT_TRUE(form.Speichern1Click());
        const QByteArray saved = FileBytes(Path("Anlage.prj"));
        add(form);   // changed since it was saved
        ProjectModified = true;
        form.MainBoard->Objects.SelectAll(true);
        form.MainBoard->CopySelection();
        const std::vector<Byte> clipboard = form.ClipboardStream->Bytes();
        // The window idle and painted, as a user gives a command.
        QApplication::processEvents();

        TWorkClock clock;
        const TScopedClock working(clock);
        TBTSlowPass::Clock = &clock;
        TBTSlowPass::Slow = c.Slow;
        Int64 shownAt = -1;
        QRect shownAtPlace;
        TEventHook shown([&](QObject*, QEvent* event) {
            if (event->type() == QEvent::Show && shownAt < 0) {
                shownAt = clock.Passed();
                shownAtPlace = progress.frameGeometry();
            }
            return false;
        });
        progress.installEventFilter(&shown);
        QString title;
        QTimer stopper;
        Int64 stoppedAt = -1;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* stop = progress.findChild<QPushButton*>("StopButton");
            if (stoppedAt >= 0 || !progress.isVisible() || !stop || !stop->isVisible())
                return;
            stoppedAt = clock.Passed();
            title = progress.Title();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        stopper.start(0);
        c.Command(form);
        const Int64 endedAt = clock.Passed();
        stopper.stop();
        TBTSlowPass::Clock = nullptr;

        ASSERT_GE(shownAt, 0) << "no progress shown";
        // Half a second, and the object under way then.
        EXPECT_LE(shownAt, 502'000'000);
        EXPECT_LE((shownAtPlace.center() - form.frameGeometry().center()).manhattanLength(), 2)
            << "shown at " << shownAtPlace.x() << "," << shownAtPlace.y();
        ASSERT_GE(stoppedAt, 0) << "no stop button";
        EXPECT_LE(endedAt - stoppedAt, 2'000'000'000);
        EXPECT_EQ(title, QString::fromUtf8(c.Title));
        EXPECT_FALSE(progress.isVisible());
        EXPECT_EQ(form.MainBoard->Objects.size(), 401u);
        EXPECT_EQ(form.ClipboardStream->Bytes(), clipboard);
        EXPECT_EQ(form.ProjectFileName, Program() + "Anlage.prj");
        EXPECT_EQ(FileBytes(Path("Anlage.prj")), saved);
        EXPECT_TRUE(ProjectModified);
    }
}

TEST_F(MainFormTest, ARelativeNameOpensFromTheCurrentFolder)
{
    // A bare name, and one with folders as typed in a shell (the current
    // folder changes to the project's while it is read).
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Projekte"));
    WriteProject(Program() + "Anlage.prj");
    WriteProject(Program() + "Projekte/Anlage.prj");
    for (const AnsiString name : {"Anlage.prj", "Projekte/Anlage.prj"}) {
        QDir::setCurrent(folder_.path());
        const AnsiString expected = QStringToAnsi(QDir::currentPath()) + "/" + name;
        TForm1& form = Create();
        form.OpenProject(name);
        EXPECT_EQ(form.ProjectFileName, expected);
        EXPECT_EQ(form.MainBoard->Objects.size(), 1u) << name;
    }
}

} // namespace

// Every example, opened in windows of several sizes, shows all its objects
// inside the board's visible area, and "Zoom (alle Objekte)" shows them the
// same way whatever zoom came before.
TEST_F(MainFormTest, ZoomToAllObjectsShowsEveryObjectWhateverTheZoomBefore)
{
    QDir examples(ZK_PROGRAM_DIR "/Examples");
    const QStringList projects = examples.entryList({"*.prj"}, QDir::Files);
    ASSERT_FALSE(projects.isEmpty());
    for (const QSize size : {QSize(1024, 768), QSize(800, 600), QSize(1280, 1000), QSize(700, 900)}) {
        for (const QString& name : projects) {
            SCOPED_TRACE((name + QString(" %1x%2").arg(size.width()).arg(size.height())).toStdString());
            TForm1& form = Shown({}, size);
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(examples.filePath(name))));
            QApplication::processEvents();
            TPlatine& board = *form.MainBoard;
            auto* view = dynamic_cast<TPlatineView*>(board.View);
            ASSERT_NE(view, nullptr);
            const auto inside = [&](const char* what) {
                SCOPED_TRACE(what);
                // In the scroll box's visible area (the mapping holds the scroll offsets).
                const TRect r = board.BoardMapping().LPtoDP(board.Objects.GetObjectsRect(false));
                const QRect shown(QPoint(0, 0), view->viewport()->size());
                const QRect objects(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
                EXPECT_TRUE(shown.contains(objects)) << objects.x() << "," << objects.y() << " "
                    << objects.width() << "x" << objects.height() << " in " << shown.width() << "x" << shown.height()
                    << " zoom " << board.Zoom;
                return board.Zoom;
            };
            const double opened = inside("opened");
            board.ZoomToFit();
            QApplication::processEvents();
            board.ZoomToObjects(false);
            QApplication::processEvents();
            EXPECT_NEAR(inside("after the whole work area"), opened, opened * 0.01);
            for (int i = 0; i < 3; ++i)
                board.ZoomIn(TPoint{10, 10});
            QApplication::processEvents();
            board.ZoomToObjects(false);
            QApplication::processEvents();
            EXPECT_NEAR(inside("after zooming in"), opened, opened * 0.01);
        }
    }
}

// The editor has the keyboard when the program has started; a start and a
// stop leave it in the window it was in, the editor or the panel window.
TEST_F(MainFormTest, TheEditorKeepsTheKeyboardAtTheStartAndAfterItsStop)
{
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    QWidget* panel = form.Frontplatte->Window();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &form);

    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
    for (QWidget* stopFrom : {static_cast<QWidget*>(&form), panel}) {
        QWidget* startFrom = QApplication::activeWindow();
        form.StartSimulation();
        ASSERT_TRUE(SimulationRunning);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), startFrom);
        QApplication::setActiveWindow(stopFrom);
        form.SB_StopClick();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), stopFrom);
        EXPECT_TRUE(panel->isVisible());
    }
}

// A start shows its progress window from its first moment, before it saves
// the backup (on a large board the window looked stopped until the
// preparation began), and closes it once the run is under way.
TEST_F(MainFormTest, AStartShowsItsProgressBeforeItSavesTheBackup)
{
    TForm1& form = Create();
    AddComponent(form);
    TProgressWindow progress;
    std::vector<std::pair<AnsiString, bool>> starts;
    const auto start = ShellHooks.Progress.Start;
    ShellHooks.Progress.Start = [&](const AnsiString& title, bool show) {
        starts.emplace_back(title, QFile::exists(Path("Backup.prj")));
        start(title, show);
    };
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
    form.StartSimulation();
    ShellHooks.Progress.Start = start;
    ASSERT_TRUE(SimulationRunning);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), std::make_pair(AnsiString("Start..."), false));
    EXPECT_FALSE(progress.isVisible());
    form.SB_StopClick();
}
