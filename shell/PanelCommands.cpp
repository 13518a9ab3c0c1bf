// The main window and the front-panel window: the callbacks the panel window
// calls (start, stop, hardware dialog and settings overview, the run-only close),
// showing it and keeping it on the screen.
#include "shell/MainForm.h"

#include "engine/Globals.h"
#include "engine/Platine.h"
#include "panel/framework/Design.h"
#include "platform/FlagScope.h"
#include "shell/EventHook.h"
#include "shell/MainMenu.h"
#include "shell/MaterialsList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

void TForm1::InstallPanelCallbacks(IFrontplatte& panel)
{
    panel.OnStopKey = [this] { StopRequest(); };
    panel.OnStartKey = [this] { StartRequest(); };
    panel.OnSaveKey = [this] {
        if (MainMenu)
            MainMenu->RunCommand("Speichern1");
    };
    // The board stops for the dialog and starts afresh after it.
    const auto onStoppedBoard = [this](void (*dialog)(TForm1&)) {
        return [this, dialog] {
            if (!MainBoard)
                return;
            const bool outermost = !runHeld_;
            Guarded([this, dialog] {
                const bool running = SimulationRunning;
                // The run holds still until the board is prepared again: the
                // dialog's and the preparation's message loops may bring the
                // step timers, a speed change or a stop.
                const TFlagScope held(runHeld_, runHeld_ || running);
                if (running)
                    MainStep().StopSimulation();
                dialog(*this);
                // Prepared afresh: the components and devices take their new settings.
                if (running)
                    MainStep().PrepareSimulation();
            });
            // What the hold kept back comes now, from the event loop.
            if (!outermost)
                return;
            if (heldRun_ == TRunRequest::Stop)
                heldSpeed_ = false;
            ReleaseHeldRequest();
            if (std::exchange(heldSpeed_, false))
                QMetaObject::invokeMethod(this, [this] { Guarded([this] { cbSpeedChange(); }); },
                                          Qt::QueuedConnection);
        };
    };
    panel.OnHardwareDialog = onStoppedBoard([](TForm1& form) {
        if (form.MainMenu)
            form.MainMenu->Commands.HardwareSettingsDialog();
    });
    panel.OnConfiguration = onStoppedBoard(ShowSettingsOverview);
    if (RunOnlyMode)
        panel.OnCloseRequest = [this] { CloseRequest(); };
    // An element's hint goes when the pointer leaves the panel window; it
    // would stay over whatever the user turns to.
    QWidget* window = panel.Window();
    if (auto* hints = dynamic_cast<IPanelHintWindow*>(&panel); hints && window) {
        auto* hook = new TEventHook([hints](QObject*, QEvent* event) {
            if (event->type() == QEvent::Leave)
                hints->ShowHintText(nullptr);
            return false;
        });
        hook->setParent(window);
        window->installEventFilter(hook);
    }
}

void TForm1::ShowPanelWindow(bool takeFocus)
{
    QWidget* window = Frontplatte ? Frontplatte->Window() : nullptr;
    if (!window)
        return;
    // Shown without the focus, a window manager gives a new window none either.
    window->setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    window->show();
    window->raise();
    if (takeFocus)
        window->activateWindow();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TForm1::KeepPanelOnScreen()
{
    QWidget* window = Frontplatte ? Frontplatte->Window() : nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    // The desktop of all screens, so that a window on a second screen at
    // negative coordinates stays there while that screen is attached; less
    // the task bars, which would cover its title.
    const QRect area = screen->availableVirtualGeometry();
    const QRect frame = window->frameGeometry();
    int left = std::max(area.left(), window->x());
    int top = std::max(area.top(), window->y());
    if (left + frame.width() > area.right() + 1)
        left = std::max(area.left(), area.right() + 1 - frame.width());
    if (top + frame.height() > area.bottom() + 1)
        top = std::max(area.top(), area.bottom() + 1 - frame.height());
    window->move(left, top);
}
