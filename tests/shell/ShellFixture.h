// A program folder of its own for the main window, with the globals and the
// working folder back as they were afterwards.
#pragma once

#include "dialogs/ModalForm.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "platform/Clock.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Stream.h"
#include "shell/Compiler.h"
#include "shell/MainForm.h"
#include "support/FileBytes.h"
#include "support/RealXServer.h"
#include "support/TestBoard.h"
#include "ui/controls/UCLHiTimer.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A control of the window by its object name: the tests' way to the
// window's controls, which only the window itself holds.
template <class T>
T* Control(const QObject& window, const char* name)
{
    for (QObject* child : window.findChildren<QObject*>(QString::fromLatin1(name)))
        if (auto* control = dynamic_cast<T*>(child))
            return control;
    ADD_FAILURE() << "no control " << name;
    return nullptr;
}

// A clock on which every look finds 10 ms passed, as on a large board.
class TBusyClock : public TClock {
public:
    Int64 Nanoseconds() override { return now_ += 10'000'000; }
    TDateTime Now() override { return 46000.0; }
    // The time so far, without a look that moves it.
    Int64 Passed() const { return now_; }

private:
    Int64 now_ = 0;
};

// A clock that stands still but for one second that passes at once when
// `late` first says the operation is far enough: the operation shows its
// progress window only near its end, and goes on to the end without
// another look at the windows.
class TLateClock : public TClock {
public:
    explicit TLateClock(std::function<bool()> late) : late_(std::move(late)) {}
    Int64 Nanoseconds() override
    {
        if (now_ == 0 && late_())
            now_ = 1'000'000'000;
        return now_;
    }
    TDateTime Now() override { return 46000.0; }

private:
    std::function<bool()> late_;
    Int64 now_ = 0;
};

class TShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Settings"));
        SetProgramFolder(Program());
        // The user's own settings (the libraries let in among them).
        SetRegistryFolder(Program() + "registry");
        ResetGlobals();
        workingFolder_ = QDir::currentPath();
    }
    void TearDown() override
    {
        form_.reset();
        QDir::setCurrent(workingFolder_);
        SetRegistryFolder("");
        SetProgramFolder("");
        ResetGlobals();
    }

    AnsiString Program() const { return folder_.path().toStdString() + "/"; }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& content)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::string ReadFile(const QString& name) const { return FileBytes(Path(name)).toStdString(); }
    // A stranger's run-state file just under the bound of such files: own
    // (the project's keys) and then 491,520 keys of no component, in
    // sections of 1024.
    static QByteArray StrangersRunState(const QByteArray& own)
    {
        QByteArray file = own;
        const QByteArray value(50, 'x');
        for (int section = 0; section < 480; ++section) {
            file += "[Fremd" + QByteArray::number(section) + "]\r\n";
            for (int key = 0; key < 1024; ++key)
                file += "Schluessel" + QByteArray::number(key) + "=" + value + "\r\n";
        }
        return file;
    }

    // The development program's window shown and active, as a user finds it;
    // size, when given, is the window's.
    TForm1& Shown(const QStringList& parameters = {}, QSize size = {})
    {
        TForm1& form = Create(parameters);
        if (size.isValid())
            form.resize(size);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound));
        QApplication::processEvents();
        return form;
    }

    // Where the keys go, for a failure's message: Qt's active window, the
    // focused control and the window with the window system's focus.
    static std::string KeyboardAt()
    {
        const QWidget* active = QApplication::activeWindow();
        const QWidget* focus = QApplication::focusWidget();
        const QWindow* window = QGuiApplication::focusWindow();
        return std::string("active window ") + (active ? active->metaObject()->className() : "none") + ", focus " +
               (focus ? focus->metaObject()->className() : "none") + ", window system's focus " +
               (window ? window->objectName().toStdString() : "none");
    }

    // The development program (or a program of another name) with the given parameters.
    TForm1& Create(const QStringList& parameters = {}, const QString& executable = "zentrika40")
    {
        form_.reset();
        form_ = std::make_unique<TForm1>(QStringList{Path(executable)} + parameters);
        return *form_;
    }

    // The component of class T on the board, after `skip` others of it.
    template <class T>
    static T* Find(TPlatine& board, int skip = 0)
    {
        for (TBauteil* object : board.Objects)
            if (auto* found = dynamic_cast<T*>(object); found && skip-- == 0)
                return found;
        return nullptr;
    }
    // A component of class T placed as the palette places one, through the
    // placing stream and a paste.
    // The component's one-object stream read by the board, placed where it
    // hangs; setUp may change the component before it is written.
    template <class T>
    static T* Paste(TPlatine& board, const std::function<void(T&)>& setUp = {})
    {
        return static_cast<T*>(Paste(board, T::StaticClass().Name, [&](TIOBauteil& component) {
            if (setUp)
                setUp(static_cast<T&>(component));
        }));
    }
    // The same by registered class name.
    static TIOBauteil* Paste(TPlatine& board, std::string_view className,
                             const std::function<void(TIOBauteil&)>& setUp = {})
    {
        std::unique_ptr<TIOBauteil> source(CreateComponent(className));
        if (setUp)
            setUp(*source);
        TMemoryStream stream;
        WritePlacingStream(*source, stream);
        board.PasteFromStream(stream, FileVersion);
        board.EndDrag(0, 0, 0, TMouseButton::mbLeft);
        for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it)
            if (className == (*it)->ClassName())
                return dynamic_cast<TIOBauteil*>(*it);
        return nullptr;
    }
    // Opens the palette of the category with this caption.
    static void OpenCategory(TForm1& form, const QString& caption)
    {
        for (QMenu* menu : form.CategoryMenus)
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == caption) {
                    action->trigger();
                    return;
                }
        FAIL() << caption.toStdString();
    }
    // Picks the palette's entry of the class with a click on its sample and
    // places it with a click on the board at the given point of the view.
    static void PickAndPlace(TForm1& form, const char* className, QPoint at)
    {
        TBibo& palette = *form.Bibo;
        std::size_t i = 0;
        while (i < palette.Entries.size() && std::string(palette.Entries[i]->ClassName()) != className)
            ++i;
        ASSERT_LT(i, palette.Entries.size()) << className;
        const TPoint sample =
            palette.Mapping().LPtoDP(TPoint{palette.StripWidth / 2, palette.Entries[i]->GetBounds().Top + 30});
        QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(sample.X, sample.Y));
        ASSERT_EQ(form.MainBoard->Mode, TBoardMode::Placing);

        QWidget* board = static_cast<TPlatineView*>(form.MainBoard->View)->viewport();
        QMouseEvent move(QEvent::MouseMove, at, board->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(board, &move);
        QTest::mouseClick(board, Qt::LeftButton, {}, at);
        ASSERT_NE(form.MainBoard->Mode, TBoardMode::Placing);
    }
    // A wire from an output to an input in three pieces, turning halfway.
    static void Wire(TPlatine& board, const TBauteilPin& from, const TBauteilPin& to)
    {
        const Integer middle = (from.X + to.X) / 2 / 20 * 20;
        for (auto [a, b] : {std::pair{TPoint{from.X, from.Y}, TPoint{middle, from.Y}},
                            std::pair{TPoint{middle, from.Y}, TPoint{middle, to.Y}},
                            std::pair{TPoint{middle, to.Y}, TPoint{to.X, to.Y}}})
            if (a != b)
                board.AddWireAndNormalise(a, b);
    }
    // A pasted component moved so that its left edge lies at x and its pin
    // at the height y.
    template <class T = TIOBauteil>
    static T* At(TPlatine& board, const char* className, Integer x, Integer y,
                 const std::function<void(TIOBauteil&)>& setUp = {})
    {
        TIOBauteil* component = Paste(board, className, setUp);
        EXPECT_NE(component, nullptr) << className;
        // Pasted is selected: the next paste or a drag would take it along.
        board.Objects.SelectAll(false);
        component->X = x;
        component->Y = y;
        component->LayoutPins();
        // The board's pin stubs, where wires meet the pins, move along.
        board.OnPinsChangedHandler(component);
        return dynamic_cast<T*>(component);
    }
    // The component moved up or down so that this pin lies at the height y.
    static void Level(TIOBauteil& component, const TBauteilPin& pin, Integer y)
    {
        component.Y += y - pin.Y;
        component.LayoutPins();
        component.Board->OnPinsChangedHandler(&component);
    }
    // The log of the project compiled into the folder under the name, the
    // dialog driven as a person drives it; the program copied is /bin/true.
    static QStringList CompileLog(TForm1& form, const QString& folder, const QString& name)
    {
        const auto program = TCompiler::ProgramExecutable;
        TCompiler::ProgramExecutable = [] { return QStringLiteral("/bin/true"); };
        QStringList log;
        TFormHook hook({[&](TModalForm& shown) {
            auto& dialog = static_cast<TCompiler&>(shown);
            dialog.CompilePath->setText(folder);
            dialog.FileEdit->setText(name);
            QTest::mouseClick(dialog.CompileBtn, Qt::LeftButton);
            log = dialog.LogLines();
        }});
        form.CompilierenClick();
        TCompiler::ProgramExecutable = program;
        return log;
    }
    // A wire with one bend at x, so that no two wires share a stretch.
    static void Route(TPlatine& board, const TBauteilPin& from, Integer x, const TBauteilPin& to)
    {
        const TPoint points[] = {{from.X, from.Y}, {x, from.Y}, {x, to.Y}, {to.X, to.Y}};
        for (std::size_t i = 1; i < std::size(points); ++i)
            if (points[i - 1] != points[i])
                board.AddWireAndNormalise(points[i - 1], points[i]);
    }

    QTemporaryDir folder_;
    QString workingFolder_;
    std::unique_ptr<TForm1> form_;
};
