// A user at a large board in a real window (the example "Gates" doubled to
// 26,112 objects), keys and pointer from outside: every long command given
// by its keys, the keys let go in its progress window, held through it or
// let go only after it went, and the first key afterwards acts.
#include "DoubledExample.h"
#include "ShellFixture.h"

#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/PlatineView.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "shell/EventHook.h"
#include "shell/MainCommands.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"
#include "support/RealXServer.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <xcb/xcb.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class OutsiderSessionTest : public TLargeBoardTest {
protected:
    // Help pages the F1 key finds, in every language; the pages asked for
    // are counted instead of shown.
    void HelpCounted()
    {
        for (const char* language : {"de", "en", "fr"}) {
            const QString index = Path(QString("help/%1/index.html").arg(language));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(index).path()));
            QFile indexFile(index);
            ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
        }
        SetHtmlHelpBrowser([this](const QUrl& url) {
            pages_.push_back(url);
            return true;
        });
    }
    std::size_t HelpPages() const { return pages_.size(); }
    void TearDown() override
    {
        SetHtmlHelpBrowser({});
        TLargeBoardTest::TearDown();
    }

private:
    std::vector<QUrl> pages_;
};

// Every long command at 26,112 objects given by its keys (copy, cut, paste,
// duplicate, open, the stop of a run, a large copy put down), on a clock
// that finds 10 ms gone at every look so that each shows its progress
// window however fast the machine: the user lets go of the command's keys
// while its window is up, holds Ctrl through it, or lets go only once it
// went; the first key after the window acts at once (F1 opens the help,
// Ctrl+V pastes, Escape drops a hanging copy). The first key goes as soon
// as the program counts the main window active again, which it does at once
// while the window manager may still be handing the keys on (at load, a key
// typed then was lost about one run in three).
TEST_F(OutsiderSessionTest, TheFirstKeyAfterEveryLongCommandsWindowActs)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(26000));
    ASSERT_NO_FATAL_FAILURE(HelpCounted());
    TForm1& form = *form_;
    const std::size_t all = form.MainBoard->Objects.size();
    ASSERT_EQ(all, 26112u);
    const QString file = Path("Doubled.prj");
    form.SaveProject(QStringToAnsi(file));
    ProjectModified = false;
    QWidget* view = View(form);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    UserPointerTo(centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == centre; }, RealXServerBound));

    const auto board = [&]() -> TPlatine& { return *form.MainBoard; };
    const auto placing = [&] { return board().Mode == TBoardMode::Placing; };
    const auto selectAll = [&] { board().Objects.SelectAll(true); };
    const auto editorBack = [&] { return !SimulationRunning && form.menuBar()->actions().front()->isEnabled(); };
    std::size_t pages = 0;
    const auto helpPressed = [&] {
        pages = HelpPages();
        UserInput({"key", "F1"});
    };
    const auto helpOpened = [&] { return HelpPages() > pages; };
    const auto dropCopy = [&] {
        UserInput({"key", "Escape"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !placing(); }, RealXServerBound));
    };
    const auto none = [] {};

    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void()> Press;
        std::function<bool()> Done;           // the command's work is over
        std::function<void()> InTheWindow;    // the user's keys while its window is up
        std::function<void()> AfterTheWindow; // ... once it went
        std::function<void()> FirstKey;
        std::function<bool()> FirstKeyActed;
        std::function<void()> Tidy;
    } ways[] = {
        {"Ctrl+C let go in the window, then Ctrl+V", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "c"}); },
         [&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; },
         [] { UserInput({"keyup", "c", "keyup", "ctrl"}); }, none,
         [] { UserInput({"key", "ctrl+v"}); }, placing, dropCopy},
        {"Ctrl+C with Ctrl held through the window, then V", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "c"}); },
         [&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; },
         [] { UserInput({"keyup", "c"}); }, none,
         [] { UserInput({"keydown", "v"}); }, placing,
         [&] {
             UserInput({"keyup", "v", "keyup", "ctrl"});
             dropCopy();
         }},
        {"Ctrl+C let go only after the window went, then F1", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "c"}); },
         [&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; }, none,
         [] { UserInput({"keyup", "c", "keyup", "ctrl"}); }, helpPressed, helpOpened, none},
        {"Ctrl+C, C pressed again and F1 pressed in the window, F1 let go after it, then Ctrl+V", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "c"}); },
         [&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; },
         [] { UserInput({"keyup", "c", "keydown", "c", "keyup", "c", "keyup", "ctrl", "keydown", "F1"}); },
         [] { UserInput({"keyup", "F1"}); }, [] { UserInput({"key", "ctrl+v"}); }, placing, dropCopy},
        {"Ctrl+D with Ctrl held through the window, then Escape", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "d"}); }, placing, [] { UserInput({"keyup", "d"}); },
         [] { UserInput({"keyup", "ctrl"}); }, [] { UserInput({"key", "Escape"}); },
         [&] { return !placing() && board().Objects.size() == all; }, none},
        {"Ctrl+D let go in the window, then Escape", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "d"}); }, placing,
         [] { UserInput({"keyup", "d", "keyup", "ctrl"}); }, none,
         [] { UserInput({"key", "Escape"}); }, [&] { return !placing() && board().Objects.size() == all; }, none},
        {"Ctrl+X let go in the window, then F1", selectAll,
         [] { UserInput({"keydown", "ctrl", "keydown", "x"}); }, [&] { return board().Objects.size() == 0; },
         [] { UserInput({"keyup", "x", "keyup", "ctrl"}); }, none, helpPressed, helpOpened, none},
        {"Ctrl+V of the cut board with Ctrl held, then Escape", none,
         [] { UserInput({"keydown", "ctrl", "keydown", "v"}); }, placing, [] { UserInput({"keyup", "v"}); },
         [] { UserInput({"keyup", "ctrl"}); }, [] { UserInput({"key", "Escape"}); },
         [&] { return !placing() && board().Objects.size() == 0; }, none},
        {"Ctrl+V of the cut board, then a click puts it down, then F1", none,
         [] { UserInput({"keydown", "ctrl", "keydown", "v"}); }, placing,
         [] { UserInput({"keyup", "v", "keyup", "ctrl"}); }, none,
         // The click is the first input after the paste's window; F1 after the drop's.
         [] { UserInput({"click", "1"}); }, [&] { return !placing() && board().Objects.size() == all; }, none},
        {"F1 after the drop", none, helpPressed, helpOpened, none, none, [] { UserInput({"key", "ctrl+a"}); },
         [&] { return board().Objects.AnySelected(); }, [&] { board().Objects.SelectAll(false); }},
        {"Ctrl+L answered with the saved file, then F1", none,
         [] { UserInput({"key", "ctrl+l"}); },
         [&] { return form.ProjectFileName == QStringToAnsi(file) && board().Objects.size() == all && !ProjectModified; },
         none, none, helpPressed, helpOpened, none},
        {"Escape stops a run, F1 pressed in the window and let go after, then F1",
         [&] {
             form.StartSimulation();
             ASSERT_TRUE(SimulationRunning);
         },
         [] { UserInput({"keydown", "Escape"}); }, editorBack, [] { UserInput({"keyup", "Escape", "keydown", "F1"}); },
         [] { UserInput({"keyup", "F1"}); }, helpPressed, helpOpened, none},
    };
    // The user answers the file dialog of the open with the saved file.
    TUserTypesFileName typing(file);
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || QApplication::activeWindow() != modal)
            return;
        if (auto* files = qobject_cast<QFileDialog*>(modal))
            typing.Look(*files);
        else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The question whether to save the changed board: "No".
            if (box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else
                ADD_FAILURE() << "a box: " << box->text().toStdString();
        }
    });
    dialogs.start(50);

    // The keys as the program's windows got them, for a failure's message.
    std::string keys;
    // A key event goes on to the control's parents: logged once.
    std::pair<const QEvent*, quint64> logged{};
    TEventHook keyLog([&](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
            const auto& key = static_cast<QKeyEvent&>(*event);
            if (logged == std::pair<const QEvent*, quint64>(event, key.timestamp()))
                return false;
            logged = {event, key.timestamp()};
            keys += std::string(type == QEvent::KeyPress ? " down " : " up ") + QKeySequence(key.key()).toString().toStdString() +
                    (key.modifiers() & Qt::ControlModifier ? "+ctrl" : "") + (key.isAutoRepeat() ? "(repeat)" : "") +
                    " in " + widget->window()->metaObject()->className();
        }
        return false;
    });
    qApp->installEventFilter(&keyLog);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        keys.clear();
        // Named in the log, so that a wait that hangs says where.
        std::printf("%s\n", way.Name);
        std::fflush(stdout);
        ASSERT_NO_FATAL_FAILURE(way.Prepare());
        form.FocusBoard();
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound))
            << "keys go to " << KeyboardAt();
        bool shown = false;
        bool acted = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (shown || !Progress().isVisible() || QApplication::activeWindow() != &Progress())
                return;
            shown = true;
            way.InTheWindow();
        });
        user.start(0);
        {
            TBusyClock clock;
            const TScopedClock busy(clock);
            way.Press();
            acted = QTest::qWaitFor([&] { return way.Done() && !Progress().isVisible(); }, RealXServerBound);
        }
        user.stop();
        ASSERT_TRUE(acted) << "the command did not end; keys go to " << KeyboardAt();
        if (!shown) {
            // A window that never took the keys: the keys meant for it go now.
            std::printf("%s: no progress window with the keys\n", way.Name);
            way.InTheWindow();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound))
            << "the main window did not get the keys back; keys go to " << KeyboardAt();
        way.AfterTheWindow();
        way.FirstKey();
        EXPECT_TRUE(QTest::qWaitFor(way.FirstKeyActed, RealXServerBound))
            << "the first key after the window did nothing; keys go to " << KeyboardAt() << "; Ctrl latch "
            << form.findChild<TMainMenu*>()->CtrlLatch << "; keys:" << keys;
        ASSERT_NO_FATAL_FAILURE(way.Tidy());
    }
    dialogs.stop();
    qApp->removeEventFilter(&keyLog);
}

