#include <gtest/gtest.h>

#include "components/analog/BT_SimStop.h"
#include "components/digital/BT_Gatter.h"
#include "dialogs/ModalForm.h"
#include "engine/Globals.h"
#include "engine/PlatineView.h"
#include "engine/Publics.h"
#include "engine/StateKeys.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "shell/MainForm.h"
#include "shell/OnlineUpdate.h"
#include "panel/framework/Frontplatte.h"
#include "shell/PortHardware.h"
#include "shell/Settings.h"
#include "shell/ShellFixture.h"
#include "support/ChildProcess.h"
#include "support/RealXServer.h"
#include "support/TestBoard.h"
#include "support/TestNames.h"
#include "project/ProjectFile.h"
#include "engine/Bibo.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/links/IO_PureTCP.h"
#include "shell/ProgressWindow.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpeedButton.h"
#include "ui/controls/UCLHiTimer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QFileDialog>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class TFault { None, Reset, Step, Tick, Stop };

// Watches the run from inside the circuit: counts its steps and ticks, notes
// what it saw at its first step, reads its input, and raises where told.
class TBTRunProbe : public TGrundBT {
    ZK_CLASS(TBTRunProbe, TGrundBT)

public:
    TBTRunProbe()
    {
        SetInputCount(1);
        Designator = "RP";
        NeedsTimerTick = true;
    }

    Int64 Steps = 0;
    Integer Resets = 0;
    Integer Ticks = 0;
    Integer Stops = 0;
    Integer Loaded = -1;
    bool InputLow = true;
    struct {
        Integer Resets = -1, Ticks = -1, Loaded = -1;
        bool Running = false;
    } AtFirstStep;

    static inline std::function<void(TBTRunProbe&)> OnStep;
    static inline std::function<void(TBTRunProbe&)> OnStopped;
    static inline TFault Fault = TFault::None;
    static inline Int64 FaultStep = 1;

    void ResetForStart() override
    {
        ++Resets;
        Steps = 0;
        if (Fault == TFault::Reset)
            throw std::runtime_error("probe reset failed");
    }
    void Calculate() override
    {
        if (Steps == 0)
            AtFirstStep = {Resets, Ticks, Loaded, SimulationRunning};
        ++Steps;
        InputLow = InputLow && !InputLogic(0);
        if (Fault == TFault::Step && Steps == FaultStep)
            throw std::runtime_error("probe step failed");
        if (OnStep)
            OnStep(*this);
    }
    void TimerTick() override
    {
        ++Ticks;
        if (Fault == TFault::Tick)
            throw std::runtime_error("probe tick failed");
    }
    void SimulationStopped() override
    {
        ++Stops;
        if (OnStopped)
            OnStopped(*this);
        if (Fault == TFault::Stop)
            throw std::runtime_error("probe stop failed");
    }
    AnsiString Section(const AnsiString& board) const { return board + "." + Designator + std::to_string(Number); }
    void SaveState(TCustomIniFile& ini, const AnsiString& board) override
    {
        ini.WriteInteger(Section(board), "Steps", static_cast<Integer>(Steps));
        ini.WriteInteger(Section(board), "Loaded", Loaded);
    }
    void LoadState(TCustomIniFile& ini, const AnsiString& board, Integer) override
    {
        Loaded = ini.ReadInteger(Section(board), "Loaded", -1);
    }
    // The run-state file keeps the keys a class declares: the one the probe
    // reads back among them.
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& board) const override
    {
        keys.Add(Section(board), {"Steps", "Loaded"});
    }
};

// An inverter and an AND gate in a chain ending at the probe: with the
// inverter's input open the probe reads low, once the start has linked the
// nets that the file holds as wires.
class SimulationTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        RegisterClass(TBTRunProbe::StaticClass());
        RegisterRows(GateRows());
        RegisterClass(TBTPortHardware::StaticClass());
        TBTRunProbe::OnStep = nullptr;
        TBTRunProbe::OnStopped = nullptr;
        TBTRunProbe::Fault = TFault::None;
        WriteGates(Program() + "Gatter.prj", false);
    }
    void TearDown() override
    {
        TBTRunProbe::OnStep = nullptr;
        TBTRunProbe::OnStopped = nullptr;
        TBTRunProbe::Fault = TFault::None;
        if (form_) {
            form_->SB_StopClick();
            Control<TUCLHiTimer>(*form_, "SimTimer")->SetEnabled(false);
        }
        TShellFixture::TearDown();
    }

    void WriteGates(const AnsiString& fileName, bool compiled, bool withHardware = false)
    {
        TTestBoard test;
        auto* inverter = test.Place("TBTInverter", 100, 100);
        auto* gate = test.Place("TBTAnd", 400, 100);
        auto* probe = test.Place<TBTRunProbe>(800, 100);
        test.Connect(inverter, 0, gate, 0);
        test.Connect(gate, 0, probe, 0);
        if (withHardware)
            test.Place<TBTPortHardware>(100, 600);
        TFileStream file(QtFileName(fileName).toStdString(), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, compiled);
        test.Board().WriteObjects(file, writer, false);
        // A project file ends with the panel's two blocks.
        TFrontplatte panel;
        panel.RootDesign()->WriteToStream(file, writer);
        panel.WriteToStream(file, writer);
    }

    void SetSpeed(bool fast) { WriteFile("Settings/SPEED.INI", fast ? "[Speed]\r\nFast=1\r\n" : "[Speed]\r\nFast=0\r\n"); }

    // The development program with the gates open.
    TForm1& OpenGates(bool fast)
    {
        SetSpeed(fast);
        TForm1& form = Create();
        form.OpenProject(Program() + "Gatter.prj");
        return form;
    }
    static TBTRunProbe* Probe(TForm1& form)
    {
        for (TBauteil* object : form.MainBoard->Objects)
            if (auto* probe = dynamic_cast<TBTRunProbe*>(object))
                return probe;
        return nullptr;
    }
    // Lets the timers deliver until done says so; false when that takes
    // unreasonably long (a hang, not a measurement).
    template <class Done>
    static bool ProcessUntil(Done done)
    {
        QElapsedTimer patience;
        patience.start();
        while (!done()) {
            if (patience.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }
    // Runs the action from the message processing of the running loop.
    static void Later(TForm1& form, std::function<void()> action)
    {
        QMetaObject::invokeMethod(&form, std::move(action), Qt::QueuedConnection);
    }

    static void ExpectStopped(TForm1& form)
    {
        EXPECT_FALSE(SimulationRunning);
        EXPECT_FALSE(Control<TUCLHiTimer>(form, "SimTimer")->Enabled());
        EXPECT_FALSE(Control<TUCLHiTimer>(form, "UCLHiTimer1")->Enabled());
        EXPECT_FALSE(form.MainBoard->Running());
        EXPECT_EQ(Control<QLabel>(form, "Status")->text(), QStringLiteral("---"));
        EXPECT_TRUE(Control<TUCLSpeedButton>(form, "SB_Stop")->Pressed());
        EXPECT_TRUE(Control<QToolBar>(form, "ToolBar1")->isEnabled());
        EXPECT_TRUE(Control<QMenu>(form, "Datei1")->menuAction()->isEnabled());
        EXPECT_FALSE(static_cast<TPlatineView*>(Control<QStackedWidget>(form, "Panel4")->currentWidget())->Locked());
        EXPECT_TRUE(form.findChild<QWidget*>("StandardBtn")->isEnabled());
        EXPECT_TRUE(form.findChild<QWidget*>("BiboButton")->isEnabled());
    }
};

TEST_F(SimulationTest, FastLoopShowsTheStepRateAndStopsFromInside)
{
    enum class TStopBy { Button, Escape };
    for (TStopBy stopBy : {TStopBy::Button, TStopBy::Escape}) {
        SCOPED_TRACE(stopBy == TStopBy::Button ? "stop button" : "escape key");
        TForm1& form = OpenGates(true);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        const AnsiString project = form.ProjectFileName;
        bool editorLocked = false;
        bool stopPosted = false;
        QString rate;
        TBTRunProbe::OnStep = [&](TBTRunProbe& probe) {
            editorLocked = !Control<QToolBar>(form, "ToolBar1")->isEnabled() && !Control<QMenu>(form, "Datei1")->menuAction()->isEnabled()
                           && static_cast<TPlatineView*>(Control<QStackedWidget>(form, "Panel4")->currentWidget())->Locked() && Control<QComboBox>(form, "cbSpeed")->isEnabled()
                           && Control<TUCLSpeedButton>(form, "SB_Stop")->isEnabled() && !form.findChild<QWidget*>("StandardBtn")->isEnabled()
                           && !form.findChild<QWidget*>("BiboButton")->isEnabled();
            if (stopPosted || !Control<QLabel>(form, "Status")->text().endsWith("Hz"))
                return;
            stopPosted = true;
            rate = Control<QLabel>(form, "Status")->text();
            Later(form, [&form, stopBy] {
                if (stopBy == TStopBy::Button)
                    QTest::mouseClick(Control<TUCLSpeedButton>(form, "SB_Stop"), Qt::LeftButton);
                else   // the panel window is in front while the circuit runs
                    QTest::keyClick(form.Frontplatte->Window(), Qt::Key_Escape);
            });
        };
        form.StartRequest();   // returns when the loop has ended

        TBTRunProbe* probe = Probe(form);
        ASSERT_TRUE(stopPosted);
        EXPECT_TRUE(editorLocked);
        EXPECT_TRUE(QRegularExpression("^(\\d+ Hz|\\d+[.,]\\d kHz)$").match(rate).hasMatch()) << rate.toStdString();
        EXPECT_GT(MeasuredStepRate, 0.0);
        EXPECT_TRUE(probe->InputLow);
        EXPECT_EQ(probe->Stops, 1);
        ExpectStopped(form);
        // The backup of the start, entered like any saved project; the project keeps its name.
        EXPECT_TRUE(FileExists(Program() + "Backup.prj"));
        EXPECT_EQ(form.History.Entry(0), Program() + "Backup.prj");
        EXPECT_EQ(form.ProjectFileName, project);
    }
}

// The simulation stop ends the run from inside the step through the hook the
// main window installs, as the stop button does.
TEST_F(SimulationTest, AStopComponentEndsTheRunFromInside)
{
    TForm1& form = OpenGates(true);
    auto* stop = dynamic_cast<TBTStop*>(CreateComponent("TBTStop"));
    stop->X = 2000;
    stop->Y = 2000;
    stop->LayoutPins();
    stop->Board = form.MainBoard;
    form.MainBoard->Objects.Append(stop);
    form.MainBoard->CreatePinStubs(stop);
    TBTRunProbe::OnStep = [stop](TBTRunProbe& probe) {
        // The open input reads high; inverted it reads low: a falling edge.
        if (probe.Steps == 5)
            stop->Inputs[0].Inverted = true;
    };
    form.StartRequest();   // returns when the loop has ended
    EXPECT_EQ(Probe(form)->Steps, 5);
    EXPECT_EQ(Probe(form)->Stops, 1);
    ExpectStopped(form);
}

TEST_F(SimulationTest, FirstStepFollowsTheResetAndTheRetainedStates)
{
    WriteFile("GATTER_Default.set", "[MAIN.RP1]\r\nLoaded=42\r\n");
    TForm1& form = OpenGates(false);
    TBTRunProbe* probe = Probe(form);
    QElapsedTimer sinceStart;
    sinceStart.start();
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    // Nothing stepped or ticked inside the start. (The slow speed's first
    // timer turn takes the messages due before its step: on a loaded machine
    // a 50 ms tick may be one of them.)
    EXPECT_EQ(probe->Steps, 0);
    EXPECT_EQ(probe->Ticks, 0);
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= 3; }));
    EXPECT_EQ(probe->AtFirstStep.Resets, 1);
    EXPECT_EQ(probe->AtFirstStep.Loaded, 42);
    EXPECT_TRUE(probe->AtFirstStep.Running);
    // No rate before a whole second has passed (a loaded machine may take
    // that long for three steps).
    if (sinceStart.elapsed() < 900) {
        EXPECT_EQ(MeasuredStepRate, 0.0);
    }

    form.StopRequest();
    ExpectStopped(form);
    TIniFile states(Program() + "GATTER_Default.set");
    EXPECT_EQ(states.ReadInteger("MAIN.RP1", "Steps", -1), probe->Steps);
}

