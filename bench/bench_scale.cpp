// Large projects: the time of one open, save, close, File > New, wire
// normalisation, start, stop, select all, copy, cut, delete, paste,
// duplicate, tidy-up, drag end and panel group move of a project of N
// objects, and of drawing such a board wire piece by wire piece as the
// editor does. Its board holds gates, each gate with its pin stubs and seven
// wire pieces from its neighbour, and LEDs with their elements on the panel
// (about one object in ten carries an element; every fifth element is
// transparent). The rows measured at several sizes end with the growth
// exponent fitted to them (time ~ N^k): 1 is linear; beside it the exponent
// from 10,000 objects up.
//
// Boards as users build them (BM_User...): the example "Gates" of the
// program folder doubled again and again as a user doubles a board, every
// command given through the main window's own menu items with the window
// painted after it; its panel elements moved beside each other, or (the
// UserStacked rows) left over the ones they copy, as pasted. Each user row
// also tells when the progress window first showed and last went and the
// longest spell the windows went without an event-loop turn, with the load
// (TStepWatch). Offscreen by default; in a real X window with
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench_scale --benchmark_filter=User
#include "BenchWindow.h"
#include "engine/Globals.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "engine/Segment.h"
#include "panel/elements/ElementClasses.h"
#include "panel/framework/Design.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/FileHeader.h"
#include "platform/FreedMemory.h"
#include "platform/Stream.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "shell/EventHook.h"
#include "shell/HookInstall.h"
#include "shell/DoubledExample.h"
#include "support/ProjectRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr Integer GatesPerRow = 100;
constexpr Integer Pitch = 400;
// Every gate has an LED below it, every third gate a second one: 41 objects
// of three gates, four of them with an element.
constexpr Integer ObjectsPerThreeGates = 41;
// The elements' grid on the panel.
constexpr Integer ElementPitch = 30;
constexpr Integer ElementsPerRow = 100;

Integer GatesFor(Integer objects)
{
    return std::max<Integer>(1, objects * 3 / ObjectsPerThreeGates);
}

// An LED with its element, on the board at (x, y) and on the panel in the
// element grid.
void PutLed(TPlatine& board, TDesign* design, Integer x, Integer y)
{
    auto* led = dynamic_cast<TIOBauteil*>(CreateComponent("TBTLed"));
    led->X = x;
    led->Y = y;
    led->LayoutPins();
    led->Board = &board;
    board.Objects.Append(led);
    board.CreatePinStubs(led);
    if (!design)
        return;
    const auto index = static_cast<Integer>(design->Elements.size());
    TFP_Element* element = design->AddElement(led->PanelElementClass);
    element->SetBounds(10 + index % ElementsPerRow * ElementPitch, 10 + index / ElementsPerRow * ElementPitch, 20, 20);
    element->SetBisteTransparent(index % 5 == 0);
    led->SetPanelElement(element);
    element->SetLinkedComponent(led);
}

// Gate g sits on a grid with its LED (and every third gate a second one)
// below; from the second gate of a row on, both inputs are wired from the
// output of the gate before it along two routes that touch nothing else (a
// dot where the two routes leave the output), each piece put on the board
// by wire(board, from, to).
template <class Wire>
void PutGate(TPlatine& board, TDesign* design, Integer g, TIOBauteil* previous, std::vector<TIOBauteil*>& gates,
             Wire wire)
{
    TIOBauteil* gate = CreateComponent(g % 3 == 0 ? "TBTNand" : "TBTExor");
    gate->X = 200 + g % GatesPerRow * Pitch;
    gate->Y = 200 + g / GatesPerRow * Pitch;
    gate->LayoutPins();
    gate->Board = &board;
    board.Objects.Append(gate);
    board.CreatePinStubs(gate);
    gate->SetNumber(g + 1);
    gate->SetSelected(false);
    gates.push_back(gate);
    PutLed(board, design, gate->X, gate->Y + 220);
    if (g % 3 == 0)
        PutLed(board, design, gate->X + 120, gate->Y + 220);
    if (!previous)
        return;
    const TBauteilPin& out = previous->Outputs[0];
    const TBauteilPin& in0 = gate->Inputs[0];
    const TBauteilPin& in1 = gate->Inputs[1];
    const Integer midX = (out.X + in0.X) / 2;
    const TPoint route0[] = {{out.X, out.Y}, {midX, out.Y}, {midX, in0.Y}, {in0.X, in0.Y}};
    const TPoint route1[] = {{out.X, out.Y}, {out.X, out.Y + 90}, {in1.X - 60, out.Y + 90}, {in1.X - 60, in1.Y},
                             {in1.X, in1.Y}};
    for (std::size_t k = 0; k + 1 < std::size(route0); ++k)
        wire(board, route0[k], route0[k + 1]);
    for (std::size_t k = 0; k + 1 < std::size(route1); ++k)
        wire(board, route1[k], route1[k + 1]);
}

