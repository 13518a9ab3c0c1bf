// The live heap over repeated actions in the main window: each action of the
// table runs N times (1,000 unless the first argument says fewer; a second
// argument picks the rows whose name contains it, "" all; a third,
// --no-pixmap-cache, turns Qt's pixmap cache off) in a window of its own,
// and after every repetition the heap in use is read (glibc's mallinfo2:
// the bytes of allocated chunks and of mapped blocks). Printed per action:
// the heap after 50 repetitions, after all of them, and the bytes each
// repetition beyond the 50th added, and each of the last half. A cache fills
// in the first repetitions (a bounded one may take hundreds); what still
// grows over the last half grows with every repetition.
#include "components/system/BT_Messwertrekorder.h"
#include "dialogs/ModalForm.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Platine.h"
#include "hardware/framework/BT_Hardware.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/FP_Graf.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Stream.h"
#include "shell/MainForm.h"
#include "ui/controls/UCLHiTimer.h"
#include "webaddon/WebAddOnTestSupport.h"
#include "webaddon/WebServer.h"
#include "BenchWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

std::size_t LiveHeap()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A component as the palette places it: its one-object stream pasted and put down.
TIOBauteil* Place(TPlatine& board, const char* className, Integer x, Integer y)
{
    std::unique_ptr<TIOBauteil> source(CreateComponent(className));
    TMemoryStream stream;
    WritePlacingStream(*source, stream);
    board.PasteFromStream(stream, FileVersion);
    board.EndDrag(0, 0, 0, TMouseButton::mbLeft);
    TIOBauteil* placed = nullptr;
    for (TBauteil* object : board.Objects)
        if (std::strcmp(object->ClassName(), className) == 0)
            placed = dynamic_cast<TIOBauteil*>(object);
    board.Objects.SelectAll(false);
    placed->X = x;
    placed->Y = y;
    placed->LayoutPins();
    board.OnPinsChangedHandler(placed);
    return placed;
}

TFPGraf& PlotterElement(TPlatine& board)
{
    for (TBauteil* object : board.Objects)
        if (auto* plotter = dynamic_cast<TBTGraf*>(object))
            return *dynamic_cast<TFPGraf*>(plotter->PanelElement);
    std::abort();
}

// A Y(t) plotter with a constant on its first channel, and an LED.
void PutPlotter(TWindow& window)
{
    TIOBauteil* plotter = Place(window.Board(), "TBTGraf", 2000, 200);
    TIOBauteil* constant = Place(window.Board(), "TBTFest", 1000, 200);
    Place(window.Board(), "TBTLed", 1000, 800);
    const TBauteilPin& from = constant->Outputs[0];
    const TBauteilPin& to = plotter->Inputs[2];
    const Integer middle = (from.X + to.X) / 2 / 20 * 20;
    window.Board().AddWireAndNormalise({from.X, from.Y}, {middle, from.Y});
    window.Board().AddWireAndNormalise({middle, from.Y}, {middle, to.Y});
    window.Board().AddWireAndNormalise({middle, to.Y}, {to.X, to.Y});
}

AnsiString Example()
{
    return AnsiString(ZK_PROGRAM_FOLDER) + "/Examples/Gates.prj";
}

struct TRow {
    const char* Name;
    // What the window holds before the first repetition; it may keep state
    // for the repetitions in the returned function.
    std::function<std::function<void(TWindow&)>(TWindow&)> Prepare;
};

// Every modal question answered "No", every form cancelled.
void Unattended(const std::function<void()>& action)
{
    TModalHook answers([](const TModalRequest&) { return TModalAnswer::Button(IDNO); });
    TFormHook forms(std::vector<TFormHook::TAction>{});
    action();
}