TEST_F(SimulationTest, SlowSpeedMakesAtMostOneStepPerTick)
{
    TForm1& form = OpenGates(false);
    TBTRunProbe* probe = Probe(form);
    Int64 ticks = 0;
    Control<TUCLHiTimer>(form, "SimTimer")->SetOnTimer([&](TPersistent*) {
        ++ticks;
        form.SimTimerTimer();
    });
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= 30; }));
    EXPECT_LE(probe->Steps, ticks);
    EXPECT_TRUE(probe->InputLow);
    form.StopRequest();
    ExpectStopped(form);
    const Int64 stepped = probe->Steps;
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->Steps, stepped);
}

// A slow tick processes the pending messages a hundred times before and after
// its step, so what a handler posts in turn is done before the next step.
TEST_F(SimulationTest, ASlowTickLetsChainedMessagesFinishBeforeTheNextStep)
{
    TForm1& form = OpenGates(false);
    TBTRunProbe* probe = Probe(form);
    Control<TUCLHiTimer>(form, "SimTimer")->SetOnTimer([](TPersistent*) {});   // the test gives the ticks
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    constexpr int ChainLength = 10;
    int done = 0;
    std::function<void(int)> post = [&](int left) {
        Later(form, [&, left] {
            ++done;
            if (left > 1)
                post(left - 1);
        });
    };
    TBTRunProbe::OnStep = [&](TBTRunProbe&) {
        TBTRunProbe::OnStep = nullptr;
        post(ChainLength);
    };
    const Int64 before = probe->Steps;
    form.SimTimerTimer();
    EXPECT_EQ(probe->Steps, before + 1);
    EXPECT_EQ(done, ChainLength);
    form.StopRequest();
}

TEST_F(SimulationTest, SpeedChangesWhileRunningSwitchBetweenLoopAndTimer)
{
    TForm1& form = OpenGates(false);
    TBTRunProbe* probe = Probe(form);
    form.StartRequest();
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= 2; }));

    // "Fast" enters the loop from the speed box; "Slow" chosen inside it ends the loop.
    Int64 enteredAt = -1;
    TBTRunProbe::OnStep = [&](TBTRunProbe& p) {
        if (enteredAt < 0)
            enteredAt = p.Steps;
        if (p.Steps == enteredAt + 1000)
            Later(form, [&form] { Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1); });
    };
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(0);
    TBTRunProbe::OnStep = nullptr;
    EXPECT_TRUE(SimulationRunning);
    EXPECT_FALSE(SimSpeedFast);
    EXPECT_GE(probe->Steps, enteredAt + 1000);
    EXPECT_EQ(ReadFile("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
    EXPECT_TRUE(Control<TUCLHiTimer>(form, "SimTimer")->Enabled());
    const Int64 afterLoop = probe->Steps;
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= afterLoop + 3; }));   // the timer steps again
    form.StopRequest();

    // Stopped, a change only stores the choice.
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(0);
    EXPECT_TRUE(SimSpeedFast);
    EXPECT_FALSE(SimulationRunning);
    EXPECT_EQ(ReadFile("Settings/SPEED.INI"), "[Speed]\r\nFast=1\r\n");
}