template <class Wire>
void PutGates(TPlatine& board, TDesign* design, Integer gateCount, Wire wire)
{
    board.BoardWidth = board.BoardHeight = 100000000;
    std::vector<TIOBauteil*> gates;
    gates.reserve(static_cast<std::size_t>(gateCount));
    for (Integer g = 0; g < gateCount; ++g)
        PutGate(board, design, g, g % GatesPerRow == 0 ? nullptr : gates.back(), gates, wire);
}

// The panel as large as its element grid, shown as the program shows it.
void ShowPanel(TProjectRig& project, Integer elements)
{
    TDesign& root = project.Root();
    const Integer rows = elements / ElementsPerRow + 1;
    root.SetBounds(0, 0, ElementsPerRow * ElementPitch + 20, rows * ElementPitch + 20);
    project.panel.show();
}

// A saved project of about N objects, made once per size.
const std::string& ProjectFile(Integer objects)
{
    static QTemporaryDir folder;
    static std::map<Integer, std::string> files;
    std::string& file = files[objects];
    if (file.empty()) {
        file = folder.filePath(QString("gates%1.prj").arg(objects)).toStdString();
        TProjectRig project;
        PutGates(*project.board, &project.Root(), GatesFor(objects),
                 [](TPlatine& on, TPoint from, TPoint to) { on.AddWire(from, to); });
        for (TBauteil* object : project.board->Objects)
            object->SetSelected(false);
        project.board->NormaliseAllWires();
        project.Save(file);
    }
    return file;
}

// Opening as the main window does: the project read, every wire
// normalised, the panel shown with its transparent elements' pictures taken.
std::unique_ptr<TProjectRig> Open(Integer objects)
{
    auto project = std::make_unique<TProjectRig>(false);
    project->board->BoardWidth = project->board->BoardHeight = 100000000;
    ReadProjectFile(ProjectFile(objects), *project->board, &project->panel, project->links);
    project->board->Objects.SelectAll(false);
    project->board->NormaliseAllWires();
    ShowPanel(*project, static_cast<Integer>(project->Root().Elements.size()));
    project->panel.ShownDesign()->RefreshTransparency(nullptr);
    return project;
}

template <class F>
double Seconds(F&& f)
{
    const TClock::time_point start = TClock::now();
    f();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

void CountObjects(benchmark::State& state, const TProjectRig& project)
{
    state.counters["objects"] = static_cast<double>(project.board->Objects.size());
}

// Times the operation on a project opened afresh for each iteration, after
// its preparation: from an idle window (its events handled, as the program's
// loop leaves it between two commands) until the window is idle again.
template <class Prepare, class F>
void OnOpenProject(benchmark::State& state, Prepare&& prepare, F&& operation)
{
    const auto objects = static_cast<Integer>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<TProjectRig> project = Open(objects);
        CountObjects(state, *project);
        prepare(*project);
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds([&] {
            operation(*project);
            QCoreApplication::processEvents();
        }));
    }
}

template <class F>
void OnOpenProject(benchmark::State& state, F&& operation)
{
    OnOpenProject(state, [](TProjectRig&) {}, operation);
}

// The shared clipboard of the main window.
TMemoryStream& Clipboard()
{
    static TMemoryStream clipboard;
    return clipboard;
}

void CopyAll(TProjectRig& project)
{
    TPlatine& board = *project.board;
    board.ClipboardStream = &Clipboard();
    board.Objects.SelectAll(true);
    board.CopySelection();
}

// Paste as the edit command does it, put down where it hangs.
void PasteAndPutDown(TProjectRig& project)
{
    TPlatine& board = *project.board;
    board.ClipboardStream = &Clipboard();
    Clipboard().SetPosition(0);
    board.PasteFromStream(Clipboard(), static_cast<Byte>(FileVersion));
    project.Root().BringSelectionToFront();
    board.EndDrag(0, 0, 0, TMouseButton::mbLeft);
}

// The run's start and stop as the main window does them for the board and
// its panel.
void Start(TProjectRig& project)
{
    project.board->PrepareSimulation();
    TDesign& root = project.Root();
    root.DeselectIndex(-1);
    root.SortByZOrder();
    project.panel.SetRunMode(true);
    project.panel.ResetElementsToDefault();
    root.RefreshTransparency(nullptr);
}

void Stop(TProjectRig& project)
{
    project.panel.SetRunMode(false);
    project.board->StopSimulation();
    project.panel.ShowPanel(&project.Root());
    project.panel.ResetElementsToDefault();
}

void BM_Open(benchmark::State& state)
{
    const auto objects = static_cast<Integer>(state.range(0));
    ProjectFile(objects);
    for (auto _ : state) {
        std::unique_ptr<TProjectRig> project;
        state.SetIterationTime(Seconds([&] {
            project = Open(objects);
            QCoreApplication::processEvents();
        }));
        CountObjects(state, *project);
    }
}

void BM_Save(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        benchmark::DoNotOptimize(ProjectFileBytes(*project.board, *project.panel.RootDesign(), project.panel));
    });
}

void BM_Close(benchmark::State& state)
{
    const auto objects = static_cast<Integer>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<TProjectRig> project = Open(objects);
        CountObjects(state, *project);
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds([&] {
            project.reset();
            QCoreApplication::processEvents();
        }));
    }
}

