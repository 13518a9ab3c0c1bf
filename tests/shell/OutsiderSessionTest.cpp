// A user at a large board in a real window (the example "Gates" doubled to
// 26,112 objects), keys and pointer from outside: every long command given
// by its keys, the keys let go in its progress window, held through it or
// let go only after it went, and the first key afterwards acts.
#include "DoubledExample.h"
#include "ShellFixture.h"

#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/PlatineView.h"
#include "platform/AnsiText.h"
#include "platform/HtmlHelp.h"
#include "shell/MainCommands.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"
#include "support/RealXServer.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

class OutsiderSessionTest : public TShellFixture {
protected:
    // The example doubled in the window, with the program's progress window
    // over it; runs are slow-stepped (a start returns to the window).
    void OpenDoubled(std::size_t objects)
    {
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
        TForm1& form = Shown({}, QSize(1100, 800));
        progress_ = new TProgressWindow(&form);
        ASSERT_TRUE(form.OpenProject(ZK_PROGRAM_DIR "/Examples/Gates.prj"));
        Doubled(form, objects);
    }
    TProgressWindow& Progress() const { return *progress_; }
    static TMainCommands& Commands(TForm1& form) { return form.findChild<TMainMenu*>()->Commands; }
    static QWidget* View(TForm1& form) { return static_cast<TPlatineView*>(form.MainBoard->View)->viewport(); }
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
        TShellFixture::TearDown();
    }

private:
    TProgressWindow* progress_ = nullptr;
    std::vector<QUrl> pages_;
};

// Every long command at 26,112 objects given by its keys (copy, cut, paste,
// duplicate, open, the stop of a run, a large copy put down), on a clock
// that finds 10 ms gone at every look so that each shows its progress
// window however fast the machine: the user lets go of the command's keys
// while its window is up, holds Ctrl through it, or lets go only once it
// went; the first key after the window acts at once (F1 opens the help,
// Ctrl+V pastes, Escape drops a hanging copy).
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

    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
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
            << "the first key after the window did nothing; keys go to " << KeyboardAt();
        ASSERT_NO_FATAL_FAILURE(way.Tidy());
    }
    dialogs.stop();
}

} // namespace
