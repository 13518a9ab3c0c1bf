// Simulation control of the main window: the start sequence, the two ways of
// stepping the board (the free-running loop of speed "Fast" and one step per
// 1 ms tick of speed "Slow"), the 50 ms tick with the step rate, and the stop.
#include "shell/MainForm.h"
#include "shell/ProgressWindow.h"

#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "hardware/links/LinkPools.h"
#include "engine/Publics.h"
#include "engine/ShellHooks.h"
#include "panel/framework/HintBox.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/FlagScope.h"
#include "platform/IniFile.h"
#include "platform/MouseCursor.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/ScreenCursors.h"
#include "project/RunStateFile.h"
#include "shell/BoardMouse.h"
#include "shell/HardwareSettings.h"
#include "shell/MainMenu.h"
#include "shell/Settings.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLHiTimer.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <utility>
#include <vector>

namespace {

// Steps between two looks at the window messages in the fast loop.
constexpr Int64 FastLoopMessageInterval = 17;
// Calls of the message processing before and after a slow step.
constexpr int SlowTickMessageCalls = 100;
// 50 ms ticks per display of the step rate.
constexpr Integer TicksPerRateDisplay = 20;
// "9999 Hz"; from 10000 on kilohertz with one decimal.
AnsiString StepRateText(Int64 rate)
{
    if (rate < 10000)
        return std::to_string(rate) + " Hz";
    return LocaliseDecimalSeparator(FixedPointText(static_cast<double>(rate) / 1000.0, 1)) + " kHz";
}

// What the handlers post in turn is done too, up to the burst's length.
void ProcessMessageBurst()
{
    for (int call = 0; call < SlowTickMessageCalls; ++call)
        QCoreApplication::processEvents();
}

// Raises and activates a shown window; a hidden one stays hidden.
void BringToFront(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
}

// Counts a piece of simulation code on the stack for the life of the object.
struct TRunScope {
    explicit TRunScope(int& depth) : Depth(depth) { ++Depth; }
    ~TRunScope() { --Depth; }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;
    int& Depth;
};


} // namespace

IBoardStep& TForm1::MainStep() const
{
    return *MainBoard;
}

void TForm1::SB_StartClick()
{
    StartArmed = true;
}

void TForm1::SB_StartMouseMove()
{
    if (StartArmed)
        StartSimulation();
}

void TForm1::StartRequest()
{
    if (SimulationRunning && !HoldsRunRequests())
        return;
    StartSimulation();
}

void TForm1::StopRequest()
{
    if (!SimulationRunning && !HoldsRunRequests()) {
        // Nothing runs: a start still on its way is called off, and what
        // hangs at the pointer to be placed is taken back, as the right
        // button takes it back (a large copy takes its time to go: the board
        // runs that as the last step of the paste or duplicate).
        heldRun_ = TRunRequest::None;
        SB_Stop->SetPressed(true);
        if (CurrentBoard && CurrentBoard->Mode == TBoardMode::Placing)
            Guarded([this] { CurrentBoard->EndMouseEditing(); });
        return;
    }
    Guarded([this] { SB_StopClick(); });
}

void TForm1::ReleaseHeldRequest()
{
    if (heldRun_ == TRunRequest::None)
        return;
    // From the event loop, when the operation that held it has returned; a
    // request that meets another hold there waits for that one.
    QMetaObject::invokeMethod(this, [this] {
        switch (std::exchange(heldRun_, TRunRequest::None)) {
        case TRunRequest::Start: StartRequest(); break;
        case TRunRequest::Stop: StopRequest(); break;
        case TRunRequest::None: break;
        }
    }, Qt::QueuedConnection);
}

bool TForm1::LongOperation(const std::function<void()>& work, const std::function<void()>& cancel,
                           const AnsiString& title, bool stoppable)
{
    const bool locking = !editorLocked_;
    if (locking)
        LockEditor(true);
    // The windows' first turn comes a tenth of a second into this operation,
    // whenever the one before ended.
    const bool outermost = waitDepth_ == 0;
    if (outermost) {
        lastYield_ = longStarted_ = QueryPerformanceCounter();
        longTitle_ = title;
        if (ProgressWindow && !title.empty())
            ProgressWindow->BeginCommand(title, stoppable);
    }
    TRunScope holding(holdDepth_);
    TRunScope waiting(waitDepth_);
    std::function<void()> outer = std::exchange(cancelWait_, cancel);
    // The progress window the command showed goes with it, on every way out.
    const auto end = [&] {
        cancelWait_ = std::move(outer);
        if (outermost && ProgressWindow && !longTitle_.empty()) {
            ProgressWindow->EndCommand();
            ProgressWindow->Close();
        }
        if (outermost)
            longTitle_.clear();
        if (locking && !SimulationRunning)
            LockEditor(false);
    };
    try {
        work();
    } catch (...) {
        end();
        throw;
    }
    end();
    return !CloseTimer->isActive() && !closed_;
}

