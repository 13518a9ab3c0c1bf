// The example "Gates" doubled to 52,224 objects in a real window, every long
// step given as the user gives it (keys and pointer from outside): each shows
// its progress window while it runs and until its work is done, and the
// window is gone afterwards (how long the windows go without a turn of the
// event loop, bench/bench_scale.cpp measures). A duplicate stopped by Escape
// on its window takes no further piece and leaves the board as it was.
#include "DoubledExample.h"
#include "ShellFixture.h"

#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/PlatineView.h"
#include "panel/framework/Design.h"
#include "platform/AnsiText.h"
#include "shell/EventHook.h"
#include "shell/MainCommands.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"
#include "support/RealXServer.h"

#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <functional>
#include <string>

namespace {

// What the user sees of one step: whether its progress window showed while
// it ran, and what `done` said at the moment the window went (the step's
// work was over by then); for the log (the benchmark measures them) the
// event loop's turns while the window was shown and the longest spell
// without a turn (a timer's ticks).
class TWatchedStep {
public:
    TWatchedStep(TProgressWindow& progress, std::function<bool()> done) : progress_(progress), done_(std::move(done))
    {
        progress_.installEventFilter(&hook_);
        ticks_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            Turn();
            if (progress_.isVisible())
                ++turnsShown_;
        });
        ticks_.start(10);
        since_.start();
        qApp->installEventFilter(&user_);
    }
    ~TWatchedStep()
    {
        progress_.removeEventFilter(&hook_);
        qApp->removeEventFilter(&user_);
    }
    // The step's end, as the user sees it: the program takes input again.
    void Ended() { endedAt_ = since_.elapsed(); }
    // The step ran for more than a second from the user's last key or click
    // before its end, the one that began it: its progress window was due at
    // half a second (the margin covers a loaded machine's delivery of the
    // key and the painting once the step is over).
    bool Long() const { return startedAt_ >= 0 && endedAt_ - startedAt_ > 1000; }
    bool Shown() const { return shownAt_ >= 0; }
    bool DoneWhenHidden() const { return doneWhenHidden_; }
    std::string Log() const
    {
        return "begun at " + std::to_string(startedAt_) + " ms, ended at " + std::to_string(endedAt_) +
               " ms, shown at " + std::to_string(shownAt_) + " ms, gone at " + std::to_string(hiddenAt_) +
               " ms, longest spell without a turn " + std::to_string(longest_) + " ms, turns while shown " +
               std::to_string(turnsShown_);
    }

private:
    void Turn()
    {
        const qint64 now = since_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    TProgressWindow& progress_;
    std::function<bool()> done_;
    QTimer ticks_;
    QElapsedTimer since_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 shownAt_ = -1;
    qint64 hiddenAt_ = -1;
    qint64 startedAt_ = -1;
    qint64 endedAt_ = -1;
    int turnsShown_ = 0;
    bool doneWhenHidden_ = false;
    TEventHook hook_{[this](QObject*, QEvent* event) {
        if (event->type() == QEvent::Show && shownAt_ < 0)
            shownAt_ = since_.elapsed();
        if (event->type() == QEvent::Hide && shownAt_ >= 0) {
            hiddenAt_ = since_.elapsed();
            doneWhenHidden_ = done_();
        }
        return false;
    }};
    TEventHook user_{[this](QObject*, QEvent* event) {
        const QEvent::Type type = event->type();
        if (endedAt_ < 0 && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
                             type == QEvent::Shortcut || type == QEvent::MouseButtonPress))
            startedAt_ = since_.elapsed();
        return false;
    }};
};

class LongStepsTest : public TLargeBoardTest {
protected:
    // The example doubled to 52,224 objects.
    void OpenDoubled()
    {
        ASSERT_NO_FATAL_FAILURE(TLargeBoardTest::OpenDoubled(52000));
        ASSERT_EQ(form_->MainBoard->Objects.size(), 52224u);
    }
    // The user's pointer at the board's centre, where a copy hangs.
    static void PointerAtCentre(TForm1& form)
    {
        const QPoint centre = View(form)->mapToGlobal(View(form)->rect().center());
        UserPointerTo(centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - centre).manhattanLength() <= 2; }, RealXServerBound));
    }
};

