// A large board as a user builds it (the example "Gates" doubled again and
// again, each copy put down beside the last) pasted and duplicated whole in a
// real window: the copy hangs at the pointer as a small one does, follows the
// user's pointer and is put down where the pointer took it.
#include "DoubledExample.h"
#include "ShellFixture.h"

#include "engine/Bauteil.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "platform/Utf8Literal.h"
#include "shell/EventHook.h"
#include "shell/MainCommands.h"
#include "platform/HtmlHelp.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"
#include "support/RealXServer.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using LargePasteTest = TLargeBoardTest;

// The doubled example (13,056 objects) in a real window: everything selected,
// pasted (Ctrl+C, Ctrl+V) or duplicated through the menu, hangs at the
// pointer; moved by the user's pointer in steps, the copy follows each step
// as far as the board reaches, and the click puts it down where it hangs,
// beside its original, not on it.
TEST_F(LargePasteTest, APastedOrDuplicatedLargeBoardFollowsThePointerAndLandsWhereItWasTaken)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(13000));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const std::size_t original = board.Objects.size();
    ASSERT_GE(original, 13000u);
    TMainCommands& commands = Commands(form);
    QWidget* view = View(form);
    const auto copyRect = [&] { return board.Objects.GetObjectsRect(true); };

    const struct {
        const char* Name;
        std::function<void()> Command;
    } ways[] = {
        {"paste", [&] {
             commands.Copy();
             commands.Paste();
         }},
        {"duplicate", [&] { commands.Duplicate(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        board.Objects.SelectAll(true);
        const TRect originalRect = copyRect();
        way.Command();
        ASSERT_EQ(board.Mode, TBoardMode::Placing);
        ASSERT_EQ(board.Objects.size(), 2 * original);
        const QPoint centre = view->mapToGlobal(view->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound))
            << "the pointer is not at the board's centre";

        // The first move brings the copy as near to the pointer as the board
        // lets it; from there it follows every step by the step's length.
        UserPointerTo(centre - QPoint(200, 150));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mapFromGlobal(QCursor::pos()) == view->rect().center() - QPoint(200, 150); }, RealXServerBound));
        QApplication::processEvents();
        TRect before = copyRect();
        for (const QPoint step : {QPoint(60, 0), QPoint(0, 45), QPoint(120, 90), QPoint(-30, 15)}) {
            const QPoint to = QCursor::pos() + step;
            const TPoint wanted = board.DeviceToBoard(TPoint{step.x(), step.y()});
            UserPointerTo(to);
            const bool followed = QTest::qWaitFor(
                [&] {
                    const TRect now = copyRect();
                    return std::abs(now.Left - before.Left - wanted.X) <= board.Grid &&
                           std::abs(now.Top - before.Top - wanted.Y) <= board.Grid;
                },
                RealXServerBound);
            const TRect now = copyRect();
            ASSERT_TRUE(followed) << "step " << step.x() << "," << step.y() << " (" << wanted.X << "," << wanted.Y
                                  << " units) moved the copy " << now.Left - before.Left << ","
                                  << now.Top - before.Top;
            before = now;
        }
        EXPECT_EQ(board.Mode, TBoardMode::Placing) << "put down before the click";
        UserInput({"click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound)) << "not put down";
        const TRect landed = copyRect();
        EXPECT_EQ(landed.Left, before.Left);
        EXPECT_EQ(landed.Top, before.Top);
        EXPECT_NE(landed.Left, originalRect.Left) << "put down on its original";
        EXPECT_GE(landed.Left, 0);
        EXPECT_GE(landed.Top, 0);
        EXPECT_LE(landed.Right, board.BoardWidth);
        EXPECT_LE(landed.Bottom, board.BoardHeight);
        // Taken back for the next way.
        board.DeleteSelected();
        ASSERT_EQ(board.Objects.size(), original);
    }
}