bool TForm1::YieldToWindows()
{
    // The preparation's own steps let every window in; the editor is locked
    // and a start or a stop asked for meanwhile is held (the stop is what
    // ends the wait).
    if (startPreparing_) {
        QCoreApplication::processEvents();
        return heldRun_ != TRunRequest::Stop && !CloseTimer->isActive() && !closed_;
    }
    // Only an operation that a close waits for lets messages in: any other
    // would have the close take its project away under it.
    if (waitDepth_ == 0)
        return true;
    const bool command = ProgressWindow && !longTitle_.empty();
    // Stopped, the command ends at its next step that can take its work
    // back; until then the windows get no turn, which would only make the
    // user wait longer for the end he asked for (a turn may paint the board
    // and the panel).
    if (command && ProgressWindow->StopRequested())
        return false;
    const Int64 now = QueryPerformanceCounter();
    // A command shows its progress from half a second in, whether or not its
    // own steps report any.
    if (command && !ProgressWindow->isVisible() && now - longStarted_ >= QueryPerformanceFrequency() / 2)
        ProgressWindow->Start(longTitle_, true);
    if (now - lastYield_ >= QueryPerformanceFrequency() / 10) {
        lastYield_ = now;
        // Shown with its stop button, the progress window takes the input;
        // the other windows' input waits until the command is over.
        const bool stopping = command && ProgressWindow->isVisible() && ProgressWindow->Stoppable();
        QCoreApplication::processEvents(stopping ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    const bool closing = CloseTimer->isActive() || closed_;
    return !(closing && closeStopsLong_) && !(command && ProgressWindow->StopRequested());
}

void TForm1::StartSimulation()
{
    // Nothing starts on a board the close takes away.
    if (!MainBoard || closed_ || CloseTimer->isActive())
        return;
    // A start or a stop processes window messages while it prepares or
    // stops the board, and so do the waits: a start requested from there
    // would work on that board half-done. It comes once they are over.
    if (HoldsRunRequests()) {
        heldRun_ = TRunRequest::Start;
        StartArmed = false;
        return;
    }
    SB_Start->SetPressed(true);
    {
        TRunScope scope(runDepth_);
        const TFlagScope changing(runChanging_, true);
        try {
            // Before anything here processes window messages (the
            // preparation, a device that waits while it opens): a key or a
            // click that arrives meanwhile finds no board it may edit.
            if (!SimulationRunning) {
                LockEditor(true);
                // A large board takes its time to save and prepare: from the
                // first moment the progress window says that a start is under
                // way (meanwhile the editor is locked and F9 does nothing).
                if (ShellHooks.Progress.Start)
                    ShellHooks.Progress.Start("Start...", true);
            }
            const struct TProgressEnd {
                ~TProgressEnd()
                {
                    if (ShellHooks.Progress.Close)
                        ShellHooks.Progress.Close();
                }
            } progressEnd;
            // The panel returns to these bounds in edit mode.
            Frontplatte->RememberNormalBounds();
            if (!RunOnlyMode) {
                SaveBackup();
            } else {
                TIniFile devices(ProgramFolder() + "Settings/HARDWARE.INI");
                Integer counter = 1;
                ReadHardwareSettings(*MainBoard, devices, counter);
            }
            StartArmed = false;
            if (SimulationRunning)
                return;

            Status->setText(QStringLiteral("Start..."));
            Status->repaint();
            {
                TWaitCursor wait;
                const TFlagScope preparing(startPreparing_, true);
                MainStep().PrepareSimulation();   // leaves nothing prepared when it fails
                boardPrepared_ = true;
                MeasuredStepRate = 0;
            }
            CurrentDesign->DeselectIndex(-1);
            CurrentDesign->SortByZOrder();
            Frontplatte->SetRunMode(true);
            if (CurrentBoard->View)
                CurrentBoard->View->SetBoardCursor(crMagnifier);
            // Shown, but the keyboard stays where the start came from (F9 in
            // the editor, then Esc and Ctrl+S, act there); a run-only program
            // has no other window.
            ShowPanelWindow(RunOnlyMode);
            MainStep().SetStepCounter(0);
            TickCounter = 0;
            UCLHiTimer1->SetEnabled(true);
            SimulationRunning = true;
            SimTimer->SetEnabled(true);
            MainStep().SetRunning(true);
            CurrentBoard->Repaint();
            // The states of the last run, before any message can lead to a
            // step: the first step follows the reset and these states. The
            // file is read once, for the panel and the board alike.
            TRunStateFile states(ProjectFileName, MainStep(), Frontplatte.get());
            if (Frontplatte->AutoSave()) {
                Frontplatte->LoadDefaultSettings(states);
                // The file may hold a window of a screen no longer attached.
                KeepPanelOnScreen();
            } else {
                Frontplatte->ResetElementsToDefault();
            }
            ShowPanelWindow(RunOnlyMode);
            MainStep().LoadComponentStates(states, 0);
            CurrentDesign->RefreshTransparency(nullptr);
            if (QWidget* panel = Frontplatte->Window())
                panel->repaint();
            StartLinkServers();
            Frontplatte->StartWebLink();
        } catch (const EOperationCancelled&) {
            // A stop or a close while a device waited for its peer: the
            // start is called off, with nothing to report.
            AbortRun();
            return;
        } catch (const std::exception& error) {
            AbortSimulation(error);
            return;
        }
    }
    // The buttons show what runs, whatever was clicked meanwhile; a stop
    // asked for during the start comes now.
    if (SimulationRunning)
        SB_Start->SetPressed(true);
    ReleaseHeldRequest();
    if (cbSpeed->currentIndex() == 0)
        RunFastLoop();
}

void TForm1::RunFastLoop()
{
    TRunScope scope(runDepth_);
    try {
        while (SimulationRunning && SimSpeedFast) {
            MainStep().Step();
            if (MainStep().StepCounter() % FastLoopMessageInterval == 0)
                QCoreApplication::processEvents();
        }
    } catch (const std::exception& error) {
        AbortSimulation(error);
    }
}

void TForm1::SimTimerTimer()
{
    if (SimTimerBusy || runHeld_ || !MainBoard || CloseTimer->isActive())
        return;
    TRunScope scope(runDepth_);
    SimTimerBusy = true;
    SimTimer->SetEnabled(false);
    try {
        ProcessMessageBurst();
        if (SimulationRunning && !SimSpeedFast) {
            MainStep().Step();
            ProcessMessageBurst();
        }
    } catch (const std::exception& error) {
        SimTimerBusy = false;
        AbortSimulation(error);
        return;
    }
    SimTimerBusy = false;
    if (SimulationRunning)
        SimTimer->SetEnabled(true);
}

void TForm1::UCLHiTimer1Timer()
{
    if (!MainBoard || runHeld_ || CloseTimer->isActive() || !SimulationRunning)
        return;
    TRunScope scope(runDepth_);
    try {
        if (++TickCounter >= TicksPerRateDisplay) {
            MeasuredStepRate = static_cast<double>(MainStep().StepCounter());
            Status->setText(AnsiToQString(StepRateText(MainStep().StepCounter())));
            Status->repaint();
            TickCounter = 0;
            MainStep().SetStepCounter(0);
        }
        MainStep().Tick();
        BoardMouse->ShowHoveredPin();
    } catch (const std::exception& error) {
        AbortSimulation(error);
    }
}

void TForm1::SB_StopClick()
{
    // A start still preparing the board, a stop under way, the board a
    // configuration request prepares again, a wait: the stop comes once
    // they are over.
    if (HoldsRunRequests()) {
        heldRun_ = TRunRequest::Stop;
        return;
    }
    StopRun();
}

void TForm1::StopRun()
{
    SimTimer->SetEnabled(false);
    if (!SimulationRunning)
        return;
    // A large board takes its time to stop: from half a second in the
    // progress window says so, and the windows paint meanwhile. Once begun,
    // the stop ends (a close waits for it).
    LongOperation(
        [&] {
            const TFlagScope closeWaits(closeStopsLong_, false);
            UCLHiTimer1->SetEnabled(false);
            SimulationRunning = false;
            const TFlagScope changing(runChanging_, true);

            // Every part of the stop runs; the first error is raised at the end.
            std::exception_ptr failure;
            auto attempt = [&failure](const std::function<void()>& part) {
                try {
                    part();
                } catch (...) {
                    if (!failure)
                        failure = std::current_exception();
                }
            };
            attempt([this] { SaveRunState(MainStep(), Frontplatte.get(), ProjectFileName); });
            attempt([this] { Frontplatte->SetRunMode(false); });
            if (CurrentBoard->View)
                CurrentBoard->View->SetBoardCursor(0);
            Status->setText(QStringLiteral("---"));
            // Whichever way the stop came (button, key, close, error), the buttons show it.
            SB_Stop->SetPressed(true);
            if (MainMenu)
                MainMenu->BoardModeChange();
            attempt([this] {
                // The level drawing goes; the switch stays on for the next start.
                if (MainStep().LineStatesSwitch())
                    MainStep().SetShowLineStates(false);
            });
            attempt([this] { MainStep().StopSimulation(); });
            // Each run builds its connections anew.
            attempt([] { StopLinkPools(); });
            boardPrepared_ = false;
            MainStep().SetRunning(false);
            CurrentBoard->Repaint();
            attempt([this] {
                Frontplatte->ShowPanel(CurrentDesign);
                Frontplatte->SetWebMode(Frontplatte->WebMode());
                if (!Frontplatte->AutoSave())
                    Frontplatte->ResetElementsToDefault();
                // On top, but the keyboard stays where the stop came from: a stop
                // from the main window goes back to editing there.
                if (QWidget* panel = Frontplatte->Window(); panel && panel->isVisible())
                    panel->raise();
            });
            // Only now: the devices' stop may wait for its hardware and process
            // window messages meanwhile.
            if (!RunOnlyMode)
                LockEditor(false);
            else if (MainMenu)
                MainMenu->UpdateCommandStates();
            // Whatever was clicked while the devices stopped, the buttons show the
            // stop; a start asked for meanwhile comes now.
            SB_Stop->SetPressed(true);
            ReleaseHeldRequest();
            if (failure)
                std::rethrow_exception(failure);
        },
        nullptr, "Stop...", false);
}

void TForm1::AbortSimulation(const std::exception& error)
{
    AbortRun();
    ShowError(error);
}

void TForm1::AbortRun()
{
    try {
        StopRun();
    } catch (...) {
        // The first error is the one to report.
    }
    // What was asked for during the broken start or step is dropped with it.
    heldRun_ = TRunRequest::None;
    // Whatever part of the start or stop ran, nothing of the run is left.
    SimTimer->SetEnabled(false);
    UCLHiTimer1->SetEnabled(false);
    SimulationRunning = false;
    StartArmed = false;
    if (boardPrepared_ && MainBoard) {
        try {
            MainStep().StopSimulation();
        } catch (...) {
        }
    }
    StopLinkPools();
    boardPrepared_ = false;
    if (MainBoard)
        MainStep().SetRunning(false);
    if (!RunOnlyMode)
        LockEditor(false);
    try {
        Frontplatte->SetRunMode(false);
    } catch (...) {
    }
    Status->setText(QStringLiteral("---"));
    SB_Stop->SetPressed(true);
}

void TForm1::cbSpeedChange()
{
    // The fast loop would step the board a configuration request prepares.
    if (runHeld_) {
        heldSpeed_ = true;
        return;
    }
    SimSpeedFast = cbSpeed->currentIndex() == 0;
    WriteSpeedSetting(SimSpeedFast);
    if (SimSpeedFast)
        RunFastLoop();
    else
        SimTimer->SetEnabled(SimulationRunning);
}

void TForm1::LockEditor(bool running)
{
    editorLocked_ = running;
    ToolBar1->setEnabled(!running);
    for (QAction* menu : menuBar()->actions())
        menu->setEnabled(!running);
    // The library and the edit modes; the start, stop, display and speed controls stay.
    std::vector<QWidget*> locked = {SB_Bibliothek, BiboButton,   cb_NurText,   SearchBtn,
                                    sb_BiboPlus,   sb_BiboMinus, MakroPathEdit};
    if (MainMenu)
        for (TUCLSpeedButton* mode : MainMenu->ModeButtons())
            locked.push_back(mode);
    for (QWidget* control : locked)
        if (control)
            control->setEnabled(!running);
    if (Bibo)
        Bibo->update();
    // The boards take no edits; the mouse over them zooms and shows wire values.
    for (TPlatine* board : OpenBoards)
        if (auto* view = dynamic_cast<TPlatineView*>(board->View))
            view->SetLocked(running);
    if (!running)
        BoardMouse->PinHintBox->hide();
    // The commands themselves, not only their menus: their keys and the
    // board's pop-up menu reach them too.
    if (MainMenu)
        MainMenu->UpdateCommandStates();
}

void TForm1::SB_Hilo1Click()
{
    MainStep().SetLineStatesSwitch(SB_HILO->Pressed());
    if (SimulationRunning) {
        MainStep().SetShowLineStates(SB_HILO->Pressed());
        BringToFront(Frontplatte->Window());
    }
}

void TForm1::SB_StatusClick()
{
    MainStep().SetComponentStatesSwitch(SB_Status->Pressed());
    MainStep().SetShowComponentStates(SB_Status->Pressed());
    BringToFront(Frontplatte->Window());
}