// Each long step at 52,224 objects as the user gives it: its progress
// window shows while it runs (it runs for more than half a second); once
// shown, the window stays until the step's work is done, and the event loop
// turns while it is shown (the windows answer).
TEST_F(LongStepsTest, EveryLongStepShowsItsProgressUntilItsWorkIsDone)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled());
    TForm1& form = *form_;
    const QString file = Path("Doubled.prj");
    form.SaveProject(QStringToAnsi(file));
    ProjectModified = false;
    form.FocusBoard();
    // The user answers the file dialog when it comes up, and "No" to the
    // question whether to save the doubled board.
    TUserTypesFileName typing(file);
    bool answered = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || QApplication::activeWindow() != modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No) && !answered) {
            answered = true;
            const QPoint at = box->button(QMessageBox::No)->mapToGlobal(box->button(QMessageBox::No)->rect().center());
            UserInput({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            typing.Look(*files);
        }
    });
    user.start(50);
    const TPlatine* replaced = nullptr;
    std::size_t objects = 0;

    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void()> Act;
        std::function<bool()> Done;
    } steps[] = {
        {"an open replacing the loaded board",
         [&] { replaced = form.MainBoard; },
         [] { UserInput({"key", "ctrl+l"}); },
         [&] {
             return form.MainBoard != replaced && form.ProjectFileName == QStringToAnsi(file) && !ProjectModified &&
                    form.MainBoard->Objects.size() == 52224u;
         }},
        {"a run started and stopped by Escape",
         [&] {
             form.StartSimulation();
             ASSERT_TRUE(SimulationRunning);
             form.FocusBoard();
         },
         [] { UserInput({"key", "Escape"}); },
         // Over once the editor takes edits again.
         [&] { return !SimulationRunning && form.menuBar()->actions().front()->isEnabled(); }},
        {"a duplicate of the whole board put down by a click",
         [&] {
             form.MainBoard->Objects.SelectAll(true);
             Commands(form).Duplicate();
             ASSERT_EQ(form.MainBoard->Mode, TBoardMode::Placing);
             ASSERT_NO_FATAL_FAILURE(PointerAtCentre(form));
         },
         [] { UserInput({"click", "1"}); },
         [&] { return form.MainBoard->Mode != TBoardMode::Placing; }},
        {"204 objects pasted by Ctrl+V",
         [&] {
             TPlatine& board = *form.MainBoard;
             board.Objects.SelectAll(false);
             for (std::size_t i = 0; i < 204; ++i)
                 board.Objects.Select(board.Objects[i], true);
             Commands(form).Copy();
             board.Objects.SelectAll(false);
             objects = board.Objects.size();
             form.FocusBoard();
         },
         [] { UserInput({"key", "ctrl+v"}); },
         [&] { return form.MainBoard->Mode == TBoardMode::Placing && form.MainBoard->Objects.size() > objects; }},
        {"the 204 objects put down by a click",
         [&] { ASSERT_NO_FATAL_FAILURE(PointerAtCentre(form)); },
         [] { UserInput({"click", "1"}); },
         [&] { return form.MainBoard->Mode != TBoardMode::Placing; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        ASSERT_NO_FATAL_FAILURE(step.Prepare());
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));
        TWatchedStep watch(Progress(), step.Done);
        step.Act();
        ASSERT_TRUE(QTest::qWaitFor(step.Done, RealXServerBound)) << "the step did not end";
        watch.Ended();
        RecordProperty(step.Name, watch.Log());
        std::printf("%s: %s\n", step.Name, watch.Log().c_str());
        if (watch.Long()) {
            EXPECT_TRUE(watch.Shown()) << "no progress window; " << watch.Log();
        }
        if (watch.Shown()) {
            EXPECT_TRUE(watch.DoneWhenHidden()) << "the progress window went before the step's work was done; "
                                                << watch.Log();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Progress().isVisible(); }, RealXServerBound));
        EXPECT_FALSE(Progress().isVisible());
    }
}