// A new user's first minutes in every language: the program starts with its
// front panel in front; the user clicks into the panel and presses Ctrl+S
// there: the new project asks for its name as the main window's Ctrl+S
// does, and is saved under the name given.
TEST_F(OutsiderSessionTest, CtrlSInThePanelWindowSavesANewProjectInEveryLanguage)
{
    if (!OnRealXServer())
        return;
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        // Named in the log, so that a wait that hangs says where.
        std::printf("language %d\n", language);
        std::fflush(stdout);
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        // Started as the program starts: the window shown, nothing made active for it.
        TForm1& form = Create();
        form.resize(900, 700);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound));
        QWidget* panel = static_cast<TFrontplatte&>(*form.Frontplatte).Window();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, RealXServerBound)) << "no panel at the start";
        // A point of the panel that no other window covers.
        const auto uncovered = [&] {
            const QPoint at = panel->mapToGlobal(panel->rect().center());
            QWidget* top = QApplication::topLevelAt(at);
            return top == panel ? std::optional<QPoint>(at) : std::nullopt;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return uncovered().has_value(); }, RealXServerBound))
            << "the panel is not in front";
        const QPoint at = *uncovered();
        UserPointerTo(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == at; }, RealXServerBound));
        UserInput({"click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == panel; }, RealXServerBound))
            << "the click gave the panel no keys; keys go to " << KeyboardAt();

        const QString file = Path(QString("First%1.prj").arg(language));
        // The name is given to the file dialog as the user's answer (typing
        // into a file dialog is the dialog's own tests').
        TModalHook answer({TModalAnswer::File(QStringToAnsi(file))});
        UserInput({"key", "ctrl+s"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file) && !ProjectModified; }, RealXServerBound))
            << "Ctrl+S in the panel saved nothing; keys go to " << KeyboardAt();
        EXPECT_EQ(answer.Requests().size(), 1u) << "the new project asks for its name once";
        EXPECT_EQ(AnsiToQString(form.ProjectFileName), file);
        ProjectModified = false;
    }
}