// The doubled example with room beside it on the board: a pasted copy of it
// held by the user's pointer at the view's edge scrolls the view, goes along
// with it past the view's edge and lands beside the board's objects, not over
// them.
TEST_F(LargePasteTest, ACopyHeldAtTheViewsEdgeGoesAlongAndLandsBesideTheBoard)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(1632));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const std::size_t original = board.Objects.size();
    TMainCommands& commands = Commands(form);
    QWidget* view = View(form);
    // Beside the objects to the right where the board has room for the
    // copy there, else below them.
    const TRect objects = board.Objects.GetObjectsRect(false);
    const bool right = objects.Right + objects.Width() <= board.BoardWidth;
    ASSERT_TRUE(right || objects.Bottom + objects.Height() <= board.BoardHeight) << "no room beside the board's objects";
    const auto besideObjects = [&](const TRect& r, Integer margin = 0) {
        return right ? r.Left >= objects.Right + margin : r.Top >= objects.Bottom + margin;
    };
    // The pointer comes 30 pixels back off the edge before the drop.
    const Integer back = 30 * 254 / static_cast<Integer>(std::lround(board.Zoom * 16)) + board.Grid;

    board.Objects.SelectAll(true);
    commands.Copy();
    commands.Paste();
    ASSERT_EQ(board.Mode, TBoardMode::Placing);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));
    // Pushed past the view's edge: the pointer stays at it, the view
    // scrolls and the copy goes along until it lies beside the objects.
    const QPoint edge = right ? QPoint(view->mapToGlobal(QPoint(view->width() - 1, 0)).x(), centre.y())
                              : QPoint(centre.x(), view->mapToGlobal(QPoint(0, view->height() - 1)).y());
    const QPoint outward = right ? QPoint(1, 0) : QPoint(0, 1);
    UserPointerTo(edge + 200 * outward);
    const bool beside = QTest::qWaitFor([&] { return besideObjects(board.Objects.GetObjectsRect(true), back); },
                                        RealXServerBound);
    const TRect held = board.Objects.GetObjectsRect(true);
    ASSERT_TRUE(beside) << "the copy stopped at " << held.Left << "," << held.Top << ", the objects end at "
                        << objects.Right << "," << objects.Bottom << "; the view at " << board.ScrollX << ","
                        << board.ScrollY;
    // Just off the edge, so the view stops, and put down.
    UserPointerTo(edge - 30 * outward);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.AutoScrollDir == 0; }, RealXServerBound));
    UserInput({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound)) << "not put down";
    const TRect landed = board.Objects.GetObjectsRect(true);
    EXPECT_TRUE(besideObjects(landed)) << "put down over the objects at " << landed.Left << "," << landed.Top;
    EXPECT_LE(landed.Right, board.BoardWidth);
    EXPECT_LE(landed.Bottom, board.BoardHeight);
    EXPECT_EQ(board.Objects.size(), 2 * original);
}