// File > New: the board emptied and the panel made new as the main window
// does it.
void BM_New(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        TPlatine& board = *project.board;
        board.UpdateLocked = true;
        board.RemoveAllObjects();
        board.UpdateLocked = false;
        project.panel.ResetToNewProject();
    });
}

void BM_NormaliseAll(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) { project.board->NormaliseAllWires(); });
}

// The board drawn piece by piece, each piece normalised into the board as
// it is put down.
void BM_DrawWires(benchmark::State& state)
{
    const Integer gates = GatesFor(static_cast<Integer>(state.range(0)));
    for (auto _ : state) {
        auto board = std::make_unique<TPlatine>();
        state.SetIterationTime(Seconds([&] {
            PutGates(*board, nullptr, gates,
                     [](TPlatine& on, TPoint from, TPoint to) { on.AddWireAndNormalise(from, to); });
        }));
        state.counters["objects"] = static_cast<double>(board->Objects.size());
    }
}

void BM_Start(benchmark::State& state)
{
    OnOpenProject(state, Start);
}

void BM_Stop(benchmark::State& state)
{
    OnOpenProject(state, Start, Stop);
}

void BM_SelectAll(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        project.board->Objects.SelectAll(true);
        project.board->Objects.SelectAll(false);
    });
}

void BM_Copy(benchmark::State& state)
{
    OnOpenProject(state, CopyAll);
}

void BM_Cut(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        CopyAll(project);
        project.board->TakeSnapshot();
        project.board->DeleteSelected();
    });
}

void BM_DeleteAll(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        project.board->Objects.SelectAll(true);
        project.board->TakeSnapshot();
        project.board->DeleteSelected();
    });
}

// The whole project on the clipboard pasted beside itself.
void BM_Paste(benchmark::State& state)
{
    OnOpenProject(state, CopyAll, PasteAndPutDown);
}

// Everything copied and pasted beside itself, then put down.
void BM_Duplicate(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        CopyAll(project);
        PasteAndPutDown(project);
    });
}

// The first half of the board moved one grid step and put down.
void BM_DragEnd(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        TPlatine& board = *project.board;
        const std::size_t half = board.Objects.size() / 2;
        for (std::size_t i = 0; i < half; ++i)
            board.Objects.Select(board.Objects[i], true);
        board.DetachWires();
        for (TBauteil* object : board.Objects)
            if (object->IsSelected())
                object->MoveBy({0, 20});
        board.EndDrag(0, 0, 0, TMouseButton::mbLeft);
    });
}

// Every element of the panel selected, moved one grid step by the arrow
// key and let go.
void BM_GroupMove(benchmark::State& state)
{
    OnOpenProject(state, [](TProjectRig& project) {
        TDesign& root = project.Root();
        root.SetisEditing(true);
        for (std::size_t i = 0; i < root.Elements.size(); ++i)
            root.SelectElement(static_cast<Integer>(i));
        root.MoveSelectionBy(0, GridSize > 1 ? GridSize : 1);
        root.DeselectIndex(-1);
    });
}

// The last wire piece of each route cut off its input first, so each route
// dangles and the tidy-up takes it piece by piece.
void BM_TidyUp(benchmark::State& state)
{
    OnOpenProject(
        state,
        [](TProjectRig& project) {
            for (TBauteil* object : project.board->Objects)
                if (auto* wire = dynamic_cast<TSegment*>(object);
                    wire && !wire->IsStub() && wire->IsVertical() == false &&
                    wire->EndPoint.X - wire->StartPoint.X == 60)
                    wire->SetSelected(true);
            project.board->DeleteSelected();
        },
        [](TProjectRig& project) {
            project.board->Objects.SelectAll(false);
            benchmark::DoNotOptimize(project.board->SelectAllLooseWires());
        });
}

// ---- Boards as users build them

// How a user leaves the pasted panel elements: moved beside the others, or
// where they were pasted, over the ones they copy.
enum class TPanelCopies { Spread, Stacked };

// The pasted selection put down beside the board, to the right on odd
// doublings and below on even ones, as a user drops a copy beside the
// last; its panel elements, pasted over the ones they copy, go beside the
// panel's others alike unless left stacked.
void PutDownBeside(TWindow& window, int doubling, TPanelCopies copies = TPanelCopies::Spread)
{
    TPlatine& board = window.Board();
    const TRect r = board.Objects.GetObjectsRect(true);
    const bool right = doubling % 2 == 1;
    const Integer step = ((right ? r.Width() : r.Height()) + 200) / board.Grid * board.Grid;
    const TPoint d = right ? TPoint{step, 0} : TPoint{0, step};
    board.DetachWires();
    for (TBauteil* object : board.Objects)
        if (object->IsSelected())
            object->MoveBy(d);
    board.EndDrag(0, 0, 0, TMouseButton::mbLeft);

    auto& design = dynamic_cast<TDesign&>(*window.form->CurrentDesign);
    if (copies == TPanelCopies::Stacked) {
        design.DeselectIndex(-1);
        return;
    }
    // The panel grows as a user enlarges it to make room.
    Integer extentX = 0, extentY = 0;
    for (TFP_Element* element : design.Elements)
        if (design.IsSelected(element)) {
            extentX = std::max<Integer>(extentX, element->x() + element->width());
            extentY = std::max<Integer>(extentY, element->y() + element->height());
        }
    const Integer dx = right ? extentX + 10 : 0;
    const Integer dy = right ? 0 : extentY + 10;
    design.SetBounds(design.x(), design.y(), std::max(design.width(), extentX + dx + 20),
                     std::max(design.height(), extentY + dy + 20));
    design.MoveSelectionBy(dx, dy);
    design.DeselectIndex(-1);
}