TEST_F(SimulationTest, StatusShowsTheRateOnceASecond)
{
    const struct {
        Integer Steps;
        AnsiString Label;
    } cases[] = {
        {0, "0 Hz"},
        {9999, "9999 Hz"},
        {10000, LocaliseDecimalSeparator("10.0") + " kHz"},
        {10049, LocaliseDecimalSeparator("10.0") + " kHz"},
        {1234567, LocaliseDecimalSeparator("1234.6") + " kHz"},
    };
    TForm1& form = OpenGates(false);
    auto* status = Control<QLabel>(form, "Status");
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    TBTRunProbe* probe = Probe(form);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Steps);
        status->setText("?");
        form.MainBoard->SetStepCounter(c.Steps);
        form.TickCounter = 0;
        for (int tick = 1; tick < 20; ++tick)
            form.UCLHiTimer1Timer();
        EXPECT_EQ(status->text(), QStringLiteral("?"));
        form.UCLHiTimer1Timer();
        EXPECT_EQ(status->text(), AnsiToQString(c.Label));
        EXPECT_EQ(MeasuredStepRate, c.Steps);
        EXPECT_EQ(form.MainBoard->StepCounter(), 0);
        EXPECT_EQ(form.TickCounter, 0);
    }
    EXPECT_EQ(probe->Ticks, 20 * static_cast<Integer>(std::size(cases)));
}

TEST_F(SimulationTest, ComponentErrorStopsTheRunCleanlyWithAnErrorBox)
{
    const struct {
        TFault Fault;
        bool Fast;
        Int64 AtStep;
        const char* Message;
    } cases[] = {
        {TFault::Reset, true, 1, "probe reset failed"},
        {TFault::Step, true, 5000, "probe step failed"},   // deep in the fast loop
        {TFault::Step, false, 3, "probe step failed"},
        {TFault::Tick, false, 1, "probe tick failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        SCOPED_TRACE(c.Fast ? "fast" : "slow");
        TForm1& form = OpenGates(c.Fast);
        TBTRunProbe::Fault = c.Fault;
        TBTRunProbe::FaultStep = c.AtStep;
        TModalHook hook(std::vector<TModalAnswer>{});
        form.StartRequest();
        ASSERT_TRUE(ProcessUntil([&] { return !hook.Requests().empty(); }));
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, c.Message);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONERROR);
        ExpectStopped(form);
        QCoreApplication::processEvents();

        // The next start runs.
        TBTRunProbe::Fault = TFault::None;
        Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
        form.StartRequest();
        EXPECT_TRUE(SimulationRunning);
        form.StopRequest();
    }
}

TEST_F(SimulationTest, ErrorOfAStopHookStillStopsEverything)
{
    TForm1& form = OpenGates(false);
    form.StartRequest();
    TBTRunProbe::Fault = TFault::Stop;
    TModalHook hook(std::vector<TModalAnswer>{});
    QTest::mouseClick(Control<TUCLSpeedButton>(form, "SB_Stop"), Qt::LeftButton);
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_EQ(hook.Requests()[0].Text, "probe stop failed");
    ExpectStopped(form);
    EXPECT_TRUE(FileExists(Program() + "GATTER_Default.set"));   // the states were saved all the same
}

TEST_F(SimulationTest, ClosingWhileRunningStopsFirstAndClosesASecondLater)
{
    TForm1& form = OpenGates(true);
    form.show();
    // An edit: the close has something to save.
    Probe(form)->X += 20;
    TBTRunProbe::OnStep = [&](TBTRunProbe& probe) {
        if (probe.Steps == 2000)
            Later(form, [&form] { form.close(); });
    };
    form.StartRequest();
    TBTRunProbe::OnStep = nullptr;
    EXPECT_FALSE(form.Closed());
    EXPECT_TRUE(Control<QTimer>(form, "CloseTimer")->isActive());
    ExpectStopped(form);
    // Ticks of a pending close are left alone.
    form.SimTimerTimer();
    EXPECT_FALSE(form.SimTimerBusy);

    TModalHook hook({TModalAnswer::Button(IDNO)});
    ASSERT_TRUE(ProcessUntil([&] { return form.Closed(); }));
    EXPECT_EQ(hook.Requests().size(), 1u);   // the save prompt of the repeated close
    EXPECT_EQ(form.MainBoard, nullptr);
}

// A run changes nothing of the project: after a save, a start and a stop
// leave nothing marked changed, and closing asks nothing.
TEST_F(SimulationTest, ARunAfterASaveLeavesNothingToSave)
{
    TForm1& form = OpenGates(false);
    form.show();
    ASSERT_TRUE(form.Speichern1Click());
    EXPECT_FALSE(ProjectModified);
    form.StartRequest();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(form)->Steps >= 3; }));
    form.StopRequest();
    EXPECT_FALSE(ProjectModified);
    TModalHook hook(std::vector<TModalAnswer>{});
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(hook.Requests().empty());
}

TEST_F(SimulationTest, StartButtonStartsOnTheMouseMoveAfterTheClick)
{
    TForm1& form = OpenGates(false);
    auto* start = Control<TUCLSpeedButton>(form, "SB_Start");
    auto* stop = Control<TUCLSpeedButton>(form, "SB_Stop");
    form.show();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(form.StartArmed);
    EXPECT_FALSE(SimulationRunning);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), start->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(start, &move);
    EXPECT_TRUE(SimulationRunning);
    EXPECT_FALSE(form.StartArmed);
    // Start and stop latch in turn.
    EXPECT_TRUE(start->Pressed());
    EXPECT_FALSE(stop->Pressed());
    form.StopRequest();
    EXPECT_TRUE(stop->Pressed());
    EXPECT_FALSE(start->Pressed());
}

TEST_F(SimulationTest, CommandLineSwitchStartsTheOpenedProject)
{
    SetSpeed(false);
    TForm1& form = Create({Path("Gatter.prj"), "/Run"});
    form.show();
    EXPECT_FALSE(SimulationRunning);   // started from the message loop
    ASSERT_TRUE(ProcessUntil([] { return SimulationRunning; }));
    EXPECT_TRUE(Control<TUCLSpeedButton>(form, "SB_Start")->Pressed());
    TBTRunProbe* probe = Probe(form);
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= 2; }));
    form.StopRequest();
}

TEST_F(SimulationTest, RunOnlyCopyStartsWithItsDeviceConnectionsAndStaysLocked)
{
    SetSpeed(false);
    WriteGates(Program() + "comp.mod", true, true);
    WriteFile("Settings/HARDWARE.INI", "[1.HW1]\r\nPort=7\r\n");
    TForm1& form = Create({}, "Anlage");
    form.show();
    ASSERT_FALSE(form.Closed());
    ASSERT_TRUE(ProcessUntil([] { return SimulationRunning; }));
    EXPECT_FALSE(FileExists(Program() + "Backup.prj"));
    TBTPortHardware* hardware = nullptr;
    for (TBauteil* object : form.MainBoard->Objects)
        if (auto* h = dynamic_cast<TBTPortHardware*>(object))
            hardware = h;
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->Device().Port, 7);
    TBTRunProbe* probe = Probe(form);
    ASSERT_TRUE(ProcessUntil([&] { return probe->Steps >= 2; }));
    form.StopRequest();
    EXPECT_FALSE(SimulationRunning);
    EXPECT_FALSE(Control<QToolBar>(form, "ToolBar1")->isEnabled());   // a compiled program has no editor to give back
}

// Every control the editor lock names is disabled while running and given
// back at the stop; the start, stop, display and speed controls stay.
TEST_F(SimulationTest, TheRunLocksEveryEditingControlAndGivesItBack)
{
    TForm1& form = OpenGates(false);
    const struct {
        const char* Name;
        bool Locked;
    } controls[] = {
        {"ToolBar1", true},     {"SB_Bibliothek", true}, {"BiboButton", true}, {"cb_NurText", true},
        {"SearchBtn", true},    {"sb_BiboPlus", true},   {"sb_BiboMinus", true}, {"MakroPathEdit", true},
        {"StandardBtn", true},  {"LineBtn", true},       {"ZoomBtn", true},    {"SB_Start", false},
        {"SB_Stop", false},     {"SB_HILO", false},      {"SB_Status", false}, {"cbSpeed", false},
    };
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    for (const auto& c : controls) {
        QWidget* control = form.findChild<QWidget*>(c.Name);
        ASSERT_NE(control, nullptr) << c.Name;
        EXPECT_EQ(control->isEnabled(), !c.Locked) << c.Name << " while running";
    }
    EXPECT_FALSE(Control<QMenu>(form, "Datei1")->menuAction()->isEnabled());
    form.StopRequest();
    for (const auto& c : controls)
        EXPECT_TRUE(form.findChild<QWidget*>(c.Name)->isEnabled()) << c.Name << " after the stop";
}