// A large copy put down leaves the window as it was: the pointer resting on
// the board's lower edge over the scroll bar with no button held scrolls
// nothing, Delete takes the copy off, and a click on the menu bar opens the
// menu instead of zooming the board.
TEST_F(LargePasteTest, AfterALargeDropTheRestingPointerDeleteAndTheMenuBarActAsBefore)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(3264));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const std::size_t original = board.Objects.size();
    TMainCommands& commands = Commands(form);
    auto& shown = *static_cast<TPlatineView*>(board.View);
    QWidget* view = shown.viewport();
    const auto number = [](int v) { return std::to_string(v); };

    board.Objects.SelectAll(true);
    commands.Copy();
    commands.Paste();
    ASSERT_EQ(board.Mode, TBoardMode::Placing);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));
    UserPointerTo(centre + QPoint(100, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mapFromGlobal(QCursor::pos()) == view->rect().center() + QPoint(100, 60); },
                                RealXServerBound));
    UserInput({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound)) << "not put down";
    ASSERT_EQ(board.Objects.size(), 2 * original);

    // The pointer resting on the lower edge, over the scroll bar: fifty of
    // the scroll timer's ticks go by and the view stays where it is.
    const Integer scrolledX = board.ScrollX;
    const Integer scrolledY = board.ScrollY;
    const double zoom = board.Zoom;
    const QPoint resting = view->mapToGlobal(QPoint(view->width() / 2, view->height() + 5));
    int ticks = 0;
    QObject::connect(&shown.AutoScrollTimer(), &QTimer::timeout, &shown, [&] { ++ticks; });
    UserPointerTo(resting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == resting; }, RealXServerBound));
    // The pointer may reach the scroll bar without a move over the board on
    // the way: then no scroll timer runs, and nothing can scroll either.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 50 || !shown.AutoScrollTimer().isActive(); }, RealXServerBound));
    EXPECT_EQ(board.ScrollX, scrolledX);
    EXPECT_EQ(board.ScrollY, scrolledY) << "the view scrolled with no button held";

    // Delete takes the copy, which is still selected, off the board.
    UserPointerTo(centre);
    UserInput({"key", "Delete"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.Objects.size() == original; }, RealXServerBound))
        << "Delete after the drop removed nothing; keys go to " << KeyboardAt();

    // A click on the menu bar opens the File menu; the board keeps its zoom.
    auto* file = Control<QMenu>(form, "Datei1");
    ASSERT_NE(file, nullptr);
    const QPoint title = form.menuBar()->mapToGlobal(form.menuBar()->actionGeometry(file->menuAction()).center());
    UserInput({"mousemove", number(title.x()), number(title.y()), "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, RealXServerBound)) << "the menu did not open";
    EXPECT_EQ(board.Zoom, zoom) << "the click on the menu bar zoomed the board";
    file->close();
}

// A large copy pasted whose progress window shows only near the paste's end
// and goes again at once, the copy hanging at the pointer; the user's Escape
// takes it back: the board holds what it held before, nothing selected, and
// the pointer moves nothing.
TEST_F(LargePasteTest, EscapeTakesBackALargeCopyHangingAtThePointer)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(1000));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const std::size_t before = board.Objects.size();
    const TRect rect = board.Objects.GetObjectsRect(false);
    board.Objects.SelectAll(true);
    Commands(form).Copy();
    bool shown = false;
    TEventHook watch([&](QObject*, QEvent* event) {
        shown = shown || event->type() == QEvent::Show;
        return false;
    });
    Progress().installEventFilter(&watch);
    {
        TLateClock clock([&] { return board.Objects.size() >= before + before * 98 / 100; });
        const TScopedClock late(clock);
        Commands(form).Paste();
    }
    ASSERT_EQ(board.Mode, TBoardMode::Placing);
    ASSERT_TRUE(shown) << "no progress window while the copy came onto the board";
    ASSERT_FALSE(Progress().isVisible());
    QWidget* view = View(form);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));

    UserInput({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound))
        << "still hanging at the pointer; keys go to " << KeyboardAt();
    EXPECT_EQ(board.Objects.size(), before);
    EXPECT_FALSE(board.Objects.AnySelected());
    UserPointerTo(centre + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == centre + QPoint(40, 30); }, RealXServerBound));
    QApplication::processEvents();
    EXPECT_EQ(board.Objects.GetObjectsRect(false), rect);
}