// The example doubled `doublings` times and saved, made once per size and
// layout of the panel copies.
const std::string& UserBoardFile(int doublings, TPanelCopies copies = TPanelCopies::Spread)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, TPanelCopies>, std::string> files;
    std::string& file = files[{doublings, copies}];
    if (file.empty()) {
        file = folder
                   .filePath(QString("gates-doubled-%1%2.prj")
                                 .arg(doublings)
                                 .arg(copies == TPanelCopies::Stacked ? "-stacked" : ""))
                   .toStdString();
        TWindow window;
        window.form->OpenProject(AnsiString(ZK_PROGRAM_FOLDER) + "/Examples/Gates.prj");
        TPlatine& board = window.Board();
        board.BoardWidth = board.BoardHeight = 1000000;
        for (int doubling = 1; doubling <= doublings; ++doubling) {
            window.Trigger("Allesauswhlen1");
            window.Trigger("Duplizieren1");
            PutDownBeside(window, doubling, copies);
        }
        board.Objects.SelectAll(false);
        window.form->SaveProject(file);
    }
    return file;
}

// What the user sees of a command while it runs, in seconds from its start:
// when its progress window first showed and when it last went ("progress",
// "progressEnd"; -1: not at all), and the longest time the program's windows
// went without a turn of the event loop ("deaf": a timer of 10 ms counts the
// turns; the spells before the first and after the last turn count too).
// "load" is the machine's load over the last minute.
class TStepWatch {
public:
    explicit TStepWatch(QWidget& progress) : progress_(progress)
    {
        progress_.installEventFilter(&showing_);
        turns_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&turns_, &QTimer::timeout, [this] { Turn(); });
        turns_.start(10);
        started_ = last_ = TClock::now();
    }
    ~TStepWatch() { progress_.removeEventFilter(&showing_); }
    void Report(benchmark::State& state)
    {
        Turn();
        state.counters["progress"] = shown_;
        state.counters["progressEnd"] = hidden_ >= 0 || !progress_.isVisible() ? hidden_ : Since();
        state.counters["deaf"] = deaf_;
        double load = 0;
        getloadavg(&load, 1);
        state.counters["load"] = load;
    }

private:
    double Since() const { return std::chrono::duration<double>(TClock::now() - started_).count(); }
    void Turn()
    {
        const TClock::time_point now = TClock::now();
        deaf_ = std::max(deaf_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    QWidget& progress_;
    TClock::time_point started_;
    TClock::time_point last_;
    double shown_ = -1;
    double hidden_ = -1;
    double deaf_ = 0;
    QTimer turns_;
    TEventHook showing_{[this](QObject*, QEvent* event) {
        if (event->type() == QEvent::Show && shown_ < 0)
            shown_ = Since();
        if (event->type() == QEvent::Hide)
            hidden_ = Since();
        return false;
    }};
};

// Times one command in the window with the doubled example opened: from the
// idle window (its events handled) until it is idle again, painted.
template <class Prepare, class F>
void InUserWindow(benchmark::State& state, Prepare&& prepare, F&& command, TPanelCopies copies = TPanelCopies::Spread)
{
    const auto doublings = static_cast<int>(state.range(0));
    const std::string& file = UserBoardFile(doublings, copies);
    for (auto _ : state) {
        TWindow window;
        window.form->OpenProject(file);
        window.Board().BoardWidth = window.Board().BoardHeight = 1000000;
        state.counters["objects"] = static_cast<double>(window.Board().Objects.size());
        prepare(window);
        QCoreApplication::processEvents();
        TStepWatch watch(window.progress);
        state.SetIterationTime(Seconds([&] {
            command(window);
            QCoreApplication::processEvents();
        }));
        watch.Report(state);
    }
}

template <class F>
void InUserWindow(benchmark::State& state, F&& command)
{
    InUserWindow(state, [](TWindow&) {}, command);
}

void SelectAllIn(TWindow& window)
{
    window.Trigger("Allesauswhlen1");
}

void OpenUserBoard(benchmark::State& state, TPanelCopies copies)
{
    const std::string& file = UserBoardFile(static_cast<int>(state.range(0)), copies);
    for (auto _ : state) {
        TWindow window;
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds([&] {
            window.form->OpenProject(file);
            QCoreApplication::processEvents();
        }));
        state.counters["objects"] = static_cast<double>(window.Board().Objects.size());
    }
}

void BM_UserOpen(benchmark::State& state)
{
    OpenUserBoard(state, TPanelCopies::Spread);
}

