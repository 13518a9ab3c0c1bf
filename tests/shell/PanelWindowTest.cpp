// The main window and the front-panel window together: the panel commands,
// F12, run mode around a run, the panel's state kept across stop and start,
// the run-only title, keeping the window on screen, the window shown by every
// open, Enter on the elements' settings sheets, new elements placed beside
// each other, and a project with a panel of two pages and wires saved,
// reopened, run and stopped.
#include "shell/ShellFixture.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/Bibo.h"
#include "engine/GrundBT.h"
#include "engine/Platine.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/RealXServer.h"
#include "support/StateElement.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The component that owns a state element.
class TBTTestSwitch : public TGrundBT {
    ZK_CLASS(TBTTestSwitch, TGrundBT)
public:
    TBTTestSwitch()
    {
        SetOutputCount(1);
        Designator = "S";
        PanelElementClass = "TStateElement";
    }
};

class PanelWindowTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
        RegisterClass(TStateElement::StaticClass());
        RegisterClass(TBTTestSwitch::StaticClass());
    }
    static TFrontplatte& Panel(TForm1& form) { return static_cast<TFrontplatte&>(*form.Frontplatte); }
    // A switch placed as the library places it: its element on the page shown.
    static TStateElement* PlaceSwitch(TForm1& form)
    {
        TMemoryStream stream;
        auto component = std::unique_ptr<TBTTestSwitch>(CreateBauteil<TBTTestSwitch>());
        WritePlacingStream(*component, stream);
        form.MainBoard->PasteFromStream(stream, FileVersion);
        form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        return static_cast<TStateElement*>(Panel(form).Root->Elements.back());
    }
    QByteArray Bytes(const QString& name) const { return FileBytes(Path(name)); }
    static TStateElement* SwitchNamed(TForm1& form, const char* name)
    {
        for (TFP_Element* element : Panel(form).Root->Elements)
            if (element->ElementName() == name)
                return dynamic_cast<TStateElement*>(element);
        return nullptr;
    }
};

TEST_F(PanelWindowTest, PanelCommandsAreEnabledByTheirRulesAndF12ShowsTheWindow)
{
    TForm1& form = Create();
    form.show();
    TFrontplatte& panel = Panel(form);
    auto enabled = [&form](const char* name) {
        auto* action = form.findChild<QAction*>(name);
        form.findChild<QMenu*>("Frontplatte1")->aboutToShow();
        return action && action->isEnabled();
    };
    EXPECT_TRUE(enabled("Eigenschaften1"));
    EXPECT_TRUE(enabled("NeueFrontplatteerzeugen1"));
    EXPECT_FALSE(enabled("Lschen3"));            // one page only
    EXPECT_TRUE(enabled("FPAnzeigen"));
    EXPECT_TRUE(enabled("Drucken2"));
    EXPECT_TRUE(enabled("Zwischenablage1"));
    EXPECT_TRUE(form.findChild<TUCLSpeedButton*>("SB_Front")->isEnabled());

    panel.hide();
    form.findChild<QAction*>("NeueFrontplatteerzeugen1")->trigger();
    EXPECT_EQ(panel.PageCount(), 2);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(enabled("Lschen3"));
    form.findChild<QAction*>("Lschen3")->trigger();
    EXPECT_EQ(panel.PageCount(), 1);

    panel.hide();
    EXPECT_EQ(form.findChild<QAction*>("FPAnzeigen")->shortcut(), QKeySequence(Qt::Key_F12));
    form.findChild<QAction*>("FPAnzeigen")->trigger();
    EXPECT_TRUE(panel.isVisible());
    panel.hide();
    QTest::mouseClick(form.findChild<TUCLSpeedButton*>("SB_Front"), Qt::LeftButton);
    EXPECT_TRUE(panel.isVisible());
}

