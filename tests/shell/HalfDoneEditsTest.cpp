// What the mouse leaves half-done on a board (a wire being drawn, a component
// hanging at the pointer, a selection frame on the board or beside it, a drag
// of the selection with its rubber bands) ends when the board is replaced or
// its window closes: a new project, an opened project, an example, a recent
// file, the closing of a macro's tab. Nothing of it goes on over the board
// shown next, the pointer is free, and a click there adds nothing.
#include "shell/ShellFixture.h"

#include "engine/Feedback.h"
#include "engine/Makro.h"
#include "platform/Dialogs.h"
#include "platform/MouseCursor.h"
#include "shell/Settings.h"
#include "support/TestNames.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

enum class THalfDone { Wire, Placing, Frame, FrameBeside, Drag };
enum class TBoardGoes { New, Open, Example, Recent, MacroTabClosed };

struct THalfDoneRow {
    const char* Name;
    THalfDone State;
};
const THalfDoneRow HalfDoneStates[] = {{"Wire", THalfDone::Wire},
                                       {"Placing", THalfDone::Placing},
                                       {"Frame", THalfDone::Frame},
                                       {"FrameBeside", THalfDone::FrameBeside},
                                       {"Drag", THalfDone::Drag}};
struct TBoardGoesRow {
    const char* Name;
    TBoardGoes Way;
    const char* Command;   // the menu item
};
const TBoardGoesRow BoardGoesWays[] = {{"New", TBoardGoes::New, "DateiNeuBtn"},
                                       {"Open", TBoardGoes::Open, "ffnen2"},
                                       {"Example", TBoardGoes::Example, "Beispiele1"},
                                       {"Recent", TBoardGoes::Recent, "History1"},
                                       {"MacroTabClosed", TBoardGoes::MacroTabClosed, "Makrofensterschliessen1"}};

void PrintTo(const THalfDoneRow& row, std::ostream* out)
{
    *out << row.Name;
}
void PrintTo(const TBoardGoesRow& row, std::ostream* out)
{
    *out << row.Name;
}

class HalfDoneEditsTest : public TShellFixture,
                          public ::testing::WithParamInterface<std::tuple<THalfDoneRow, TBoardGoesRow>> {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Makros"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Beispiele"));
    }
    TForm1& Shown() { return TShellFixture::Shown({}, {1200, 800}); }
    static QAction* Action(TForm1& form, const char* name) { return form.findChild<QAction*>(name); }
    static QWidget* Box(const TPlatine& board) { return static_cast<TPlatineView*>(board.View)->viewport(); }
    static QPoint ViewPoint(const TPlatine& board, TPoint boardPoint)
    {
        const TPoint p = board.BoardToParent(boardPoint);
        return {p.X, p.Y};
    }
    static void Move(QWidget* box, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    }
    // A project of one OR gate, written by a window of its own.
    void WriteProject(const AnsiString& fileName)
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        TIOBauteil* gate = CreateComponent("TBTOr");
        gate->X = 3000;
        gate->Y = 3000;
        gate->LayoutPins();
        writer.MainBoard->InsertObject(gate);
        writer.SaveProject(fileName);
    }
    // A gate with a wire at its first input, which a drag of the gate
    // pulls along as a rubber band.
    static void GateWithWire(TPlatine& board)
    {
        TIOBauteil* gate = At(board, "TBTAnd", 400, 400);
        const TPoint pin{gate->Inputs[0].X, gate->Inputs[0].Y};
        board.AddWireAndNormalise(TPoint{pin.X - 200, pin.Y}, pin);
        board.Objects.SelectAll(false);
        // A macro's board opens zoomed to its few objects: at the usual zoom
        // the gate and the empty places beside it are in sight.
        board.SetZoom(5.0);
        board.ScrollX = board.ScrollY = 0;
        board.View->BoardChanged();
    }
    // The state, made with the mouse on the shown board as a user makes it.
    static void MakeHalfDone(TForm1& form, THalfDone state)
    {
        TPlatine& board = *form.CurrentBoard;
        QWidget* box = Box(board);
        // Right of the gate, away from the scroll box's edges.
        const QPoint empty(box->width() * 2 / 3, box->height() / 2);
        switch (state) {
        case THalfDone::Wire:
            QTest::mouseClick(form.findChild<TUCLSpeedButton*>("LineBtn"), Qt::LeftButton);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, empty);
            Move(box, empty + QPoint(80, 0), Qt::NoButton);
            ASSERT_TRUE(board.Tracking && board.Templine && board.Templine->Shown);
            break;
        case THalfDone::Placing:
            form.PlaceNewObject("TBTOr");
            Move(box, empty, Qt::NoButton);
            ASSERT_EQ(board.Mode, TBoardMode::Placing);
            break;
        case THalfDone::Frame:
            QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, empty);
            Move(box, empty + QPoint(80, 60), Qt::LeftButton);
            ASSERT_TRUE(board.Selector);
            break;
        case THalfDone::FrameBeside: {
            // Zoomed out so far that the scroll box reaches past the board.
            board.BoardWidth = 4000;
            board.SetZoom(0.7);
            board.View->BoardChanged();
            ASSERT_GT(box->width(), board.Width + 100);
            const QPoint beside(board.Width + 20, 40);
            QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, beside);
            Move(box, beside + QPoint(40, 40), Qt::LeftButton);
            ASSERT_TRUE(board.Selector);
            break;
        }
        case THalfDone::Drag: {
            const TBauteil* gate = nullptr;
            for (const TBauteil* object : board.Objects)
                if (std::string_view(object->ClassName()) == "TBTAnd")
                    gate = object;
            ASSERT_NE(gate, nullptr);
            const TRect r = gate->GetBounds();
            const QPoint body = ViewPoint(board, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
            QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, body);
            Move(box, body + QPoint(0, 60), Qt::LeftButton);
            ASSERT_TRUE(board.Tracking && RubberBandsActive);
            break;
        }
        }
        ASSERT_TRUE(state == THalfDone::Frame || state == THalfDone::FrameBeside || board.CursorConfined());
    }
    // Nothing of a half-done edit is left on the board.
    static void ExpectNothingHalfDone(TPlatine& board, const char* which)
    {
        SCOPED_TRACE(which);
        EXPECT_FALSE(board.Tracking);
        EXPECT_FALSE(board.Selector);
        EXPECT_FALSE(board.Templine);
        EXPECT_NE(board.Mode, TBoardMode::Placing);
        EXPECT_FALSE(board.CursorConfined());
    }
    // A click on an empty place of the shown board adds nothing and zooms nothing.
    static void ExpectAClickAddsNothing(TForm1& form, const char* which)
    {
        SCOPED_TRACE(which);
        TPlatine& board = *form.CurrentBoard;
        const std::vector<TBauteil*> objects = board.Objects.List();
        const double zoom = board.Zoom;
        QWidget* box = Box(board);
        // On the board itself, also when it is zoomed out so far that it
        // ends inside the scroll box.
        const QPoint empty(std::min(box->width() / 2, (board.Width - board.ScrollX) / 2),
                           std::min(box->height() * 2 / 3, (board.Height - board.ScrollY) / 2));
        Move(box, empty, Qt::NoButton);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, empty);
        EXPECT_EQ(board.Objects.List(), objects);
        EXPECT_DOUBLE_EQ(board.Zoom, zoom);
        // A wire begun now by the click ends with a right click.
        if (board.Mode == TBoardMode::Wire) {
            QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, empty);
            EXPECT_EQ(board.Objects.List(), objects);
        }
    }
};