// Every way a key or a command reaches a board, tried while the circuit runs
// with the main window active: none of them changes the board, and the run
// stops cleanly afterwards.
struct TLockPath {
    const char* Name;
    bool Selected;   // the whole board selected before the press
    void (*Press)(TForm1& form);
};

QWidget* BoardView(TForm1& form)
{
    return Control<QStackedWidget>(form, "Panel4")->currentWidget();
}

void Keys(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(BoardView(form), key, modifiers);
}

const TLockPath LockPaths[] = {
    {"CtrlA", false, [](TForm1& form) { Keys(form, Qt::Key_A, Qt::ControlModifier); }},
    {"CtrlX", true, [](TForm1& form) { Keys(form, Qt::Key_X, Qt::ControlModifier); }},
    {"CtrlC", true, [](TForm1& form) { Keys(form, Qt::Key_C, Qt::ControlModifier); }},
    {"CtrlV", false, [](TForm1& form) { Keys(form, Qt::Key_V, Qt::ControlModifier); }},
    {"CtrlD", true, [](TForm1& form) { Keys(form, Qt::Key_D, Qt::ControlModifier); }},
    {"Del", true, [](TForm1& form) { Keys(form, Qt::Key_Delete, Qt::NoModifier); }},
    {"CtrlDel", true, [](TForm1& form) { Keys(form, Qt::Key_Delete, Qt::ControlModifier); }},
    {"ShiftPgUp", true, [](TForm1& form) { Keys(form, Qt::Key_PageUp, Qt::ShiftModifier); }},
    {"ShiftPgDown", true, [](TForm1& form) { Keys(form, Qt::Key_PageDown, Qt::ShiftModifier); }},
    {"CtrlN", false, [](TForm1& form) { Keys(form, Qt::Key_N, Qt::ControlModifier); }},
    // "&Bearbeiten", "&Löschen" from the keyboard.
    {"EditMenu", true,
     [](TForm1& form) {
         Keys(form, Qt::Key_B, Qt::AltModifier);
         if (QWidget* menu = QApplication::activePopupWidget()) {
             QTest::keyClick(menu, Qt::Key_L);
             if (QApplication::activePopupWidget())
                 QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
         }
     }},
    {"DeleteButton", true,
     [](TForm1& form) {
         auto* bar = Control<QToolBar>(form, "ToolBar1");
         QTest::mouseClick(bar->widgetForAction(Control<QAction>(form, "ToolButton9")), Qt::LeftButton);
     }},
    {"PasteButton", false,
     [](TForm1& form) {
         auto* bar = Control<QToolBar>(form, "ToolBar1");
         QTest::mouseClick(bar->widgetForAction(Control<QAction>(form, "ToolButton8")), Qt::LeftButton);
     }},
    // The board's pop-up menu, its "Löschen" chosen where it shows.
    {"PopupMenu", true,
     [](TForm1& form) {
         const TBauteil& first = *form.MainBoard->Objects.front();
         const QPoint at(first.X + 5 - form.MainBoard->ScrollX, first.Y + 5 - form.MainBoard->ScrollY);
         QTest::mouseClick(static_cast<TPlatineView*>(BoardView(form))->viewport(), Qt::RightButton, {}, at);
         if (Control<QMenu>(form, "BauteilMenu")->isVisible())
             Control<QAction>(form, "Lschen2")->trigger();
     }},
    {"SearchDoubleClick", false,
     [](TForm1& form) {
         auto* results = Control<TUCLImageListBox>(form, "SearchResultListbox");
         results->SetItemIndex(0);
         const QPoint at = results->visualItemRect(results->item(0)).center();
         QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, at);
     }},
    {"SearchPopup", false,
     [](TForm1& form) {
         Control<TUCLImageListBox>(form, "SearchResultListbox")->SetItemIndex(0);
         emit Control<QMenu>(form, "SearchPopup")->aboutToShow();
         Control<QAction>(form, "SearchAdd")->trigger();
     }},
    // A pick from the palette placed with a click on the board.
    {"Palette", false,
     [](TForm1& form) {
         TBibo& palette = *form.Bibo;
         const TPoint sample =
             palette.Mapping().LPtoDP(TPoint{palette.StripWidth / 2, palette.Entries.at(0)->GetBounds().Top + 30});
         QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(sample.X, sample.Y));
         QTest::mouseClick(static_cast<TPlatineView*>(BoardView(form))->viewport(), Qt::LeftButton, {}, QPoint(300, 300));
     }},
};

struct TSpeedRow {
    const char* Name;
    bool Fast;
};
const TSpeedRow Speeds[] = {{"Slow", false}, {"Fast", true}};

class RunLockFixture : public SimulationTest {
protected:
    // The gates open, the main window active, the clipboard filled, the
    // search list showing the library's entries.
    TForm1& Prepared(bool fast)
    {
        EXPECT_TRUE(QDir(folder_.path()).mkpath("EXP_BIBO"));
        WriteLibraryFile(Program() + "EXP_BIBO/gatter.bib", {"TBTInverter"});
        TForm1& form = OpenGates(fast);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        OpenCategory(form, "Gatter");
        form.MainBoard->Objects.SelectAll(true);
        Keys(form, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(form.MainBoard->ClipboardFilled());
        form.MainBoard->Objects.SelectAll(false);
        QTest::mouseClick(Control<TUCLSpeedButton>(form, "SearchBtn"), Qt::LeftButton);
        return form;
    }
    // Runs the press from the message processing of the running circuit,
    // with the main window active, and stops the run a little later.
    static void WhileRunning(TForm1& form, const std::function<void()>& press)
    {
        bool pressed = false;
        TBTRunProbe::OnStep = [&](TBTRunProbe&) {
            if (std::exchange(pressed, true))
                return;
            Later(form, [&form, &press] {
                QApplication::setActiveWindow(&form);
                press();
                QTimer::singleShot(100, &form, [&form] { form.StopRequest(); });
            });
        };
        form.StartRequest();
        EXPECT_TRUE(ProcessUntil([] { return !SimulationRunning; }));
        TBTRunProbe::OnStep = nullptr;
    }
};

class RunLockTest : public RunLockFixture,
                    public ::testing::WithParamInterface<std::tuple<TLockPath, TSpeedRow>> {};

TEST_P(RunLockTest, NothingEditsTheRunningBoard)
{
    const auto& [path, speed] = GetParam();
    TModalHook noSave({TModalAnswer::Button(IDNO)});
    TForm1& form = Prepared(speed.Fast);
    std::vector<TBauteil*> objects;
    std::vector<bool> selected;
    WhileRunning(form, [&, &path = path] {
        ASSERT_EQ(QApplication::activeWindow(), &form);
        form.MainBoard->Objects.SelectAll(path.Selected);
        objects = form.MainBoard->Objects.List();
        for (const TBauteil* object : objects)
            selected.push_back(object->IsSelected());
        path.Press(form);
    });
    ExpectStopped(form);
    EXPECT_EQ(form.MainBoard->Objects.List(), objects);
    for (std::size_t i = 0; i < objects.size() && i < form.MainBoard->Objects.size(); ++i)
        EXPECT_EQ(form.MainBoard->Objects[i]->IsSelected(), selected[i]) << i;
    EXPECT_NE(form.MainBoard->Mode, TBoardMode::Placing);
    ASSERT_NE(Probe(form), nullptr);
    EXPECT_GT(Probe(form)->Steps, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RunLockTest, ::testing::Combine(::testing::ValuesIn(LockPaths), ::testing::ValuesIn(Speeds)),
                         TRowPairName());

// Every place where a start, a stop or a box shown from the step processes
// window messages, with what may arrive there: a command key, a drag on the
// board, the panel's start key, the end requested from outside. Nothing of it
// changes the board half-way, starts a second run inside the first or ends
// the program under the operation; the operation finishes as without it.
struct TLongPlace {
    const char* Name;
    // Runs the operation on the running (Running) or stopped gates; arrive
    // is called from the message processing inside it.
    bool Running;
    void (*Run)(TForm1& form, const std::function<void()>& arrive);
    // The board runs after it, prepared this often.
    bool RunsAfter;
    Integer Preparations;
};

// An update server that takes the connection and says nothing: the check
// waits for its greeting. Arrived is called inside that wait; the connection
// then closes and the check ends as with a server that failed.
class TSilentUpdateServer {
public:
    explicit TSilentUpdateServer(std::function<void()> arrived) : arrived_(std::move(arrived))
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            ++Connections;
            if (arrived_)
                arrived_();
            socket->abort();
            socket->deleteLater();
        });
    }
    AnsiString Address() const { return "ftp://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }
    int Connections = 0;

private:
    std::function<void()> arrived_;
    QTcpServer server_;
};