// The stop of a run on the large board, on a clock that finds 10 ms gone at
// every look (the stop takes its time however fast the machine): the user's
// Escape stops it, the progress window shows while the stop runs and goes
// once the editor takes edits again.
TEST_F(LongStepsTest, AStopShowsItsProgressUntilTheEditorIsBack)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled());
    TForm1& form = *form_;
    form.StartSimulation();
    ASSERT_TRUE(SimulationRunning);
    form.FocusBoard();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));
    const auto over = [&] { return !SimulationRunning && form.menuBar()->actions().front()->isEnabled(); };
    TWatchedStep watch(Progress(), over);
    {
        TBusyClock clock;
        const TScopedClock busy(clock);
        UserInput({"key", "Escape"});
        ASSERT_TRUE(QTest::qWaitFor(over, RealXServerBound)) << "not stopped; keys go to " << KeyboardAt();
    }
    watch.Ended();
    std::printf("stop on a busy clock: %s\n", watch.Log().c_str());
    ASSERT_TRUE(watch.Shown()) << "no progress window while the run stopped; " << watch.Log();
    EXPECT_TRUE(watch.DoneWhenHidden()) << "the progress window went before the stop was over; " << watch.Log();
    EXPECT_FALSE(Progress().isVisible());
}

// A duplicate of the whole board stopped by the user's Escape on its
// progress window at each moment of it: while it copies the selection, as
// its copy comes onto the board, halfway, and with the whole copy on the
// board before it hangs at the pointer. Once the Escape has reached the
// window, no object comes onto the board and the windows get no further
// turn (the step ends at once, taking its copy back without painting
// anything first); the board, its panel and the clipboard are as before,
// the window gone. (How soon it ends the benchmark measures.)
TEST_F(LongStepsTest, EscapeOnADuplicatesWindowEndsItAtEveryMoment)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled());
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    const std::size_t before = board.Objects.size();
    const auto& design = dynamic_cast<const TDesign&>(*form.CurrentDesign);
    const std::size_t elements = design.Elements.size();
    const auto clipboard = form.ClipboardStream ? form.ClipboardStream->Bytes() : std::vector<Byte>{};

    const struct {
        const char* Moment;
        // When the user presses Escape, by the objects on the board.
        std::function<bool(std::size_t)> Due;
    } moments[] = {
        {"while it copies", [&](std::size_t objects) { return objects == before; }},
        {"as its copy appears", [&](std::size_t objects) { return objects > before; }},
        {"halfway", [&](std::size_t objects) { return objects >= before + before / 2; }},
        {"with the whole copy on the board", [&](std::size_t objects) { return objects == 2 * before; }},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.Moment);
        board.Objects.SelectAll(true);
        // The user presses Escape once the window has the keys at that
        // moment; each turn of the event loop runs the user's timer.
        bool pressed = false;
        std::optional<std::size_t> atEscape;
        std::size_t most = 0;
        int turnsAfter = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            most = std::max(most, board.Objects.size());
            if (atEscape)
                ++turnsAfter;
            if (pressed || !Progress().isVisible() || QApplication::activeWindow() != &Progress() ||
                !moment.Due(board.Objects.size()))
                return;
            pressed = true;
            UserInput({"key", "Escape"});
        });
        TEventHook escape([&](QObject* watched, QEvent* event) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                widget && widget->window() == &Progress() && !atEscape)
                atEscape = board.Objects.size();
            return false;
        });
        qApp->installEventFilter(&escape);
        user.start(0);
        {
            // Every look at the clock finds 10 ms gone: the window shows
            // from the duplicate's first moment and the windows have a turn
            // at each of its steps, however fast the machine.
            TBusyClock clock;
            const TScopedClock busy(clock);
            Commands(form).Duplicate();
        }
        user.stop();
        qApp->removeEventFilter(&escape);
        std::printf("Escape %s: %zu objects on the board at the Escape, %zu at most, %d turns after it\n",
                    moment.Moment, atEscape.value_or(0), most, turnsAfter);
        ASSERT_TRUE(pressed) << "no progress window with the keys at that moment";
        ASSERT_TRUE(atEscape.has_value()) << "the Escape did not reach the progress window";
        EXPECT_LE(most, *atEscape) << "objects came onto the board after the Escape";
        // The turn that brought the Escape may run the user's timer once more.
        EXPECT_LE(turnsAfter, 1) << "the windows had " << turnsAfter << " turns after the Escape: the step went on";
        EXPECT_EQ(board.Mode, TBoardMode::Select);
        EXPECT_EQ(board.Objects.size(), before);
        EXPECT_EQ(design.Elements.size(), elements);
        EXPECT_EQ(form.ClipboardStream ? form.ClipboardStream->Bytes() : std::vector<Byte>{}, clipboard);
        EXPECT_FALSE(Progress().isVisible());
    }
}

