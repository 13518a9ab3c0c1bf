// The main window's own keys as a user presses them in a real window, after
// each way a project comes in: F1 opens the help, Delete takes the selection
// off the board, in every language.
#include "ShellFixture.h"

#include "platform/AnsiText.h"
#include "platform/HtmlHelp.h"
#include "shell/MainMenu.h"

#include <QFileDialog>
#include <QMenuBar>

#include <string>
#include <vector>

namespace {

class BoardKeysTest : public TShellFixture {
protected:
    static std::string Number(int v) { return std::to_string(v); }
    static void ClickAt(QPoint global) { UserInput({"mousemove", Number(global.x()), Number(global.y()), "click", "1"}); }

    // The File menu opened with the pointer and its item of this name clicked.
    static void ClickFileItem(TForm1& form, const char* name)
    {
        auto* file = Control<QMenu>(form, "Datei1");
        ASSERT_NE(file, nullptr);
        QMenuBar* bar = form.menuBar();
        ClickAt(bar->mapToGlobal(bar->actionGeometry(file->menuAction()).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, RealXServerBound)) << "no File menu";
        auto* item = Control<QAction>(form, name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        ClickAt(file->mapToGlobal(file->actionGeometry(item).center()));
    }

    // The file dialog opened and answered as a user does.
    static void OpenThroughTheDialog(const QString& name, const std::function<void()>& open)
    {
        TUserTypesFileName typing(name);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                typing.Look(*files);
        });
        user.start(50);
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return typing.Returned() && !QApplication::activeModalWidget(); },
                                    RealXServerBound))
            << "the file dialog was not answered";
    }
};

// After the project came in from the command line, the open dialog or the
// recent list, in German, English and French: F1, the first key pressed
// after, opens the help's first page; a gate clicked goes with Delete.
TEST_F(BoardKeysTest, F1AndDeleteAnswerAfterEveryWayOfOpeningAProject)
{
    if (!OnRealXServer())
        return;
    const QString project = Path("Gates.prj");
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/Examples/Gates.prj", project));
    std::vector<QUrl> pages;
    SetHtmlHelpBrowser([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    const struct {
        const char* Name;
        std::function<TForm1&()> Open;
    } ways[] = {
        {"command line", [&]() -> TForm1& { return Shown({project}, QSize(1100, 800)); }},
        {"open dialog",
         [&]() -> TForm1& {
             TForm1& form = Shown({}, QSize(1100, 800));
             form.FocusBoard();
             OpenThroughTheDialog(project, [] { UserInput({"key", "ctrl+l"}); });
             return form;
         }},
        {"open dialog from the menu",
         [&]() -> TForm1& {
             TForm1& form = Shown({}, QSize(1100, 800));
             form.FocusBoard();
             OpenThroughTheDialog(project, [&] { ClickFileItem(form, "ffnen2"); });
             return form;
         }},
        {"recent list",
         [&]() -> TForm1& {
             // Opened once before, by the program itself, then a new project.
             TForm1& form = Shown({}, QSize(1100, 800));
             form.OpenReporting(QStringToAnsi(project));
             form.findChild<TMainMenu*>()->Commands.NewProject();
             form.FocusBoard();
             ClickFileItem(form, "History1");
             return form;
         }},
    };
    const char* const folders[3] = {"de", "en", "fr"};
    for (Byte language : {0, 1, 2}) {
        SCOPED_TRACE(folders[language]);
        LanguageIndex = language;
        for (const auto& way : ways) {
            SCOPED_TRACE(way.Name);
            TForm1& form = way.Open();
            LanguageIndex = language;   // after the start-up, which reads it
            TPlatine& board = *form.MainBoard;
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.ProjectFileName == QStringToAnsi(project) && !board.Objects.empty(); },
                                        RealXServerBound))
                << "the project did not open";
            // F1 before any click: a click would hand the window the keys again.
            const QString index = Path(QString("help/%1/index.html").arg(folders[language]));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(index).path()));
            QFile indexFile(index);
            ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
            indexFile.close();
            pages.clear();
            UserInput({"key", "F1"});
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pages.empty(); }, RealXServerBound))
                << "F1 opened nothing; keys go to " << KeyboardAt();
            if (!pages.empty()) {
                EXPECT_EQ(pages.front(), QUrl::fromLocalFile(index));
            }
            // A gate clicked, as the user picks it, and Delete.
            const auto gate = std::find_if(board.Objects.begin(), board.Objects.end(),
                                           [](const TBauteil* o) { return dynamic_cast<const TIOBauteil*>(o); });
            ASSERT_NE(gate, board.Objects.end());
            TBauteil* picked = *gate;
            QWidget* view = static_cast<TPlatineView*>(board.View)->viewport();
            const TRect r = picked->GetBounds();
            const TPoint middle = board.BoardToParent(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
            ASSERT_TRUE(view->rect().contains(QPoint(middle.X, middle.Y))) << "the gate is not in view";
            ClickAt(view->mapToGlobal(QPoint(middle.X, middle.Y)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return picked->IsSelected() && !board.Tracking; }, RealXServerBound))
                << "the click did not select the gate";
            const std::size_t before = board.Objects.size();
            UserInput({"key", "Delete"});
            EXPECT_TRUE(QTest::qWaitFor([&] { return board.Objects.size() < before; }, RealXServerBound))
                << "Delete removed nothing; keys go to " << KeyboardAt();
            ProjectModified = false;
        }
    }
    SetHtmlHelpBrowser({});
}

} // namespace