// The windows bottom to top as the window manager stacks them.
std::vector<xcb_window_t> Stacking(xcb_connection_t* x)
{
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    auto atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    std::vector<xcb_window_t> windows;
    if (atom) {
        auto reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (reply) {
            const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    std::free(atom);
    return windows;
}

// At the start, in every language, the user sees the front panel in front of
// the main window, which keeps the keys.
TEST_F(PanelWindowTest, TheStartShowsThePanelInFrontOfTheMainWindow)
{
    if (!OnRealXServer())
        return;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    for (int language : {1, 0, 2}) {
        SCOPED_TRACE(language);
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        form.resize(900, 700);
        form.show();
        QWidget* panel = Panel(form).Window();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound)) << "the main window has not the keys";
        const auto main = static_cast<xcb_window_t>(form.winId());
        const auto front = static_cast<xcb_window_t>(panel->winId());
        std::vector<xcb_window_t> order;
        const auto place = [&order](xcb_window_t w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
        const bool inFront = QTest::qWaitFor(
            [&] {
                order = Stacking(x);
                const auto m = place(main);
                const auto p = place(front);
                return m < static_cast<long>(order.size()) && p < static_cast<long>(order.size()) && p > m;
            },
            RealXServerBound);
        ASSERT_TRUE(inFront) << "main window at " << place(main) << ", panel at " << place(front) << " of "
                             << order.size();
        EXPECT_EQ(QApplication::activeWindow(), &form);
        ProjectModified = false;
    }
    xcb_disconnect(x);
}

TEST_F(PanelWindowTest, RunModeAroundARunAndTheStateKeptWhenThePanelRemembersIt)
{
    TForm1& form = Create();
    form.show();
    TFrontplatte& panel = Panel(form);
    TStateElement* s1 = PlaceSwitch(form);
    ASSERT_EQ(s1->ElementName(), "S1");
    for (bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        panel.AutoSaveOption = remember;
        // As the property dialog's OK does: the run-state file takes the option.
        panel.SaveWindowDefaults(form.ProjectFileName);
        panel.hide();
        form.StartRequest();
        EXPECT_TRUE(panel.RunMode);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(panel.Root->isEditing);
        s1->Status = 1;   // the operator switches it on
        form.StopRequest();
        EXPECT_FALSE(panel.RunMode);
        EXPECT_TRUE(panel.Root->isEditing);
        EXPECT_EQ(s1->Status, remember ? 1 : 0);
        // F9 on the panel starts again; Escape stops.
        QTest::keyClick(&panel, Qt::Key_F9);
        EXPECT_TRUE(SimulationRunning);
        EXPECT_EQ(s1->Status, remember ? 1 : 0);
        QTest::keyClick(&panel, Qt::Key_Escape);
        EXPECT_FALSE(SimulationRunning);
    }
    // The unnamed project keeps its panel in the program folder.
    EXPECT_EQ(TIniFile(Program() + "UNSAVED_Default.set").ReadInteger("MainModul.Frontplatte.S1", "Status", -1), 1);
}

// Ctrl+S with the panel window in front saves the project as the main
// window's Ctrl+S does (an unnamed one asks for its name); during a run the
// panel's Ctrl keys are its hotkeys'.
TEST_F(PanelWindowTest, CtrlSOnThePanelSavesTheProject)
{
    TForm1& form = Create();
    form.show();
    TFrontplatte& panel = Panel(form);
    PlaceSwitch(form);
    panel.show();
    const std::string file = Program() + "Panel saved.prj";
    TModalHook hook({TModalAnswer::File(file)});
    QTest::keyClick(&panel, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(hook.Requests().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(form.ProjectFileName, file);
    const QByteArray saved = Bytes("Panel saved.prj");
    PlaceSwitch(form);
    QTest::keyClick(&panel, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(hook.Requests().size(), 1u) << "a named project asks for no name";
    EXPECT_NE(Bytes("Panel saved.prj"), saved);
}

// A panel that keeps its last settings runs where its last run left it (the
// run-state file's bounds); a first run, without that file, where it is.
TEST_F(PanelWindowTest, ARunShowsThePanelWindowWhereTheLastRunLeftIt)
{
    TForm1& form = Create();
    form.show();
    TFrontplatte& panel = Panel(form);
    ASSERT_TRUE(panel.AutoSave());   // a new project remembers its panel
    form.SaveProject(Program() + "Anlage.prj");
    const QRect arranged(150, 60, 320, 240);
    const QRect leftByTheRun(60, 90, 340, 220);
    panel.SetWindowBounds(arranged);
    form.StartRequest();
    EXPECT_EQ(panel.WindowBounds(), arranged);
    panel.SetWindowBounds(leftByTheRun);   // the operator moves it
    form.StopRequest();
    EXPECT_EQ(panel.WindowBounds(), leftByTheRun);
    panel.SetWindowBounds(arranged);
    form.StartRequest();
    EXPECT_EQ(panel.WindowBounds(), leftByTheRun);
    form.StopRequest();
}

// Opening a project shows its panel window, also when the user had closed
// it: File > Open, an example and a recent file alike.
TEST_F(PanelWindowTest, OpeningAProjectShowsThePanelWindowTheUserHadClosed)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Beispiele"));
    {
        TForm1& writer = Create();
        writer.SaveProject(Program() + "Beispiele/Beispiel.prj");
        writer.SaveProject(Program() + "Anlage.prj");   // the recent file D1
    }
    const struct {
        const char* Name;
        const char* File;
        void (*Run)(TForm1&);
    } paths[] = {
        {"recent file", nullptr, [](TForm1& form) { form.findChild<QAction*>("History1")->trigger(); }},
        {"File > Open", "Anlage.prj", [](TForm1& form) { form.ffnen2Click(); }},
        {"example", "Beispiele/Beispiel.prj", [](TForm1& form) { form.findChild<QAction*>("Beispiele1")->trigger(); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Name);
        TForm1& form = Create();
        form.show();
        Panel(form).close();
        ASSERT_FALSE(Panel(form).isVisible());
        TModalHook hook(path.File ? std::vector<TModalAnswer>{TModalAnswer::File(Program() + path.File)}
                                  : std::vector<TModalAnswer>{});
        path.Run(form);
        EXPECT_EQ(form.ProjectFileName, Program() + (path.File ? path.File : "Anlage.prj"));
        EXPECT_TRUE(Panel(form).isVisible());
    }
}

// Enter accepts an element's settings sheet also where its first row is a
// colour row, whose button has the focus when the sheet opens.
TEST_F(PanelWindowTest, EnterAcceptsEveryElementSheetWhoseFirstRowIsAColour)
{
    TForm1& form = Create();
    TFrontplatte& panel = Panel(form);
    form.show();
    std::set<std::string> colourFirst;
    for (const TClassInfo* info : RegisteredClasses()) {
        if (!info->Create || !info->InheritsFrom(TFP_Element::StaticClass()) ||
            info->InheritsFrom(TDesign::StaticClass()))
            continue;
        auto* element = dynamic_cast<TFP_Element*>(panel.Root->AddElement(info->Name));
        ASSERT_NE(element, nullptr) << info->Name;
        TModalHook colours(std::vector<TModalAnswer>{});
        bool accepted = false;
        TFormHook sheet({[&](TModalForm& shown) {
            if (!dynamic_cast<TDefault_Dlg*>(&shown))
                return;
            shown.activateWindow();
            (void)QTest::qWaitForWindowActive(&shown);
            QWidget* focus = QApplication::focusWidget();
            bool atColour = false;
            for (QWidget* w = focus; w && !atColour; w = w->parentWidget())
                atColour = dynamic_cast<TColorPropEditor*>(w) != nullptr;
            if (!atColour)
                return;
            colourFirst.insert(info->Name);
            QTest::keyClick(focus, Qt::Key_Return);
            accepted = !shown.isVisible() && shown.result() == mrOk;
        }});
        element->EditProperties();
        if (colourFirst.count(info->Name)) {
            EXPECT_TRUE(accepted) << info->Name;
            EXPECT_TRUE(colours.Requests().empty()) << info->Name;
        }
    }
    for (const char* name : {"TPLED", "TDuoLED", "T7Segment", "THexDisplay", "THexInput", "TFPJoystick",
                             "TNumEingabe", "TAuswahlliste", "TStopUhr", "TFP_Str_Edit"})
        EXPECT_TRUE(colourFirst.count(name)) << name;
}

TEST_F(PanelWindowTest, AProjectWithTwoPagesComesBackAsItWasLeft)
{
    {
        TForm1& form = Create();
        form.show();
        TFrontplatte& panel = Panel(form);
        PlaceSwitch(form);
        // A new page takes the selection: the first switch stays on page 1.
        panel.Root->DeselectIndex(-1);
        panel.NeueFrontplatte1Click();
        PlaceSwitch(form);
        EXPECT_EQ(panel.Root->Elements.back()->FrontplattenNR(), 1);
        panel.TabControl1->setTabText(1, "Service");
        panel.SetWindowBounds(QRect(60, 70, 430, 320));
        // Wires as the editor draws them: the first switch's line, and the
        // second one's ending on it in a T.
        TPlatine& board = *form.MainBoard;
        for (int i = 0; i < 2; ++i) {
            TBTTestSwitch* component = Find<TBTTestSwitch>(board, i);
            ASSERT_NE(component, nullptr);
            component->X = 100;
            component->Y = 100 + 200 * i;
            component->LayoutPins();
            board.OnPinsChangedHandler(component);
        }
        const TBauteilPin& first = Find<TBTTestSwitch>(board, 0)->Outputs[0];
        const TBauteilPin& second = Find<TBTTestSwitch>(board, 1)->Outputs[0];
        board.AddWireAndNormalise({first.X, first.Y}, {first.X + 400, first.Y});
        board.AddWireAndNormalise({second.X, second.Y}, {first.X + 200, second.Y});
        board.AddWireAndNormalise({first.X + 200, second.Y}, {first.X + 200, first.Y});
        // A branch splits the bar again, behind the T: the piece split off
        // ends at the junction.
        board.AddWireAndNormalise({first.X + 100, first.Y - 100}, {first.X + 100, first.Y});
        form.StartRequest();
        form.StopRequest();
        form.SaveProject(Program() + "Anlage.prj");
        panel.SaveWindowDefaults(form.ProjectFileName);
        form.StartRequest();
        SwitchNamed(form, "S2")->Status = 4;
        form.StopRequest();
    }
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(form.OpenProject(Program() + "Anlage.prj"));
    TFrontplatte& panel = Panel(form);
    EXPECT_EQ(panel.WindowBounds(), QRect(60, 70, 430, 320));
    EXPECT_EQ(panel.PageNames(), QStringList({"Frontplatte 1", "Service"}));
    EXPECT_EQ(panel.AktiveFrontplatte(), 1);
    EXPECT_EQ(SwitchNamed(form, "S1")->FrontplattenNR(), 0);
    EXPECT_EQ(SwitchNamed(form, "S2")->FrontplattenNR(), 1);
    form.StartRequest();
    EXPECT_EQ(SwitchNamed(form, "S2")->Status, 4);
    form.StopRequest();
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_FALSE(Bytes("Kopie.prj").isEmpty());
    EXPECT_EQ(Bytes("Kopie.prj"), Bytes("Anlage.prj"));
}

TEST_F(PanelWindowTest, NewElementsLandBesideEachOtherInsideThePageShown)
{
    TForm1& form = Create();
    form.show();
    TFrontplatte& panel = Panel(form);
    panel.SetWindowBounds(QRect(60, 70, 640, 480));
    panel.show();
    QCoreApplication::processEvents();
    TDesign& root = *panel.Root;
    ASSERT_GE(root.width(), 400);
    ASSERT_GE(root.height(), 300);
    // Each placed as the palette places one; the one before is still
    // selected (held by its frame) when the next comes.
    for (const char* name : {"TBTLed", "TBTSchalter", "TBTZeiger", "TBTNumDisplay", "TBTLed", "TBTSchalter",
                             "TBTZeiger", "TBTNumDisplay", "TBTLed", "TBTSchalter"})
        ASSERT_NE(Paste(*form.MainBoard, name), nullptr) << name;
    // A decoration from the pop-up menu is a new element too.
    root.AddDecoration("TBeschriftung");
    root.DeselectIndex(-1);
    ASSERT_EQ(root.Elements.size(), 11u);
    for (std::size_t i = 0; i < root.Elements.size(); ++i) {
        const QRect r = root.Elements[i]->geometry();
        SCOPED_TRACE(root.Elements[i]->ElementName());
        EXPECT_TRUE(root.rect().contains(r)) << r.x() << "," << r.y();
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_FALSE(r.intersects(root.Elements[k]->geometry())) << root.Elements[k]->ElementName();
    }
}

TEST_F(PanelWindowTest, AWindowStoredOutsideEveryScreenComesBack)
{
    {
        TForm1& form = Create();
        Panel(form).SetWindowBounds(QRect(-5000, 9000, 300, 200));
        form.SaveProject(Program() + "Weit.prj");
    }
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Program() + "Weit.prj"));
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect frame = Panel(form).frameGeometry();
    EXPECT_GE(frame.left(), screen.left());
    EXPECT_LE(frame.bottom(), screen.bottom());
}

TEST_F(PanelWindowTest, ThePanelWindowSpeaksTheProgramsLanguage)
{
    const struct {
        const char* Setting;
        const char* Title;
        const char* Page;
        const char* PrintHint;
    } cases[] = {
        {"1", "Front panel", "Front panel 1", "Print front panel... F5"},
        {"2", "Panneau de contr\u00F4le", "Panneau de contr\u00F4le 1", "Imprimer panneau de contr\u00F4le... F5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        WriteFile("SPRACHE.INI", QByteArray("[Sprache]\r\nSprache=") + c.Setting + "\r\n");
        TForm1& form = Create();
        TFrontplatte& panel = Panel(form);
        EXPECT_EQ(panel.windowTitle(), QString::fromUtf8(c.Title));
        EXPECT_EQ(panel.PageNames(), QStringList{QString::fromUtf8(c.Page)});
        EXPECT_EQ(panel.PrintBtn->toolTip(), QString::fromUtf8(c.PrintHint));
    }
}

// The panel's "Konfiguration: Anwendung..." button shows the overview of the
// components' settings, in the program's language, while the board runs:
// in a run-only program the operator's only way to it.
TEST_F(PanelWindowTest, ConfigurationButtonShowsTheSettingsOverviewAlsoInARunOnlyProgram)
{
    {
        TForm1& form = Create();
        Panel(form).ShowInternalBtn = true;
        PlaceSwitch(form);
        form.SaveProject(Program() + "Anlage.prj");
        SaveCompiled = true;
        form.SaveProject(Program() + "comp.mod");
        SaveCompiled = false;
    }
    const struct {
        const char* Language;
        const char* Executable;
        const char* Caption;
    } cases[] = {
        {"0", "zentrika40", "Konfiguration"},
        {"1", "zentrika40", "Configuration"},
        {"2", "Pumpe", "Configuration"},
        {"0", "Pumpe", "Konfiguration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Executable) + " " + c.Language);
        WriteFile("SPRACHE.INI", QByteArray("[Sprache]\r\nSprache=") + c.Language + "\r\n");
        TForm1& form = Create({}, c.Executable);
        form.show();
        if (!RunOnlyMode) {
            ASSERT_TRUE(form.OpenProject(Program() + "Anlage.prj"));
            form.StartRequest();
        }
        // A run-only program starts its package from the message loop; the
        // panel's tool bar then lays out the buttons of the run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(SimulationRunning);
        auto* button = Control<QToolButton>(Panel(form), "InternalBtn");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        TFormHook hook({[](TModalForm& overview) { Control<QPushButton>(overview, "CloseButton")->click(); }});
        button->click();
        EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{c.Caption});
        EXPECT_TRUE(SimulationRunning);
        form.StopRequest();
        form_.reset();
    }
}

TEST_F(PanelWindowTest, RunOnlyProgramTakesThePanelCaptionAsItsTitle)
{
    {
        TForm1& form = Create();
        Panel(form).Title = "Pumpe";
        form.SaveProject(Program() + "Pumpe.prj");
    }
    const QString name = QCoreApplication::applicationName();
    TForm1& form = Create();
    RunOnlyMode = true;
    ASSERT_TRUE(form.OpenProject(Program() + "Pumpe.prj"));
    EXPECT_EQ(QCoreApplication::applicationName(), "Pumpe");
    // Closing the panel closes the program instead.
    int closes = 0;
    Panel(form).OnCloseRequest = [&] { ++closes; };
    EXPECT_FALSE(Panel(form).close());
    EXPECT_EQ(closes, 1);
    RunOnlyMode = false;
    QCoreApplication::setApplicationName(name);
}

} // namespace