const TLongPlace LongPlaces[] = {
    // The preparation keeps the program responsive on its own.
    {"Start", false,
     [](TForm1& form, const std::function<void()>& arrive) {
         QMetaObject::invokeMethod(&form, arrive, Qt::QueuedConnection);
         form.StartRequest();
     },
     true, 1},
    // A device that waits for its hardware while it stops.
    {"Stop", true,
     [](TForm1& form, const std::function<void()>& arrive) {
         TBTRunProbe::OnStopped = [&form, arrive](TBTRunProbe&) {
             QMetaObject::invokeMethod(&form, arrive, Qt::QueuedConnection);
             ProcessMessages();
         };
         form.StopRequest();
         TBTRunProbe::OnStopped = nullptr;
     },
     false, 1},
    // A component's message box, whose own loop processes the messages.
    {"BoxFromTheStep", true,
     [](TForm1& form, const std::function<void()>& arrive) {
         bool shown = false;
         TModalHook box([&](const TModalRequest&) {
             QMetaObject::invokeMethod(&form, arrive, Qt::QueuedConnection);
             ProcessMessages();
             return TModalAnswer::Button(IDOK);
         });
         TBTRunProbe::OnStep = [&shown](TBTRunProbe&) {
             if (!std::exchange(shown, true))
                 MessageBox("Probe", "Zentrika", MB_OK);
         };
         EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown; }, 30000));
         TBTRunProbe::OnStep = nullptr;
     },
     true, 1},
    // A device that waits for its hardware inside a step (TIOPort::WaitMs
    // lets the messages in as this does).
    {"DeviceWaitInTheStep", true,
     [](TForm1& form, const std::function<void()>& arrive) {
         bool waited = false;
         TBTRunProbe::OnStep = [&form, &arrive, &waited](TBTRunProbe&) {
             if (std::exchange(waited, true))
                 return;
             QMetaObject::invokeMethod(&form, arrive, Qt::QueuedConnection);
             ProcessMessages();
         };
         EXPECT_TRUE(QTest::qWaitFor([&waited] { return waited; }, 30000));
         TBTRunProbe::OnStep = nullptr;
     },
     true, 1},
    // The start-up update check waiting for its server on the stopped board.
    {"UpdateCheck", false,
     [](TForm1& form, const std::function<void()>& arrive) {
         TSilentUpdateServer server(arrive);
         form.SettingsIni->WriteString("OPTIONS", "UpdateServer", server.Address());
         AutoUpdateCheck(form);
         EXPECT_EQ(server.Connections, 1);
     },
     false, 0},
};

struct TArrival {
    const char* Name;
    void (*Arrive)(TForm1& form);
    const TLockPath* Path = nullptr;   // else a way of the run lock's table, with its selection
};

const TArrival Arrivals[] = {
    {"CtrlA_CtrlX",
     [](TForm1& form) {
         Keys(form, Qt::Key_A, Qt::ControlModifier);
         Keys(form, Qt::Key_X, Qt::ControlModifier);
     }},
    {"CtrlA_Del",
     [](TForm1& form) {
         Keys(form, Qt::Key_A, Qt::ControlModifier);
         Keys(form, Qt::Key_Delete, Qt::NoModifier);
     }},
    // The first component dragged away with the mouse.
    {"BoardDrag",
     [](TForm1& form) {
         const TRect bounds = form.MainBoard->Objects.front()->GetBounds();
         const TPoint centre = form.MainBoard->BoardToParent({(bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2});
         const QPoint from(centre.X, centre.Y), to = from + QPoint(60, 60);
         QWidget* viewport = static_cast<TPlatineView*>(BoardView(form))->viewport();
         QTest::mousePress(viewport, Qt::LeftButton, {}, from);
         for (const QPoint at : {from + QPoint(5, 5), to}) {
             QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(viewport, &move);
         }
         QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
     }},
    {"PanelF9", [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_F9); }},
    // The session ends the program (SIGTERM).
    {"EndRequest", [](TForm1& form) { form.EndOnRequest(); }},
};

// These and every way a key or a command reaches a board.
std::vector<TArrival> EveryArrival()
{
    std::vector<TArrival> all(std::begin(Arrivals), std::end(Arrivals));
    for (const TLockPath& path : LockPaths)
        all.push_back({path.Name, nullptr, &path});
    return all;
}

class LongOperationLockTest : public RunLockFixture,
                              public ::testing::WithParamInterface<std::tuple<TLongPlace, TArrival>> {};

TEST_P(LongOperationLockTest, WhatArrivesInsideFindsNothingHalfDone)
{
    const TLongPlace& place = std::get<0>(GetParam());
    const TArrival& arrival = std::get<1>(GetParam());
    TModalHook noSave({TModalAnswer::Button(IDNO)});
    TForm1& form = Prepared(false);
    if (place.Running) {
        form.StartRequest();
        ASSERT_TRUE(SimulationRunning);
        ASSERT_TRUE(ProcessUntil([&] { return Probe(form)->Steps > 0; }));
    }
    const std::vector<TBauteil*> objects = form.MainBoard->Objects.List();
    std::vector<TPoint> places;
    for (const TBauteil* object : objects)
        places.push_back({object->X, object->Y});
    bool arrived = false;
    place.Run(form, [&] {
        arrived = true;
        QApplication::setActiveWindow(&form);
        if (arrival.Path) {
            form.MainBoard->Objects.SelectAll(arrival.Path->Selected);
            arrival.Path->Press(form);
        } else {
            arrival.Arrive(form);
        }
    });

    ASSERT_TRUE(arrived) << "nothing processed the messages";
    ASSERT_EQ(form.MainBoard->Objects.List(), objects);
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ((TPoint{objects[i]->X, objects[i]->Y}), places[i]) << i;
    EXPECT_NE(form.MainBoard->Mode, TBoardMode::Placing);
    TBTRunProbe* probe = Probe(form);
    // One preparation of the one run, one stop of it; none where nothing runs.
    EXPECT_EQ(probe->Resets, place.Preparations);
    // The end stops a run first and comes back once the operation is over.
    if (std::string_view(arrival.Name) == "EndRequest") {
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(ProcessUntil([&form] { return !form.isVisible(); }));
        // The closed window has let go of its board.
        EXPECT_FALSE(SimulationRunning);
        EXPECT_FALSE(Control<TUCLHiTimer>(form, "SimTimer")->Enabled());
        EXPECT_FALSE(Control<TUCLHiTimer>(form, "UCLHiTimer1")->Enabled());
        return;
    }
    EXPECT_EQ(SimulationRunning, place.RunsAfter);
    EXPECT_EQ(probe->Stops, place.Preparations - (SimulationRunning ? 1 : 0));
    if (SimulationRunning) {
        EXPECT_TRUE(form.MainBoard->Running());
        EXPECT_TRUE(Control<TUCLHiTimer>(form, "UCLHiTimer1")->Enabled());
        EXPECT_FALSE(Control<QToolBar>(form, "ToolBar1")->isEnabled());
    } else {
        ExpectStopped(form);
    }
    form.StopRequest();
    ExpectStopped(form);
    EXPECT_EQ(form.MainBoard->Objects.List(), objects);
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, LongOperationLockTest, ::testing::Combine(::testing::ValuesIn(LongPlaces), ::testing::ValuesIn(EveryArrival())),
                         TRowPairName());