// A command that may be stopped and ends shortly after its progress window
// showed (the window asks for the keys and is gone before the window system
// has handed them over): the next keys, with no click between, are the main
// window's: F1 opens the help, Escape takes back a copy hanging at the
// pointer.
TEST_F(LargePasteTest, AfterAShortCommandsProgressWindowTheMainWindowsKeysAct)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(0));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const auto gate = std::find_if(board.Objects.begin(), board.Objects.end(),
                                   [](const TBauteil* o) { return dynamic_cast<const TIOBauteil*>(o); });
    ASSERT_NE(gate, board.Objects.end());
    board.Objects.Select(*gate, true);
    Commands(form).Copy();
    // F1 with a component selected would open that component's page.
    board.Objects.SelectAll(false);
    for (const char* language : {"de", "en", "fr"}) {
        const QString index = Path(QString("help/%1/index.html").arg(language));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(index).path()));
        QFile indexFile(index);
        ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
    }
    std::vector<QUrl> pages;
    SetHtmlHelpBrowser([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });

    // Its work lets the windows in at each step, as a long command's does,
    // and is done 50 ms after the window showed.
    bool shown = false;
    QElapsedTimer since;
    form.LongOperation(
        [&] {
            while (!shown || since.elapsed() < 50) {
                ASSERT_TRUE(form.YieldToWindows());
                if (!shown && Progress().isVisible()) {
                    shown = true;
                    since.start();
                }
            }
        },
        nullptr, "Kopieren...");
    ASSERT_TRUE(shown);
    ASSERT_FALSE(Progress().isVisible());
    // The user's pointer goes to the board first, the keys after.
    QWidget* view = View(form);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    UserPointerTo(centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == centre; }, RealXServerBound));

    UserInput({"key", "F1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pages.empty(); }, RealXServerBound))
        << "F1 opened nothing; keys go to " << KeyboardAt();
    SetHtmlHelpBrowser({});
    const std::size_t before = board.Objects.size();
    Commands(form).Paste();
    ASSERT_EQ(board.Mode, TBoardMode::Placing);
    UserInput({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound))
        << "still hanging at the pointer; keys go to " << KeyboardAt();
    EXPECT_EQ(board.Objects.size(), before);
}

// A long command run from a Ctrl key (Ctrl+C of a large selection) whose
// progress window takes the keys while the user still holds Ctrl: the
// release of Ctrl goes to that window. The main window's first keys after
// it act at once: F1 opens the help, then Ctrl+V pastes.
TEST_F(LargePasteTest, AfterALongCommandFromACtrlKeyTheFirstKeysAct)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(0));
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    for (const char* language : {"de", "en", "fr"}) {
        const QString index = Path(QString("help/%1/index.html").arg(language));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(index).path()));
        QFile indexFile(index);
        ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
    }
    std::vector<QUrl> pages;
    SetHtmlHelpBrowser([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    QWidget* view = View(form);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    UserPointerTo(centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == centre; }, RealXServerBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));

    // The user holds Ctrl and presses C: the selection is copied.
    board.Objects.SelectAll(true);
    const std::size_t objects = board.Objects.size();
    UserInput({"keydown", "ctrl", "keydown", "c"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; },
                                RealXServerBound))
        << "Ctrl+C copied nothing; keys go to " << KeyboardAt();
    board.Objects.SelectAll(false);
    // The command's long part: its progress window takes the keys, and the
    // user lets go of C and Ctrl there.
    int released = 0;
    TEventHook releases([&](QObject* watched, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat() && widget &&
            widget->window() == &Progress())
            ++released;
        return false;
    });
    qApp->installEventFilter(&releases);
    bool shown = false;
    form.LongOperation(
        [&] {
            while (released < 2) {
                ASSERT_TRUE(form.YieldToWindows());
                if (!shown && Progress().isVisible() && QApplication::activeWindow() == &Progress()) {
                    shown = true;
                    UserInput({"keyup", "c", "keyup", "ctrl"});
                }
            }
        },
        [] {}, "Kopieren...");
    qApp->removeEventFilter(&releases);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(Progress().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));

    UserInput({"key", "F1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pages.empty(); }, RealXServerBound))
        << "the first key after the progress window was lost; keys go to " << KeyboardAt();
    SetHtmlHelpBrowser({});
    UserInput({"key", "ctrl+v"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.Mode == TBoardMode::Placing; }, RealXServerBound))
        << "Ctrl+V pasted nothing; keys go to " << KeyboardAt();
    UserInput({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound));
    EXPECT_EQ(board.Objects.size(), objects);
}