void SaveIn(TWindow& window)
{
    window.Trigger("Speichern1");
}

void BM_UserSave(benchmark::State& state)
{
    InUserWindow(state, SaveIn);
}

void BM_UserSelectAll(benchmark::State& state)
{
    InUserWindow(state, SelectAllIn);
}

void BM_UserCopy(benchmark::State& state)
{
    InUserWindow(state, SelectAllIn, [](TWindow& window) { window.Trigger("Kopieren1"); });
}

// Everything selected and copied.
void CopyAllIn(TWindow& window)
{
    SelectAllIn(window);
    window.Trigger("Kopieren1");
}

// Everything on the clipboard pasted and put down beside the board.
void BM_UserPaste(benchmark::State& state)
{
    InUserWindow(
        state,
        CopyAllIn,
        [](TWindow& window) {
            window.Trigger("Einfgen1");
            PutDownBeside(window, 1);
        });
}

void BM_UserDuplicate(benchmark::State& state)
{
    InUserWindow(state, SelectAllIn, [](TWindow& window) {
        window.Trigger("Duplizieren1");
        PutDownBeside(window, 1);
    });
}

// The user's own path with a copy of the whole board: the command leaves the
// copy hanging at the pointer (which it puts at the board's centre), the
// pointer moves over the board in steps with the copy following each, and a
// click puts the copy down, every one of these painted before the next, with
// the whole board in view: the
// pointer moved through the window system (warped on a real X server, whose
// motion events come back as a user's do). The row's time is the whole path;
// its counters the slowest single command of it in seconds: the paste or
// duplicate until the copy hangs at the pointer ("hang"), one step of the
// pointer ("move"), the click ("drop").
void PlaceCopyByPointer(benchmark::State& state, const char* command)
{
    const bool paste = std::string(command) == "Einfgen1";
    // The whole board in view, as a user who doubles it sees it.
    const auto prepare = [paste](TWindow& window) {
        window.Trigger("tb_ZoomObjects");
        QCoreApplication::processEvents();
        paste ? CopyAllIn(window) : SelectAllIn(window);
    };
    InUserWindow(state, prepare, [&](TWindow& window) {
        TPlatine& board = window.Board();
        auto* view = dynamic_cast<TPlatineView*>(board.View);
        QWidget* area = view->viewport();
        const double hang = Seconds([&] {
            window.Trigger(command);
            QCoreApplication::processEvents();
        });
        double move = 0;
        for (int step = 0; step < 8; ++step) {
            move = std::max(move, Seconds([&] {
                const TRect before = board.Objects.GetObjectsRect(true);
                QCursor::setPos(QCursor::pos() + QPoint(25, 15));
                // Until the copy has followed (its motion event may still be
                // on its way from the X server), then painted.
                for (int look = 0; look < 1000 && board.Objects.GetObjectsRect(true) == before; ++look)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                QCoreApplication::processEvents();
            }));
        }
        const double drop = Seconds([&] {
            const QPoint global = QCursor::pos();
            const QPoint at = area->mapFromGlobal(global);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(area, &release);
            QCoreApplication::processEvents();
        });
        if (board.Mode == TBoardMode::Placing)
            state.SkipWithError("the copy was not put down");
        state.counters["hang"] = hang;
        state.counters["move"] = move;
        state.counters["drop"] = drop;
    });
}

void BM_UserPastePlaced(benchmark::State& state)
{
    PlaceCopyByPointer(state, "Einfgen1");
}

void BM_UserDuplicatePlaced(benchmark::State& state)
{
    PlaceCopyByPointer(state, "Duplizieren1");
}