// The arrivals of the table above do edit a stopped board: the table's
// rows would show nothing if they did not.
TEST_F(RunLockFixture, TheArrivalsEditAStoppedBoard)
{
    for (const TArrival& arrival : Arrivals) {
        if (std::string_view(arrival.Name) == "PanelF9" || std::string_view(arrival.Name) == "EndRequest")
            continue;
        SCOPED_TRACE(arrival.Name);
        TModalHook noSave({TModalAnswer::Button(IDNO)});
        TForm1& form = Prepared(false);
        const std::vector<TBauteil*> objects = form.MainBoard->Objects.List();
        const TPoint first{objects.front()->X, objects.front()->Y};
        arrival.Arrive(form);
        const bool moved = !form.MainBoard->Objects.empty() &&
                           (TPoint{form.MainBoard->Objects.front()->X, form.MainBoard->Objects.front()->Y} != first);
        EXPECT_TRUE(form.MainBoard->Objects.List() != objects || moved);
    }
}

// A start or a stop asked for while a start prepares the board or a stop
// waits for its devices comes once that is over, the last one asked; the
// buttons show what runs.
TEST_F(RunLockFixture, AStartOrStopAskedForDuringAStartOrStopComesOnceItIsOver)
{
    const auto esc = [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_Escape); };
    const auto f9 = [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_F9); };
    const auto stopButton = [](TForm1& form) { QTest::mouseClick(Control<TUCLSpeedButton>(form, "SB_Stop"), Qt::LeftButton); };
    const auto startButton = [](TForm1& form) {
        auto* start = Control<TUCLSpeedButton>(form, "SB_Start");
        QTest::mouseClick(start, Qt::LeftButton);
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), start->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(start, &move);
    };
    const struct {
        const char* Name;
        bool DuringStart;
        std::vector<void (*)(TForm1&)> Asks;
        bool Runs;          // at the end
        Integer Resets;     // preparations of the board in all
    } cases[] = {
        {"Esc during the start", true, {esc}, false, 1},
        {"the stop button during the start", true, {stopButton}, false, 1},
        {"Esc, then F9 during the start", true, {esc, f9}, true, 1},
        {"F9 during the start", true, {f9}, true, 1},
        {"F9 during the stop", false, {f9}, true, 2},
        {"the start button during the stop", false, {startButton}, true, 2},
        {"F9, then Esc during the stop", false, {f9, esc}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TModalHook noSave({TModalAnswer::Button(IDNO)});
        TForm1& form = Prepared(false);
        TBTRunProbe* probe = Probe(form);
        const auto ask = [&form, &c] {
            QApplication::setActiveWindow(form.Frontplatte->Window());
            for (auto* a : c.Asks)
                a(form);
        };
        bool asked = false;
        if (c.DuringStart) {
            QMetaObject::invokeMethod(&form, [&] { asked = true; ask(); }, Qt::QueuedConnection);
            form.StartRequest();
        } else {
            form.StartRequest();
            ASSERT_TRUE(SimulationRunning);
            TBTRunProbe::OnStopped = [&](TBTRunProbe&) {
                if (std::exchange(asked, true))
                    return;
                QMetaObject::invokeMethod(&form, ask, Qt::QueuedConnection);
                ProcessMessages();
            };
            form.StopRequest();
            TBTRunProbe::OnStopped = nullptr;
        }
        ASSERT_TRUE(asked);
        // Once the operation is over, the request comes from the event loop.
        ASSERT_TRUE(ProcessUntil([&] { return SimulationRunning == c.Runs && probe->Resets == c.Resets; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(SimulationRunning, c.Runs);
        EXPECT_EQ(probe->Resets, c.Resets);
        EXPECT_EQ(probe->Stops, c.Resets - (c.Runs ? 1 : 0));
        EXPECT_EQ(Control<TUCLSpeedButton>(form, "SB_Start")->Pressed(), c.Runs);
        EXPECT_EQ(Control<TUCLSpeedButton>(form, "SB_Stop")->Pressed(), !c.Runs);
        if (c.Runs) {
            EXPECT_FALSE(Control<QToolBar>(form, "ToolBar1")->isEnabled());
            form.StopRequest();
        }
        ExpectStopped(form);
        EXPECT_FALSE(Control<TUCLSpeedButton>(form, "SB_Start")->Pressed());
        form_.reset();
    }
}

// The start the command line asks for follows the start-up update check, and
// whatever arrives while the check waits for its server is held until it is
// over: a close ends the program with nothing started (the project's board
// is gone then), a stop calls the start off, a start comes once.
TEST_F(SimulationTest, TheCommandLineStartWaitsForTheUpdateCheckAndWhatArrivesInIt)
{
    const struct {
        const char* Name;
        void (*Arrive)(TForm1& form);
        bool Closes;
        bool Runs;
    } cases[] = {
        {"nothing", [](TForm1&) {}, false, true},
        {"F9", [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_F9); }, false, true},
        {"Esc", [](TForm1& form) { QTest::keyClick(&form, Qt::Key_Escape); }, false, false},
        {"F9, then Esc",
         [](TForm1& form) {
             QTest::keyClick(form.Frontplatte->Window(), Qt::Key_F9);
             QTest::keyClick(form.Frontplatte->Window(), Qt::Key_Escape);
         },
         false, false},
        {"the close box", [](TForm1& form) { form.close(); }, true, false},
        {"the end from outside", [](TForm1& form) { form.EndOnRequest(); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Path("Backup.prj"));
        SetSpeed(false);
        bool arrived = false;
        TForm1* shown = nullptr;
        TSilentUpdateServer server([&] {
            arrived = true;
            EXPECT_FALSE(SimulationRunning);
            c.Arrive(*shown);
        });
        WriteFile("Settings/EXPKIT.INI",
                  QByteArray("[OPTIONS]\r\nUpdateInfo=1\r\nUpdateServer=") + server.Address().c_str() + "\r\n");
        TModalHook noQuestions(std::vector<TModalAnswer>{});
        TForm1& form = Create({Path("Gatter.prj"), "/run"});
        shown = &form;
        form.show();
        ASSERT_TRUE(ProcessUntil([&] { return arrived; }));
        // The check ends with the connection, and what it held comes after it.
        ASSERT_TRUE(ProcessUntil([&] {
            return c.Closes ? form.Closed() : Control<QToolBar>(form, "ToolBar1")->isEnabled() || SimulationRunning;
        }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(SimulationRunning, c.Runs);
        EXPECT_EQ(form.Closed(), c.Closes);
        EXPECT_TRUE(noQuestions.Requests().empty());
        // Only a start writes the backup.
        EXPECT_EQ(QFile::exists(Path("Backup.prj")), c.Runs);
        EXPECT_TRUE(QDir(Path("")).entryList({"Backup.prj.~*"}).isEmpty());
        if (!c.Closes) {
            ASSERT_NE(Probe(form), nullptr);
            EXPECT_EQ(Probe(form)->Resets, c.Runs ? 1 : 0);
            EXPECT_EQ(Control<TUCLSpeedButton>(form, "SB_Start")->Pressed(), c.Runs);
            form.StopRequest();
            ExpectStopped(form);
        }
        form_.reset();
    }
}

// The panel's configuration button stops the running board for the settings
// overview and prepares it again after it, while the run goes on: no step or
// tick meets the board meanwhile (in the dialog's own message loop or in the
// preparation's), the first step follows the new reset, and a speed change
// or a stop that arrives in the preparation comes after it.
TEST_F(RunLockFixture, AConfigurationRequestHoldsTheRunUntilTheBoardIsPreparedAgain)
{
    const struct {
        const char* Name;
        void (*Arrive)(TForm1& form);
        bool Stops;
    } arrivals[] = {
        {"none", [](TForm1&) {}, false},
        {"speed Fast", [](TForm1& form) { Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(0); }, true},
        {"Esc on the panel", [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_Escape); }, true},
    };
    for (const auto& a : arrivals) {
        SCOPED_TRACE(a.Name);
        TModalHook noSave({TModalAnswer::Button(IDNO)});
        TForm1& form = Prepared(false);
        form.StartRequest();
        ASSERT_TRUE(SimulationRunning);
        TBTRunProbe* probe = Probe(form);
        ASSERT_TRUE(ProcessUntil([&] { return probe->Steps > 0 && probe->Ticks > 0; }));
        Int64 stepsInDialog = -1;
        Integer ticksInDialog = -1;
        bool arrived = false;
        TFormHook overview({[&](TModalForm&) {
            const Int64 steps = probe->Steps;
            const Integer ticks = probe->Ticks;
            // Long enough for the step timer and the 50 ms tick to come.
            QTest::qWait(120);
            stepsInDialog = probe->Steps - steps;
            ticksInDialog = probe->Ticks - ticks;
            // Delivered in the preparation after the dialog.
            Later(form, [&] {
                arrived = true;
                a.Arrive(form);
            });
        }});
        form.Frontplatte->OnConfiguration();
        ASSERT_TRUE(arrived);
        EXPECT_EQ(stepsInDialog, 0);
        EXPECT_EQ(ticksInDialog, 0);
        EXPECT_EQ(probe->Resets, 2);
        EXPECT_EQ(probe->Stops, 1);
        EXPECT_TRUE(SimulationRunning);
        if (a.Stops) {
            QTimer::singleShot(0, &form, [&form] { form.StopRequest(); });
        } else {
            ASSERT_TRUE(ProcessUntil([&] { return probe->Steps > 0; }));
            EXPECT_EQ(probe->AtFirstStep.Resets, 2);
            form.StopRequest();
        }
        EXPECT_TRUE(ProcessUntil([] { return !SimulationRunning; }));
        ExpectStopped(form);
        EXPECT_EQ(probe->Stops, 2);
        form_.reset();
    }
}

// The keyboard stays where the user has it: F9, Esc and Ctrl+S typed in the
// editor start, stop and save there, and after opening a project Ctrl+A
// selects. Every key goes where the keyboard is, as a user's keys do.
TEST_F(SimulationTest, TheEditorKeepsTheKeyboardThroughStartStopAndOpen)
{
    TForm1& form = OpenGates(false);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.FocusBoard();
    const auto type = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        QTest::keyClick(keyboard, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    };
    const QString project = QtFileName(form.ProjectFileName);
    ASSERT_TRUE(QFile::remove(project));
    // A key that reaches the wrong window may open a dialog: it is closed and
    // counted, so that a failure ends the test instead of stalling the run.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    closer.start(100);

    type(Qt::Key_F9);
    ASSERT_TRUE(SimulationRunning);
    EXPECT_EQ(QApplication::activeWindow(), &form);
    EXPECT_TRUE(form.Frontplatte->Window()->isVisible());
    type(Qt::Key_Escape);
    ExpectStopped(form);
    type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(project));

    form.OpenReporting(form.ProjectFileName);
    EXPECT_EQ(QApplication::activeWindow(), &form);
    type(Qt::Key_A, Qt::ControlModifier);
    for (TBauteil* object : form.MainBoard->Objects)
        EXPECT_TRUE(object->Selected);
    EXPECT_EQ(dialogs, 0);
}

// A TCP port on 127.0.0.1 that listens and never answers: its queue of
// connections not yet taken is full, so the kernel drops the next one's
// request and a connect waits for its whole time-out.
class TUnansweredTcpPort {
public:
    TUnansweredTcpPort()
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof local;
        Ready = listener_ >= 0 && ::bind(listener_, reinterpret_cast<const sockaddr*>(&local), size) == 0 &&
                ::listen(listener_, 0) == 0 &&
                ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
                ::connect(filler_, reinterpret_cast<const sockaddr*>(&local), size) == 0;
        Port = ntohs(local.sin_port);
    }
    ~TUnansweredTcpPort()
    {
        ::close(filler_);
        ::close(listener_);
    }
    TUnansweredTcpPort(const TUnansweredTcpPort&) = delete;
    TUnansweredTcpPort& operator=(const TUnansweredTcpPort&) = delete;

    bool Ready = false;
    Word Port = 0;

private:
    int listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// The board's raw TCP client of a peer at a local port.
TPureTCP* AddTcpClient(TForm1& form, Word port)
{
    auto* tcp = new TPureTCP();
    tcp->Host = "127.0.0.1";
    tcp->PortNumber = port;
    form.MainBoard->InsertObject(TBTHardware::CreateHolding(tcp));
    return tcp;
}

// A start whose raw TCP client waits for a peer that never answers: the
// progress window names the peer, the windows answer, and the stop button,
// Escape on the panel or the close calls the start off at once. Nothing of
// the run begins; no error is told.
TEST_F(SimulationTest, AStartWaitingForAPeerShowsItAndTakesStopAndClose)
{
    TUnansweredTcpPort peer;
    ASSERT_TRUE(peer.Ready);
    const struct {
        const char* Name;
        void (*Leave)(TForm1& form);
        bool Closes;
    } ways[] = {
        {"stop button", [](TForm1& form) { QTest::mouseClick(Control<TUCLSpeedButton>(form, "SB_Stop"), Qt::LeftButton); }, false},
        {"Escape on the panel", [](TForm1& form) { QTest::keyClick(form.Frontplatte->Window(), Qt::Key_Escape); }, false},
        {"close", [](TForm1& form) { form.close(); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        TModalHook noSave({TModalAnswer::Button(IDNO)});
        TForm1& form = OpenGates(true);
        TPureTCP* tcp = AddTcpClient(form, peer.Port);
        form.show();
        TProgressWindow progress(&form);
        QString waiting;
        bool painted = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            // A start that waited the connect out runs: it is stopped, and
            // the test fails below.
            if (SimulationRunning) {
                form.StopRequest();
                return;
            }
            if (!waiting.isEmpty() || !ProgressWindow || !ProgressWindow->isVisible() ||
                !ProgressWindow->Title().contains(QString::number(peer.Port)))
                return;
            waiting = ProgressWindow->Title();
            // The windows paint while the start waits.
            form.repaint();
            painted = true;
            way.Leave(form);
        });
        user.start(10);
        form.StartRequest();
        user.stop();
        EXPECT_EQ(waiting, "Verbinde mit 127.0.0.1:" + QString::number(peer.Port) + "...");
        EXPECT_TRUE(painted);
        TBTRunProbe* probe = Probe(form);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->Steps, 0);
        EXPECT_FALSE(tcp->Connection && tcp->Connection->Client.Connected());
        ExpectStopped(form);
        if (way.Closes) {
            EXPECT_TRUE(ProcessUntil([&form] { return !form.isVisible(); }));
        }
        EXPECT_TRUE(std::none_of(noSave.Requests().begin(), noSave.Requests().end(), [](const TModalRequest& r) {
            return r.Kind == TModalKind::MessageBox && r.Text.find("cancel") != AnsiString::npos;
        }));
    }
}

// The same with the user's own keys in a real window: F9 starts, and while
// the start waits for the peer the window takes Escape, which stops it.
TEST_F(SimulationTest, EscapeTypedDuringAStartWaitingForAPeerStopsIt)
{
    if (!OnRealXServer())
        return;
    TUnansweredTcpPort peer;
    ASSERT_TRUE(peer.Ready);
    TForm1& form = OpenGates(true);
    AddTcpClient(form, peer.Port);
    form.show();
    TProgressWindow progress(&form);
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound));
    form.FocusBoard();
    bool escaped = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (SimulationRunning) {
            form.StopRequest();
            return;
        }
        if (escaped || !ProgressWindow || !ProgressWindow->Title().contains(QString::number(peer.Port)))
            return;
        escaped = true;
        UserInput({"key", "Escape"});
    });
    user.start(10);
    UserInput({"key", "F9"});
    // F9 starts inside this wait; the start returns once Escape stopped it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return escaped && !form.MainBoard->Running() &&
                                       Control<QToolBar>(form, "ToolBar1")->isEnabled(); },
                                RealXServerBound));
    user.stop();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(Probe(form)->Steps, 0);
    ExpectStopped(form);
}