// A command that may be stopped shows its progress window from half a
// second in; the user's Escape there stops the command as the window's stop
// button does, and the window goes.
TEST_F(LargePasteTest, EscapeOnTheProgressWindowStopsTheCommand)
{
    if (!OnRealXServer())
        return;
    TForm1& form = Shown({}, QSize(1100, 800));
    TProgressWindow progress(&form);
    bool escaped = false;
    bool stopped = false;
    const QElapsedTimer bound = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (escaped || !progress.isVisible())
            return;
        escaped = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isActiveWindow(); }, RealXServerBound))
            << "the progress window does not take the keys";
        UserInput({"key", "Escape"});
    });
    escape.start(0);
    try {
        // Work that takes its time until it is stopped: its steps let the
        // windows in, as a long command's do.
        form.LongOperation(
            [&] {
                while (bound.elapsed() < RealXServerBound)
                    if (!form.YieldToWindows())
                        throw EOperationCancelled();
            },
            nullptr, "Kopieren...");
    } catch (const EOperationCancelled&) {
        stopped = true;
    }
    escape.stop();
    EXPECT_TRUE(escaped) << "no progress window";
    EXPECT_TRUE(stopped) << "Escape did not stop the command";
    EXPECT_FALSE(progress.isVisible());
}

// Putting a large copy down takes its time (here every look at the clock
// finds 10 ms gone): meanwhile the progress window shows under the title of
// the command that made the copy, without a stop button (a drop, once
// begun, ends), and goes with the drop; the copy lands where it hung.
TEST_F(LargePasteTest, ALongDropShowsTheProgressOfItsCommand)
{
    if (!OnRealXServer())
        return;
    const struct {
        const char* Name;
        const char* Title;
        void (*Command)(TMainCommands&);
    } ways[] = {
        {"paste", "Einfügen..."_utf8, [](TMainCommands& commands) {
             commands.Copy();
             commands.Paste();
         }},
        {"duplicate", "Duplizieren...", [](TMainCommands& commands) { commands.Duplicate(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        ASSERT_NO_FATAL_FAILURE(OpenDoubled(1000));
        TForm1& form = *form_;
        TProgressWindow& progress = Progress();
        TPlatine& board = *form.MainBoard;
        board.Objects.SelectAll(true);
        way.Command(Commands(form));
        ASSERT_EQ(board.Mode, TBoardMode::Placing);
        // Put down where it hangs, over its original: its wires meet the
        // board's everywhere.
        QWidget* view = View(form);
        const QPoint centre = view->mapToGlobal(view->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));
        const std::size_t hanging = board.Objects.size();
        const auto components = [&] {
            return std::count_if(board.Objects.begin(), board.Objects.end(), [](const TBauteil* o) { return !IsWire(o); });
        };
        const auto hangingComponents = components();

        bool shown = false;
        QString title;
        bool stopOffered = false;
        TEventHook watch([&](QObject*, QEvent* event) {
            if (event->type() == QEvent::Show && board.Mode == TBoardMode::Placing && !shown) {
                shown = true;
                title = progress.Title();
                const auto* stop = progress.findChild<QPushButton*>("StopButton");
                stopOffered = stop && stop->isVisibleTo(&progress);
            }
            return false;
        });
        progress.installEventFilter(&watch);
        {
            TBusyClock clock;
            const TScopedClock busy(clock);
            UserInput({"click", "1"});
            ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound))
                << "not put down";
        }
        EXPECT_TRUE(shown) << "no progress while the copy was put down";
        EXPECT_EQ(title, QString::fromUtf8(way.Title));
        EXPECT_FALSE(stopOffered);
        EXPECT_FALSE(progress.isVisible());
        EXPECT_FALSE(board.Tracking);
        // The copy's components stay; only wire pieces merge.
        EXPECT_EQ(components(), hangingComponents);
        EXPECT_LE(board.Objects.size(), hanging);
    }
}