// A copy of the whole board that finds no room beside it, put down over it
// five grid steps right of its original, as a user stacks copies: its wires
// meet the board's everywhere (pieces on one line merge, ends on another
// piece split it). The copy is moved there as a drag moves it and put down
// by the user's click on the board, which runs the drop as the command's
// last step (its progress shown from half a second in). The row's time is
// the whole command; its counter "drop" the click until the window is idle
// again, painted.
void PutDownOver(benchmark::State& state, const char* command)
{
    InUserWindow(
        state, [command](TWindow& window) { std::string(command) == "Einfgen1" ? CopyAllIn(window) : SelectAllIn(window); },
        [&](TWindow& window) {
            window.Trigger(command);
            QCoreApplication::processEvents();
            TPlatine& board = window.Board();
            board.DetachWires();
            for (TBauteil* object : board.Objects)
                if (object->IsSelected())
                    object->MoveBy(TPoint{5 * board.Grid, 0});
            QWidget* area = dynamic_cast<TPlatineView*>(board.View)->viewport();
            const QPoint at = area->rect().center();
            const QPoint global = area->mapToGlobal(at);
            // Whether the drop showed its progress.
            bool shown = false;
            TEventHook showing([&](QObject*, QEvent* event) {
                shown = shown || event->type() == QEvent::Show;
                return false;
            });
            window.progress.installEventFilter(&showing);
            state.counters["drop"] = Seconds([&] {
                QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(area, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(area, &release);
                QCoreApplication::processEvents();
            });
            window.progress.removeEventFilter(&showing);
            state.counters["dropProgress"] = shown ? 1 : 0;
            if (board.Mode == TBoardMode::Placing)
                state.SkipWithError("the copy was not put down");
        });
}

void BM_UserPasteOver(benchmark::State& state)
{
    PutDownOver(state, "Einfgen1");
}

void BM_UserDuplicateOver(benchmark::State& state)
{
    PutDownOver(state, "Duplizieren1");
}

void BM_UserCut(benchmark::State& state)
{
    InUserWindow(state, SelectAllIn, [](TWindow& window) { window.Trigger("Ausschneiden1"); });
}

void BM_UserDelete(benchmark::State& state)
{
    InUserWindow(state, SelectAllIn, [](TWindow& window) { window.Trigger("Lschen1"); });
}

void BM_UserStart(benchmark::State& state)
{
    InUserWindow(state, [](TWindow& window) { window.form->StartSimulation(); });
}

void BM_UserStop(benchmark::State& state)
{
    InUserWindow(
        state, [](TWindow& window) { window.form->StartSimulation(); },
        [](TWindow& window) { window.form->SB_StopClick(); });
}

// The doubled example opened again over itself: the read, then the loaded
// board freed and the new one shown, zoomed and taken as saved.
void BM_UserOpenOver(benchmark::State& state)
{
    const std::string& file = UserBoardFile(static_cast<int>(state.range(0)));
    InUserWindow(state, [&file](TWindow& window) { window.form->OpenProject(file); });
}

// Four copies of the example (204 objects) pasted onto the doubled board
// and put down beside it.
void BM_UserPasteSmall(benchmark::State& state)
{
    InUserWindow(
        state,
        [](TWindow& window) {
            TPlatine& board = window.Board();
            board.Objects.SelectAll(false);
            for (std::size_t i = 0; i < 204 && i < board.Objects.size(); ++i)
                board.Objects.Select(board.Objects[i], true);
            window.Trigger("Kopieren1");
        },
        [](TWindow& window) {
            window.Trigger("Einfgen1");
            PutDownBeside(window, 1);
        });
}

// A duplicate of the whole board stopped by the progress window's stop
// button once so much of its copy has come onto the board (a share of the
// board's objects): "stopped" is the time from the press until the command
// is over, the board as before. (While it still copies the selection, its
// window has not shown yet at these sizes.)
void StopDuplicateAt(benchmark::State& state, double share)
{
    InUserWindow(state, SelectAllIn, [&state, share](TWindow& window) {
        const std::size_t before = window.Board().Objects.size();
        const auto due = before + std::max<std::size_t>(1, static_cast<std::size_t>(share * static_cast<double>(before)));
        TClock::time_point pressed{};
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* stop = window.progress.findChild<QPushButton*>("StopButton");
            if (pressed != TClock::time_point{} || !window.progress.isVisible() || !stop || !stop->isVisible() ||
                window.Board().Objects.size() < due)
                return;
            pressed = TClock::now();
            stop->click();
        });
        user.start(0);
        window.Trigger("Duplizieren1");
        if (pressed == TClock::time_point{}) {
            // Done before its window offered the stop with so much of the
            // copy on the board (the smaller board's may take less than the
            // half second): nothing was stopped, and the copy hangs at the
            // pointer. It goes back as the user's Escape takes it back.
            window.form->StopRequest();
            QCoreApplication::processEvents();
            state.SkipWithError("the duplicate ended before its window offered the stop at that point");
            return;
        }
        state.counters["stopped"] = std::chrono::duration<double>(TClock::now() - pressed).count();
        if (window.Board().Objects.size() != before)
            state.SkipWithError("the stopped duplicate left objects on the board");
    });
}

// Stopped as soon as its copy comes onto the board.
void BM_UserDuplicateStopped(benchmark::State& state)
{
    StopDuplicateAt(state, 0);
}

// Stopped once half of its copy is on the board: half the board taken back.
void BM_UserDuplicateStoppedHalfway(benchmark::State& state)
{
    StopDuplicateAt(state, 0.5);
}

// Stopped once the whole copy is on the board, before it hangs at the
// pointer: the whole copy taken back.
void BM_UserDuplicateStoppedAtTheEnd(benchmark::State& state)
{
    StopDuplicateAt(state, 1);
}