// Alt+D, the German File menu's access key ("&Datei"), opens that menu after
// a run started with F9 and stopped with Esc, and after opening a project:
// the keyboard stays with the
// editor. A menu shows only on a real window system, so under another
// platform the test runs itself again on an X server of its own.
TEST_F(SimulationTest, AltDOpensTheFileMenuAfterStartStopAndOpen)
{
    if (!OnRealXServer())
        return;
    TForm1& form = OpenGates(false);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound));
    form.FocusBoard();
    auto* fileMenu = Control<QMenu>(form, "Datei1");
    const auto type = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        QTest::keyClick(keyboard, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    };
    const auto fileMenuOpens = [&](const char* after) {
        SCOPED_TRACE(after);
        QWidget* keyboard = QApplication::focusWidget();
        type(Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }, RealXServerBound))
            << "keyboard at " << (keyboard ? keyboard->metaObject()->className() : "nothing");
        fileMenu->close();
        QApplication::processEvents();
    };
    // The run locks the menus; once stopped, the File menu is there again.
    type(Qt::Key_F9);
    ASSERT_TRUE(SimulationRunning);
    type(Qt::Key_Escape);
    ExpectStopped(form);
    fileMenuOpens("F9 and Esc");
    form.OpenReporting(form.ProjectFileName);
    fileMenuOpens("opening the project");
}