// The example doubled to 52,224 objects: a copy, paste or duplicate of all
// of it that runs for more than half a second shows its progress window
// before it ends, whichever of its steps the half second falls in (the
// copy's picture for the clipboard, the numbers and the panel pictures of
// the pasted components, their selection come last). A command over sooner
// need not show it.
TEST_F(LargePasteTest, EveryStepOfALargeCopyPasteOrDuplicateShowsItsProgress)
{
    TForm1& form = Shown({}, QSize(1100, 800));
    TProgressWindow progress(&form);
    ASSERT_TRUE(form.OpenProject(ZK_PROGRAM_DIR "/Examples/Gates.prj"));
    Doubled(form, 52000);
    TPlatine& board = *form.MainBoard;
    const std::size_t original = board.Objects.size();
    ASSERT_EQ(original, 52224u);
    QWidget* view = View(form);

    const struct {
        const char* Name;
        void (*Command)(TMainCommands&);
    } ways[] = {
        {"copy", [](TMainCommands& commands) { commands.Copy(); }},
        {"paste", [](TMainCommands& commands) { commands.Paste(); }},
        {"duplicate", [](TMainCommands& commands) { commands.Duplicate(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        board.Objects.SelectAll(true);
        QApplication::processEvents();
        bool shown = false;
        TEventHook watch([&](QObject*, QEvent* event) {
            shown = shown || event->type() == QEvent::Show;
            return false;
        });
        progress.installEventFilter(&watch);
        QElapsedTimer took;
        took.start();
        way.Command(Commands(form));
        const qint64 ms = took.elapsed();
        progress.removeEventFilter(&watch);
        EXPECT_TRUE(shown || ms <= 600) << "no progress in " << ms << " ms";
        EXPECT_FALSE(progress.isVisible()) << "the progress window stayed";
        // A copy left hanging at the pointer is taken back by the right button.
        if (board.Mode == TBoardMode::Placing) {
            QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, view->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound));
        }
        ASSERT_EQ(board.Objects.size(), original);
    }
}

// A duplicate makes a copy of its own: the clipboard keeps what the user
// copied before, whether the duplicate ends (its copy put down) or is
// stopped by the user while it puts its copy on the board; a paste then
// pastes that LED.
TEST_F(LargePasteTest, ADuplicateFinishedOrStoppedLeavesTheClipboardAsItWas)
{
    if (!OnRealXServer())
        return;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "finished");
        ASSERT_NO_FATAL_FAILURE(OpenDoubled(1000));
        TForm1& form = *form_;
        TProgressWindow& progress = Progress();
        TPlatine& board = *form.MainBoard;
        const auto led = std::find_if(board.Objects.begin(), board.Objects.end(),
                                      [](const TBauteil* o) { return std::string_view(o->ClassName()) == "TBTLed"; });
        ASSERT_NE(led, board.Objects.end());
        board.Objects.Select(*led, true);
        Commands(form).Copy();
        ASSERT_TRUE(board.ClipboardFilled());
        board.Objects.SelectAll(true);
        const std::size_t before = board.Objects.size();

        if (!stopped) {
            Commands(form).Duplicate();
            ASSERT_EQ(board.Mode, TBoardMode::Placing);
            QWidget* view = View(form);
            const QPoint centre = view->mapToGlobal(view->rect().center());
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));
            UserInput({"click", "1"});
            ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound));
            ASSERT_GT(board.Objects.size(), before);
        } else {
            // Stopped by its stop button once the copy comes onto the board.
            bool pressed = false;
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, [&] {
                auto* stop = progress.findChild<QPushButton*>("StopButton");
                if (pressed || !progress.isVisible() || !stop || !stop->isVisible() || board.Objects.size() <= before)
                    return;
                pressed = true;
                QTest::mouseClick(stop, Qt::LeftButton);
            });
            user.start(0);
            {
                TBusyClock clock;
                const TScopedClock busy(clock);
                Commands(form).Duplicate();
            }
            {
                EXPECT_TRUE(pressed) << "no stop button while the copy came onto the board";
                EXPECT_FALSE(progress.isVisible());
            }
            user.stop();
            EXPECT_EQ(board.Mode, TBoardMode::Select);
            ASSERT_EQ(board.Objects.size(), before);
        }

        Commands(form).Paste();
        ASSERT_EQ(board.Mode, TBoardMode::Placing) << "no paste";
        std::vector<AnsiString> pasted;
        for (TBauteil* object : board.Objects)
            if (object->IsSelected() && !IsStub(object))
                pasted.push_back(object->ClassName());
        EXPECT_EQ(pasted, std::vector<AnsiString>{"TBTLed"});
        UserInput({"click", "3"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound));
    }
}

} // namespace