// The whole view repainted as the board asks for it after a change to every
// object on view: the example doubled on the board as a user doubles it
// (copies beside each other while the board has room, then a little aside
// over the others; at 52,224 objects as the real-window tests have it),
// zoomed to all its objects. The time until the last piece is on the
// screen; "deaf" the longest spell without a turn of the event loop,
// "pieces" the board's paint events, "zoomedIn" the same repaint's time at
// zoom 6 around the board's corner.
void BM_UserRepaint(benchmark::State& state)
{
    for (auto _ : state) {
        TWindow window;
        window.form->OpenProject(AnsiString(ZK_PROGRAM_FOLDER) + "/Examples/Gates.prj");
        Doubled(*window.form, static_cast<std::size_t>(state.range(0)));
        state.counters["objects"] = static_cast<double>(window.Board().Objects.size());
        window.Trigger("tb_ZoomObjects");
        QCoreApplication::processEvents();
        QWidget* area = dynamic_cast<TPlatineView*>(window.Board().View)->viewport();
        int paints = 0;
        TEventHook counting([&](QObject*, QEvent* event) {
            paints += event->type() == QEvent::Paint;
            return false;
        });
        area->installEventFilter(&counting);
        const auto repaint = [&] {
            paints = 0;
            window.Board().Repaint();
            // Until two turns of the event loop paint nothing more.
            for (int before = -1; before != paints;) {
                before = paints;
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
        };
        {
            TStepWatch watch(window.progress);
            state.SetIterationTime(Seconds(repaint));
            watch.Report(state);
        }
        state.counters["pieces"] = paints;
        window.Board().SetZoom(6);
        QCoreApplication::processEvents();
        state.counters["zoomedIn"] = Seconds(repaint);
        area->removeEventFilter(&counting);
    }
}

// The same board with its panel elements left where they were pasted, each
// copy over the one it copies, for the commands that take the transparent
// elements' pictures.
void BM_UserStackedOpen(benchmark::State& state)
{
    OpenUserBoard(state, TPanelCopies::Stacked);
}

void BM_UserStackedSave(benchmark::State& state)
{
    InUserWindow(state, [](TWindow&) {}, SaveIn, TPanelCopies::Stacked);
}

void BM_UserStackedPaste(benchmark::State& state)
{
    InUserWindow(
        state,
        CopyAllIn,
        [](TWindow& window) {
            window.Trigger("Einfgen1");
            PutDownBeside(window, 1, TPanelCopies::Stacked);
        },
        TPanelCopies::Stacked);
}

void BM_UserStackedDuplicate(benchmark::State& state)
{
    InUserWindow(
        state, SelectAllIn,
        [](TWindow& window) {
            window.Trigger("Duplizieren1");
            PutDownBeside(window, 1, TPanelCopies::Stacked);
        },
        TPanelCopies::Stacked);
}

// Zoomed to show every object, then back in one step.
void BM_UserZoom(benchmark::State& state)
{
    InUserWindow(state, [](TWindow& window) {
        window.Trigger("tb_ZoomObjects");
        QCoreApplication::processEvents();
        window.Trigger("tb_ZoomPlus");
    });
}

// Zoomed to show every object, then a page down and a page to the right.
void BM_UserScroll(benchmark::State& state)
{
    InUserWindow(
        state, [](TWindow& window) { window.Trigger("tb_ZoomObjects"); },
        [](TWindow& window) {
            auto* view = dynamic_cast<TPlatineView*>(window.Board().View);
            view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
            view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        });
}

// The console table, and per benchmark measured at several sizes the least
// squares slope of log time over log objects, fitted to each size's median.
class TGrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto objects = run.counters.find("objects");
            if (objects == run.counters.end() || run.iterations <= 0)
                continue;
            const std::string& name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration)
                times_[name][objects->second].push_back(time);
            else if (run.aggregate_name == "median")
                medians_[name][objects->second] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintExponents() const
    {
        std::printf("\nGrowth exponent k of time ~ objects^k (all sizes; from 10,000 objects):\n");
        for (const auto& [name, sizes] : Medians()) {
            std::vector<std::pair<double, double>> points;
            std::vector<std::pair<double, double>> large;
            for (const auto& [objects, time] : sizes) {
                points.push_back({std::log(objects), std::log(time)});
                if (objects >= 9000)
                    large.push_back(points.back());
            }
            if (points.size() < 2)
                continue;
            if (large.size() < 2)
                std::printf("  %-20s k = %.2f\n", name.c_str(), Slope(points));
            else
                std::printf("  %-20s k = %.2f; %.2f\n", name.c_str(), Slope(points), Slope(large));
        }
    }

private:
    // The least squares slope of y over x.
    static double Slope(const std::vector<std::pair<double, double>>& points)
    {
        double mx = 0, my = 0;
        for (const auto& [x, y] : points) {
            mx += x;
            my += y;
        }
        mx /= static_cast<double>(points.size());
        my /= static_cast<double>(points.size());
        double sxy = 0, sxx = 0;
        for (const auto& [x, y] : points) {
            sxy += (x - mx) * (y - my);
            sxx += (x - mx) * (x - mx);
        }
        return sxy / sxx;
    }

    // Per benchmark and size, the median of its repetitions (the one run
    // itself without repetitions).
    std::map<std::string, std::map<double, double>> Medians() const
    {
        std::map<std::string, std::map<double, double>> medians = medians_;
        for (const auto& [name, sizes] : times_)
            for (auto [objects, times] : sizes)
                if (!medians[name].count(objects)) {
                    std::sort(times.begin(), times.end());
                    medians[name][objects] = times[times.size() / 2];
                }
        return medians;
    }

    std::map<std::string, std::map<double, std::vector<double>>> times_;
    std::map<std::string, std::map<double, double>> medians_;
};

} // namespace