TEST_P(HalfDoneEditsTest, EndsWhenTheBoardIsReplacedOrClosed)
{
    const THalfDone state = std::get<0>(GetParam()).State;
    const TBoardGoesRow& way = std::get<1>(GetParam());
    const AnsiString project = Program() + "Projekt.prj";
    const AnsiString example = ExamplesFolder(0) + "Beispiel.prj";
    const AnsiString macroFile = Program() + "Makros/Makro.mak";
    WriteProject(project);
    WriteProject(example);
    TForm1& form = Shown();

    // A macro of one pin, opened in a tab of its own; the gate goes onto its board.
    TPlatine* inner = nullptr;
    if (way.Way == TBoardGoes::MacroTabClosed) {
        auto* pin = CreateBauteil<TBTPin>();
        pin->X = 100;
        pin->Y = 100;
        pin->LayoutPins();
        form.MainBoard->InsertObject(pin);
        form.SaveProject(macroFile);
        form.ResetProject();
        form.ImportMacroFile(macroFile, false, form.MainBoard);
        auto* macro = Find<TMakro>(*form.MainBoard);
        ASSERT_NE(macro, nullptr);
        form.ShowMacroBoard(macro);
        inner = macro->InnerBoard();
        ASSERT_EQ(form.CurrentBoard, inner);
    }
    if (way.Way == TBoardGoes::Recent)
        form.History.Add(project);
    GateWithWire(*form.CurrentBoard);
    TPlatine* edited = form.CurrentBoard;
    MakeHalfDone(form, state);
    if (HasFatalFailure())
        return;

    // The project is not saved: the question is answered "No".
    TModalHook answers([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::MessageBox)
            return TModalAnswer::Button(IDNO);
        return TModalAnswer::File(way.Way == TBoardGoes::Example ? example : project);
    });
    for (const char* menu : {"Datei1", "Fenster1"})
        emit form.findChild<QMenu*>(menu)->aboutToShow();
    QAction* action = Action(form, way.Command);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_EQ(form.CurrentBoard, form.MainBoard);
    if (way.Way != TBoardGoes::New && way.Way != TBoardGoes::MacroTabClosed) {
        ASSERT_NE(form.MainBoard, edited) << "the project was not opened";
    }

    // The mode buttons show the mode of the board shown.
    const std::pair<const char*, TBoardMode> buttons[] = {
        {"StandardBtn", TBoardMode::Select}, {"LineBtn", TBoardMode::Wire}, {"ZoomBtn", TBoardMode::Zoom}};
    for (const auto& [button, mode] : buttons)
        EXPECT_EQ(form.findChild<TUCLSpeedButton*>(button)->Pressed(), form.MainBoard->Mode == mode) << button;
    EXPECT_FALSE(RubberBandsActive);
    EXPECT_EQ(GetClipCursor(), std::nullopt);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ExpectNothingHalfDone(*form.MainBoard, "the board shown");
    if (inner)
        ExpectNothingHalfDone(*inner, "the macro's board");
    ExpectAClickAddsNothing(form, "the board shown");
    if (inner) {
        // The macro's board, shown again, goes on from nothing half-done.
        form.ShowMacroBoard(Find<TMakro>(*form.MainBoard));
        ASSERT_EQ(form.CurrentBoard, inner);
        ExpectAClickAddsNothing(form, "the macro's board");
    }
}

INSTANTIATE_TEST_SUITE_P(StateAndWay, HalfDoneEditsTest,
                         ::testing::Combine(::testing::ValuesIn(HalfDoneStates), ::testing::ValuesIn(BoardGoesWays)),
                         TRowPairName());

} // namespace