// The whole board in view (52,224 objects, zoomed to them) repainted after
// the user's Ctrl+A selected every object: the repaint comes in pieces with
// the windows answering between them (another window, asked to repaint once
// the board's first piece was painted, paints while the screen does not yet
// show the whole board selected), and the board on the screen ends as a
// whole repaint of the view shows it.
TEST_F(LongStepsTest, ALargeRepaintComesInPiecesTheWindowsAnsweringBetween)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled());
    TForm1& form = *form_;
    QWidget* view = View(form);
    form.MainBoard->ZoomToObjects(false);
    // The pointer off the window: no hint box over the board.
    UserPointerTo(QPoint(1275, 1020));
    // Another window on the screen, outside the main window, which takes no
    // keys.
    QWidget other(nullptr, Qt::ToolTip);
    other.setGeometry(0, 0, 60, 40);
    other.show();
    form.FocusBoard();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form && other.isVisible(); },
                                RealXServerBound));
    QTest::qWait(0);

    // The board as the screen shows it.
    const auto shown = [&] {
        const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
        return view->screen()
            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // 'b' the board painted, 'o' the other window painted; the board on the
    // screen when the other window first painted.
    std::string order;
    std::optional<QImage> shownAtOther;
    TEventHook board([&](QObject*, QEvent* event) {
        if (event->type() == QEvent::Paint && form.MainBoard->Objects.AnySelected()) {
            if (order.empty())
                other.update();
            order += 'b';
        }
        return false;
    });
    TEventHook answered([&](QObject*, QEvent* event) {
        if (event->type() == QEvent::Paint && !order.empty()) {
            order += 'o';
            if (!shownAtOther)
                shownAtOther = shown();
        }
        return false;
    });
    view->installEventFilter(&board);
    other.installEventFilter(&answered);
    // The board on the screen as a whole repaint of the view shows it.
    const auto whole = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto asWhole = [&] { return shown() == whole(); };
    UserInput({"key", "ctrl+a"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.MainBoard->Objects.AnySelected(); }, RealXServerBound))
        << "Ctrl+A selected nothing; keys go to " << KeyboardAt();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.find('o') != std::string::npos && asWhole(); }, RealXServerBound))
        << "the board on the screen is not as a whole repaint shows it; painted " << order;
    view->removeEventFilter(&board);
    other.removeEventFilter(&answered);
    std::printf("paints after the Ctrl+A: %s\n", order.c_str());
    ASSERT_TRUE(shownAtOther.has_value());
    EXPECT_FALSE(*shownAtOther == whole()) << "the other window painted only once the whole board had: " << order;
}

} // namespace