// In German, File > Open on a changed board as a user does it in a real
// window: Ctrl+L, "Nein" to the save question clicked, the file typed into
// the file dialog; the main window is active again, and the opened board
// starts at once with the run button's first click, and the next time with
// F9, without a click into the board first.
TEST_F(SimulationTest, AfterNoToTheSaveQuestionTheOpenedBoardStartsAtOnce)
{
    if (!OnRealXServer())
        return;
    WriteGates(Program() + "Zweite.prj", false);
    TForm1& form = OpenGates(false);
    ASSERT_EQ(LanguageIndex, 0);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.FocusBoard();
    const auto number = [](int v) { return std::to_string(v); };
    const auto clickAt = [&](const QWidget& widget) {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        UserInput({"mousemove", number(at.x()), number(at.y()), "click", "1"});
    };
    // The user answers each window as it comes up and has the keyboard;
    // they come inside the command, so a timer watches for them.
    int questions = 0;
    TUserTypesFileName typing(Path("Zweite.prj"));
    QString noCaption;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || QApplication::activeWindow() != modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No) && questions == 0) {
            ++questions;
            noCaption = box->button(QMessageBox::No)->text().remove('&');
            clickAt(*box->button(QMessageBox::No));
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            typing.Look(*files);
        }
    });
    auto* start = Control<TUCLSpeedButton>(form, "SB_Start");
    const struct {
        const char* Name;
        std::function<void()> Start;
    } starts[] = {
        // The button starts at the pointer's next move over it after the
        // click. The move waits until the click was taken: a busy server
        // may deliver a move sent at once before the click's release.
        {"the run button",
         [&] {
             clickAt(*start);
             ASSERT_TRUE(QTest::qWaitFor([&] { return form.StartArmed; }, RealXServerBound)) << "click not taken";
             const QPoint beside = start->mapToGlobal(start->rect().center() + QPoint(2, 2));
             UserInput({"mousemove", number(beside.x()), number(beside.y())});
         }},
        {"F9", [] { UserInput({"key", "F9"}); }},
    };
    for (const auto& way : starts) {
        SCOPED_TRACE(way.Name);
        // A change: the question comes.
        form.MainBoard->Objects[0]->MoveBy({20, 0});
        questions = 0;
        typing.Again();
        form.ProjectFileName.clear();
        user.start(50);
        UserInput({"key", "ctrl+l"});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form.ProjectFileName == Program() + "Zweite.prj" && !QApplication::activeModalWidget();
        }, 20000)) << "not opened; questions " << questions << ", typed " << typing.Typed() << ", returned " << typing.Returned();
        user.stop();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(noCaption, QStringLiteral("Nein"));
        // The dialogs gone, the main window is the one the keys go to again,
        // whatever the window manager does with the focus they leave.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound))
            << "no window of the program active after the open";
        ASSERT_EQ(QApplication::widgetAt(start->mapToGlobal(start->rect().center())), start);
        way.Start();
        EXPECT_TRUE(QTest::qWaitFor([] { return SimulationRunning; }, 10000)) << "not started";
        form.StopRequest();
        ExpectStopped(form);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
}

// F12 in the main window shows the panel window while the circuit runs, as
// its button's hint says.
TEST_F(SimulationTest, F12ActivatesThePanelWindowWhileRunning)
{
    TForm1& form = OpenGates(false);
    form.show();
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    QWidget* panel = form.Frontplatte->Window();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(BoardView(form), Qt::Key_F12);
    EXPECT_TRUE(QTest::qWaitFor([panel] { return QApplication::activeWindow() == panel; }));
    form.StopRequest();
    ExpectStopped(form);
}

// The stop presses the mode button of the mode the shown board is in.
TEST_F(SimulationTest, TheStopShowsTheModeOfTheShownBoard)
{
    TForm1& form = OpenGates(false);
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    form.CurrentBoard->Mode = TBoardMode::Wire;
    form.StopRequest();
    EXPECT_TRUE(Control<TUCLSpeedButton>(form, "LineBtn")->Pressed());
    EXPECT_FALSE(Control<TUCLSpeedButton>(form, "StandardBtn")->Pressed());
}

// Both display switches bring the panel window to the front: the wire
// switch only while running, the component switch always.
TEST_F(SimulationTest, DisplaySwitchesBringThePanelToTheFront)
{
    TForm1& form = OpenGates(false);
    form.show();
    QWidget* panel = form.Frontplatte->Window();
    form.ShowPanelWindow();
    const auto clickLeavesPanelInFront = [&](const char* button) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(Control<TUCLSpeedButton>(form, button), Qt::LeftButton);
        QCoreApplication::processEvents();
        return panel->isActiveWindow();
    };
    EXPECT_FALSE(clickLeavesPanelInFront("SB_HILO"));
    EXPECT_TRUE(clickLeavesPanelInFront("SB_Status"));
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    EXPECT_TRUE(clickLeavesPanelInFront("SB_HILO"));
    EXPECT_TRUE(clickLeavesPanelInFront("SB_Status"));
    form.StopRequest();
}

TEST_F(SimulationTest, DisplaySwitches)
{
    TForm1& form = OpenGates(false);
    auto* hilo = Control<TUCLSpeedButton>(form, "SB_HILO");
    const auto objectsShow = [&form](bool TBauteil::*flag) {
        for (TBauteil* object : form.MainBoard->Objects)
            if (!(object->*flag))
                return false;
        return true;
    };
    // Stopped: the wire states wait for the start, the component states hold at once.
    QTest::mouseClick(hilo, Qt::LeftButton);
    EXPECT_TRUE(form.MainBoard->LineStatesSwitch());
    EXPECT_FALSE(objectsShow(&TBauteil::ShowLineStates));
    QTest::mouseClick(Control<TUCLSpeedButton>(form, "SB_Status"), Qt::LeftButton);
    EXPECT_TRUE(form.MainBoard->ComponentStatesSwitch());
    EXPECT_TRUE(objectsShow(&TBauteil::ShowComponentStates));

    form.StartRequest();
    EXPECT_TRUE(objectsShow(&TBauteil::ShowLineStates));
    QTest::mouseClick(hilo, Qt::LeftButton);   // off while running: at once
    EXPECT_FALSE(objectsShow(&TBauteil::ShowLineStates));
    QTest::mouseClick(hilo, Qt::LeftButton);
    EXPECT_TRUE(objectsShow(&TBauteil::ShowLineStates));
    form.StopRequest();
    // The level drawing goes with the stop; the switch stays for the next start.
    EXPECT_TRUE(form.MainBoard->LineStatesSwitch());
    EXPECT_FALSE(objectsShow(&TBauteil::ShowLineStates));
}

} // namespace