// The keys of a Ctrl command let go where the program does not see them:
// the keyboard went elsewhere while the user held them (to another
// program, or to no window when the window that had the keys went away). Back
// in the main window, its first keys act: F1 opens the help, Ctrl+V pastes,
// V with the Ctrl still held pastes.
TEST_F(OutsiderSessionTest, KeysLetGoOutsideTheProgramLeaveNoKeyHeld)
{
    if (!OnRealXServer())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenDoubled(0));
    ASSERT_NO_FATAL_FAILURE(HelpCounted());
    TForm1& form = *form_;
    TPlatine& board = *form.MainBoard;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    QWidget* view = View(form);
    const QPoint centre = view->mapToGlobal(view->rect().center());
    UserPointerTo(centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == centre; }, RealXServerBound));
    // Another program's window, beside the main window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t other = xcb_generate_id(x);
    const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, other, screen->root, 1200, 0, 60, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(x, other);
    xcb_flush(x);
    const std::size_t objects = board.Objects.size();
    const auto placing = [&] { return board.Mode == TBoardMode::Placing; };
    std::size_t pages = 0;

    const struct {
        const char* Name;
        const char* LetGoElsewhere;  // xdotool's keys
        std::function<void()> FirstKeys;
        std::function<bool()> Acted;
    } ways[] = {
        {"both let go, then F1", "c ctrl",
         [&] {
             pages = HelpPages();
             UserInput({"key", "F1"});
         },
         [&] { return HelpPages() > pages; }},
        {"both let go, then Ctrl+V", "c ctrl", [] { UserInput({"key", "ctrl+v"}); }, placing},
        {"C let go, Ctrl held, then V", "c",
         [] { UserInput({"keydown", "v", "keyup", "v", "keyup", "ctrl"}); }, placing},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        form.FocusBoard();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));
        board.Objects.SelectAll(true);
        // The user holds Ctrl and presses C: the selection is copied.
        if (form.ClipboardStream)
            form.ClipboardStream->Clear();
        UserInput({"keydown", "ctrl", "keydown", "c"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.ClipboardStream && form.ClipboardStream->Size() > 0; },
                                    RealXServerBound))
            << "Ctrl+C copied nothing; keys go to " << KeyboardAt();
        board.Objects.SelectAll(false);
        // The keyboard goes to the other program's window; the keys are let
        // go there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                xcb_set_input_focus(x, XCB_INPUT_FOCUS_NONE, other, XCB_CURRENT_TIME);
                xcb_flush(x);
                return QApplication::activeWindow() == nullptr;
            },
            RealXServerBound));
        const QString released = QString::fromLatin1(way.LetGoElsewhere);
        for (const QString& key : released.split(' '))
            UserInput({"keyup", key.toStdString()});
        // Back to the main window.
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_NONE, static_cast<xcb_window_t>(form.winId()), XCB_CURRENT_TIME);
        xcb_flush(x);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, RealXServerBound));
        way.FirstKeys();
        EXPECT_TRUE(QTest::qWaitFor(way.Acted, RealXServerBound))
            << "the first key did nothing; keys go to " << KeyboardAt();
        if (placing()) {
            UserInput({"key", "Escape"});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !placing(); }, RealXServerBound));
        }
        // Nothing held any more.
        UserInput({"keyup", "ctrl"});
        EXPECT_EQ(board.Objects.size(), objects);
    }
    xcb_disconnect(x);
}

} // namespace