// Every figure at about 1k, 10k and 100k objects, timed by the benchmark
// itself, once per repetition; the repetitions give the spread.
static void AtScales(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// The example (51 objects) doubled so many times, each size timed once per repetition.
static void AtDoublings(benchmark::internal::Benchmark* b, std::initializer_list<int> doublings)
{
    for (const int doubling : doublings)
        b->Arg(doubling);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// 1,632, 13,056, 26,112 and 52,224 objects.
static void AtUserScales(benchmark::internal::Benchmark* b)
{
    AtDoublings(b, {5, 8, 9, 10});
}

// Where a drop's work grows with the board: 13,056, 26,112 and 52,224 objects.
static void AtDropScales(benchmark::internal::Benchmark* b)
{
    AtDoublings(b, {8, 9, 10});
}

// The long steps that must answer meanwhile: 26,112 and 52,224 objects.
static void AtDeafScales(benchmark::internal::Benchmark* b)
{
    AtDoublings(b, {9, 10});
}

// The example doubled to at least so many objects on the board itself:
// 13,056, 26,112 and 52,224.
static void AtRepaintScales(benchmark::internal::Benchmark* b)
{
    // Timed as the doublings are, with the objects as the argument.
    AtDoublings(b, {13000, 26000, 52000});
}

BENCHMARK(BM_UserOpen)->Apply(AtUserScales);
BENCHMARK(BM_UserSave)->Apply(AtUserScales);
BENCHMARK(BM_UserSelectAll)->Apply(AtUserScales);
BENCHMARK(BM_UserCopy)->Apply(AtUserScales);
BENCHMARK(BM_UserPaste)->Apply(AtUserScales);
BENCHMARK(BM_UserDuplicate)->Apply(AtUserScales);
BENCHMARK(BM_UserPastePlaced)->Apply(AtUserScales);
BENCHMARK(BM_UserDuplicatePlaced)->Apply(AtUserScales);
BENCHMARK(BM_UserPasteOver)->Apply(AtDropScales);
BENCHMARK(BM_UserDuplicateOver)->Apply(AtDropScales);
BENCHMARK(BM_UserCut)->Apply(AtUserScales);
BENCHMARK(BM_UserDelete)->Apply(AtUserScales);
BENCHMARK(BM_UserStart)->Apply(AtUserScales);
BENCHMARK(BM_UserStop)->Apply(AtUserScales);
BENCHMARK(BM_UserZoom)->Apply(AtUserScales);
BENCHMARK(BM_UserScroll)->Apply(AtUserScales);
// The steps that once left the window without an answer, at 26,112 and 52,224 objects.
BENCHMARK(BM_UserOpenOver)->Apply(AtDeafScales);
BENCHMARK(BM_UserPasteSmall)->Apply(AtDeafScales);
BENCHMARK(BM_UserDuplicateStopped)->Apply(AtDeafScales);
BENCHMARK(BM_UserDuplicateStoppedHalfway)->Apply(AtDeafScales);
BENCHMARK(BM_UserDuplicateStoppedAtTheEnd)->Apply(AtDeafScales);
BENCHMARK(BM_UserRepaint)->Apply(AtRepaintScales);
BENCHMARK(BM_UserStackedOpen)->Apply(AtUserScales);
BENCHMARK(BM_UserStackedSave)->Apply(AtUserScales);
BENCHMARK(BM_UserStackedPaste)->Apply(AtUserScales);
BENCHMARK(BM_UserStackedDuplicate)->Apply(AtUserScales);
BENCHMARK(BM_Open)->Apply(AtScales);
BENCHMARK(BM_Close)->Apply(AtScales);
BENCHMARK(BM_New)->Apply(AtScales);
BENCHMARK(BM_NormaliseAll)->Apply(AtScales);
BENCHMARK(BM_DrawWires)->Apply(AtScales);
BENCHMARK(BM_Save)->Apply(AtScales);
BENCHMARK(BM_Start)->Apply(AtScales);
BENCHMARK(BM_Stop)->Apply(AtScales);
BENCHMARK(BM_SelectAll)->Apply(AtScales);
BENCHMARK(BM_Copy)->Apply(AtScales);
BENCHMARK(BM_Cut)->Apply(AtScales);
BENCHMARK(BM_DeleteAll)->Apply(AtScales);
BENCHMARK(BM_Paste)->Apply(AtScales);
BENCHMARK(BM_Duplicate)->Apply(AtScales);
BENCHMARK(BM_DragEnd)->Apply(AtScales);
BENCHMARK(BM_GroupMove)->Apply(AtScales);
BENCHMARK(BM_TidyUp)->Apply(AtScales);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own allocator policy: a command's arrays reuse the pages
    // the one before freed.
    KeepFreedMemory();
    QApplication app(argc, argv);
    RegisterBaseClasses();
    RegisterComponentClasses();
    RegisterPanelClasses();
    RegisterElementClasses();
    // Every object read asks the hardware hook for an older name first, as
    // in the program.
    InstallHardwareHooks();
    // Five repetitions in random order by default, so that a busy spell of
    // the machine falls on every size alike rather than on one; the
    // command line may say otherwise.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintExponents();
    benchmark::Shutdown();
    return 0;
}