const TRow Rows[] = {
    {"start/stop, Y(t) plotter recording",
     [](TWindow& w) {
         PutPlotter(w);
         return [](TWindow& w) {
             w.form->StartRequest();
             TFPGraf& element = PlotterElement(w.Board());
             element.ExecuteCommand(1);   // REC
             element.SampleTimer->SetEnabled(false);
             for (int i = 0; i < 20; ++i) {
                 w.Board().Step();
                 element.SampleTimer->DoTimer();
             }
             QApplication::processEvents();
             w.form->StopRequest();
             QApplication::processEvents();
         };
     }},
    {"start/stop, scope and logic analyser",
     [](TWindow& w) {
         Place(w.Board(), "TBT_Scope", 2000, 200);
         Place(w.Board(), "TBT_Analyser", 2000, 1400);
         return [](TWindow& w) {
             w.form->StartRequest();
             for (int i = 0; i < 20; ++i)
                 w.Board().Step();
             QApplication::processEvents();
             w.form->StopRequest();
             QApplication::processEvents();
         };
     }},
    {"copy/paste/delete, Y(t) plotter",
     [](TWindow& w) {
         PutPlotter(w);
         return [](TWindow& w) {
             w.Trigger("Allesauswhlen1");
             w.Trigger("Kopieren1");
             w.Trigger("Einfgen1");
             w.Board().EndDrag(0, 0, 0, TMouseButton::mbLeft);
             w.Trigger("Lschen1");
             QApplication::processEvents();
         };
     }},
    {"File > New, open an example",
     [](TWindow&) {
         return [](TWindow& w) {
             Unattended([&] {
                 w.Trigger("DateiNeuBtn");
                 w.form->OpenReporting(Example());
             });
             QApplication::processEvents();
         };
     }},
    {"component sheet (constant)",
     [](TWindow& w) {
         Place(w.Board(), "TBTFest", 1000, 200);
         return [](TWindow& w) {
             Unattended([&] { w.Board().Objects.front()->EditProperties(); });
             QApplication::processEvents();
         };
     }},
    {"device settings sheet (joystick)",
     [](TWindow& w) {
         auto* hardware = TBTHardware::CreateWithDriver("TBTJoystick");
         w.Board().InsertObject(hardware);
         return [hardware](TWindow&) {
             Unattended([&] { hardware->EditProperties(); });
             QApplication::processEvents();
         };
     }},
    {"data recorder sheet",
     [](TWindow& w) {
         TIOBauteil* recorder = Place(w.Board(), "TBTMesswertRecorder", 1000, 200);
         return [recorder](TWindow&) {
             Unattended([&] { recorder->EditProperties(); });
             QApplication::processEvents();
         };
     }},
    {"Y(t) plotter element sheet",
     [](TWindow& w) {
         PutPlotter(w);
         return [](TWindow& w) {
             Unattended([&] { PlotterElement(w.Board()).EditProperties(); });
             QApplication::processEvents();
         };
     }},
    {"macro import/delete",
     [](TWindow& w) {
         // A macro of two pins and a gate, saved from the board, which is emptied again.
         Place(w.Board(), "TBTPin", 100, 100);
         Place(w.Board(), "TBTPin", 100, 300);
         Place(w.Board(), "TBTAnd", 400, 100);
         const AnsiString file = w.folder.Path() + "Macro.mak";
         w.form->SaveProject(file);
         w.form->ResetProject();
         return [file](TWindow& w) {
             {
                 TModalHook answers({TModalAnswer::File(file)});
                 w.Trigger("Makroimportieren1");
             }
             w.Board().EndDrag(0, 0, 0, TMouseButton::mbLeft);
             w.Trigger("Lschen1");
             QApplication::processEvents();
         };
     }},
    {"web page requests",
     [](TWindow& w) {
         PutPlotter(w);
         auto folder = std::make_shared<QTemporaryDir>();
         auto server = std::make_shared<TWebServer>(
             TWebServerSettings{.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = folder->path().toStdString()});
         std::string error;
         server->Listen(error);
         WebLinkPort = server->LinkPort();
         w.form->Frontplatte->SetWebMode(2);
         webtest::WaitUntil([&] { return server->Programs().size() == 1 && WebClientNumber == 1; });
         return [folder, server](TWindow&) {
             const webtest::THttpReply reply = webtest::HttpGet(server->HttpPort(), "/Front?ClientNo=1&FPLNo=0");
             if (reply.Status != 200)
                 std::fprintf(stderr, "web page: status %d\n", reply.Status);
         };
     }},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(std::atoi(argv[1]), 51) : 1000;
    const std::string only = argc > 2 ? argv[2] : "";
    TForm1::RegisterComponentClasses();
    // Qt's styles keep pictures of controls in the pixmap cache, keyed by
    // the palette among others: every new element and every palette change
    // adds entries until the cache's limit (10,240 KB unless set). Without
    // the cache what remains is the program's own.
    if (argc > 3 && std::string(argv[3]) == "--no-pixmap-cache")
        QPixmapCache::setCacheLimit(0);
    std::printf("%-36s %12s %12s %12s %12s\n", "action", "heap @50", "heap @end", "B/rep >50", "last half");
    for (const TRow& row : Rows) {
        if (std::string(row.Name).find(only) == std::string::npos)
            continue;
        std::size_t at50 = 0, atHalf = 0;
        {
            TWindow window;
            const auto repeat = row.Prepare(window);
            for (int i = 1; i <= repetitions; ++i) {
                repeat(window);
                // Back in the program's loop, which frees what was let go
                // with deleteLater.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (i == 50)
                    at50 = LiveHeap();
                if (i == repetitions / 2)
                    atHalf = LiveHeap();
            }
            const std::size_t atEnd = LiveHeap();
            const auto perRepetition = [](std::size_t from, std::size_t to, int count) {
                return (static_cast<double>(to) - static_cast<double>(from)) / count;
            };
            std::printf("%-36s %12zu %12zu %12.1f %12.1f\n", row.Name, at50, atEnd,
                        perRepetition(at50, atEnd, repetitions - 50),
                        perRepetition(atHalf, atEnd, repetitions - repetitions / 2));
            std::fflush(stdout);
            window.form->Frontplatte->StopWebLink();
        }
    }
    return 0;
}
