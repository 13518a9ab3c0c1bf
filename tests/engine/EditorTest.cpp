// The board editor driven by the mouse on a real view: starting wires at pin
// ends, pin inversion, axis-parallel wire pieces, click and rectangle
// selection, double clicks, hints, dragging with rubber bands and the board's
// edges, placing, deleting, the list order and the tidy-up of loose wires.
#include "BoardViewFixture.h"

#include "engine/Segment.h"
#include "platform/Messages.h"

#include <QCursor>
#include <QDialog>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace {

// The free pieces of a board as "x,y-x,y", sorted.
std::vector<std::string> Pieces(const TPlatine& board)
{
    std::vector<std::string> result;
    for (const TBauteil* o : board.Objects)
        if (const auto* w = dynamic_cast<const TSegment*>(o); w && !w->IsStub())
            result.push_back(std::to_string(w->StartPoint.X) + "," + std::to_string(w->StartPoint.Y) + "-" +
                             std::to_string(w->EndPoint.X) + "," + std::to_string(w->EndPoint.Y));
    std::sort(result.begin(), result.end());
    return result;
}
using TList = std::vector<std::string>;

std::vector<const TBauteil*> Selected(const TPlatine& board, bool withWires = true)
{
    std::vector<const TBauteil*> result;
    for (const TBauteil* o : board.Objects) {
        const auto* w = dynamic_cast<const TSegment*>(o);
        if (o->IsSelected() && !(w && w->IsStub()) && (withWires || !w))
            result.push_back(o);
    }
    return result;
}

class EditorTest : public BoardViewFixture {
protected:
    EditorTest()
    {
        // 20 board units are 12.6 pixels.
        board.SetZoom(10);
        board.OnModeChange = [this] { ++modeChanges; };
        board.OnPopupRequest = [this] { ++popups; };
    }
    void TearDown() override
    {
        TBTTestGate::EditScript = nullptr;
        BoardViewFixture::TearDown();
    }
    // A gate with its body at (300, 200)-(400, 320): inputs end at (260, 240)
    // and (260, 280), the output at (440, 260).
    TBTTestGate* Gate(Integer x = 300, Integer y = 200) { return t.Place<TBTTestGate>(x, y); }

    Integer modeChanges = 0;
    Integer popups = 0;
};

TEST_F(EditorTest, PinEndStartsAWireThatEndsWithRightClicks)
{
    TBTTestGate* gate = Gate();
    Click(Point(261, 239));
    EXPECT_EQ(board.Mode, TBoardMode::Wire);
    EXPECT_EQ(modeChanges, 1);
    EXPECT_TRUE(board.Tracking);
    EXPECT_EQ(board.TrackPoint(), Point(260, 240));
    EXPECT_TRUE(board.CursorConfined());

    Move(Point(160, 250));
    ASSERT_TRUE(board.Templine);
    EXPECT_TRUE(board.Templine->Shown);
    EXPECT_EQ(board.Templine->EndPoint, Point(160, 240));
    Click(Point(160, 250));
    EXPECT_EQ(Pieces(board), (TList{"160,240-260,240"}));
    EXPECT_TRUE(gate->Inputs[0].Connected);
    EXPECT_EQ(board.TrackPoint(), Point(160, 240));

    Click(Point(160, 250), Qt::RightButton);
    EXPECT_EQ(board.Mode, TBoardMode::Wire);
    EXPECT_FALSE(board.Tracking);
    EXPECT_FALSE(board.CursorConfined());
    EXPECT_FALSE(GetClipCursor());
    Click(Point(160, 250), Qt::RightButton);
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    EXPECT_EQ(modeChanges, 2);
}

TEST_F(EditorTest, ClickWherePinMeetsBodyTogglesInversionAndSelects)
{
    TBTTestGate* gate = Gate();
    Click(Point(301, 281));
    EXPECT_TRUE(gate->Inputs[1].Inverted);
    EXPECT_FALSE(gate->Inputs[0].Inverted);
    EXPECT_TRUE(gate->IsSelected());
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    Click(Point(301, 281));
    EXPECT_FALSE(gate->Inputs[1].Inverted);
}

TEST_F(EditorTest, WirePiecesRunAlongTheLongerDistance)
{
    board.Mode = TBoardMode::Wire;
    struct TCase {
        Integer Dx, Dy;
        const char* Piece;
    };
    for (const TCase& c : {TCase{100, 40, "600,400-700,400"}, TCase{40, 100, "600,400-600,500"},
                           TCase{60, 60, "600,400-600,460"}, TCase{-100, -20, "500,400-600,400"}}) {
        Click(Point(600, 400));
        Move(Point(600 + c.Dx, 400 + c.Dy));
        Click(Point(600 + c.Dx, 400 + c.Dy));
        Click(Point(600 + c.Dx, 400 + c.Dy), Qt::RightButton);
        EXPECT_EQ(Pieces(board), (TList{c.Piece})) << c.Dx << "," << c.Dy;
        board.Objects.SelectAll(true);
        board.DeleteSelected();
    }
}

// A release in wiring mode does nothing: a corner clicked with a shaky hand,
// or pressed and dragged, ends the piece at the press and the wire goes on.
// Each row: where the press at the corner (600, 500) is released.
TEST_F(EditorTest, AReleaseInWiringModeNeitherEndsTheWireNorAddsAPiece)
{
    board.Mode = TBoardMode::Wire;
    struct TCase {
        const char* Name;
        TPoint Release;
    };
    for (const TCase& c : {TCase{"still", Point(600, 500)}, TCase{"shaky", Point(612, 504)},
                           TCase{"dragged", Point(700, 580)}}) {
        SCOPED_TRACE(c.Name);
        Click(Point(600, 400));
        Move(Point(600, 500));
        Press(Point(600, 500));
        Move(c.Release);
        Release(c.Release);
        EXPECT_TRUE(board.Tracking);
        EXPECT_EQ(board.TrackPoint(), Point(600, 500));
        EXPECT_EQ(Pieces(board), (TList{"600,400-600,500"}));
        Click(c.Release, Qt::RightButton);
        EXPECT_FALSE(board.Tracking);
        board.Objects.SelectAll(true);
        board.DeleteSelected();
    }
}

TEST_F(EditorTest, PinEndsOffTheGridAreReachedFromBothSides)
{
    // Off the grid by 6 units across the pins: the inputs end at (266, 240)
    // and (266, 280), the output at (446, 260). Each row: the clicks of one
    // wire (the first starts it, a right click ends it) and the piece drawn.
    TBTTestGate* gate = Gate(306, 200);
    board.Mode = TBoardMode::Wire;
    struct TCase {
        const char* Name;
        std::vector<TPoint> Clicks;
        TList Pieces;
        Integer Input;   // the input pin connected; -1: the output
    };
    const TCase cases[] = {
        {"ends beside an input", {Point(100, 243), Point(262, 243)}, {"100,240-266,240"}, 0},
        {"starts on an input", {Point(270, 283), Point(145, 290)}, {"140,280-266,280"}, 1},
        {"ends beside the output", {Point(600, 258), Point(448, 262)}, {"446,260-600,260"}, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const TPoint& at : c.Clicks) {
            Move(at);
            Click(at);
        }
        Click(c.Clicks.back(), Qt::RightButton);
        EXPECT_EQ(Pieces(board), c.Pieces);
        EXPECT_TRUE(c.Input < 0 ? gate->Outputs[0].Connected : gate->Inputs[c.Input].Connected);
        for (TBauteil* o : board.Objects)
            o->SetSelected(dynamic_cast<TSegment*>(o) && !static_cast<TSegment*>(o)->IsStub());
        board.DeleteSelected();
    }
}

TEST_F(EditorTest, APieceOffThePinsLineStaysOnTheGrid)
{
    // The input's end at (266, 246) lies beside the piece's line y = 240:
    // the piece keeps its grid point and the pin stays open.
    TBTTestGate* gate = Gate(306, 206);
    board.Mode = TBoardMode::Wire;
    Click(Point(100, 243));
    Move(Point(262, 243));
    Click(Point(262, 243));
    Click(Point(262, 243), Qt::RightButton);
    EXPECT_EQ(Pieces(board), (TList{"100,240-260,240"}));
    EXPECT_FALSE(gate->Inputs[0].Connected);
}

// A second click on the point a piece starts from draws nothing: a piece of
// no length joins nothing, and on a wire it split that wire and left a
// junction dot where nothing branches (on a pin, a pin marked as connected).
TEST_F(EditorTest, ASecondClickOnTheStartPointAddsNoPiece)
{
    TBTTestGate* gate = Gate();
    board.AddWireAndNormalise(Point(600, 300), Point(800, 300));
    board.AddWireAndNormalise(Point(800, 300), Point(800, 440));
    board.AddWireAndNormalise(Point(100, 500), Point(500, 500));
    const TList before = Pieces(board);
    board.Mode = TBoardMode::Wire;
    const struct {
        const char* Name;
        TPoint At;
    } cases[] = {
        {"on no wire", Point(600, 400)},
        {"on a corner", Point(800, 300)},
        {"inside a piece", Point(300, 500)},
        {"on a pin's end", Point(260, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(c.At);
        Click(c.At);
        Click(c.At, Qt::RightButton);
        EXPECT_EQ(Pieces(board), before);
        for (const TBauteil* o : board.Objects)
            if (const auto* w = dynamic_cast<const TSegment*>(o)) {
                EXPECT_FALSE(w->DotAtStart || w->DotAtEnd) << w->StartPoint.X << "," << w->StartPoint.Y;
            }
        EXPECT_FALSE(gate->Inputs[0].Connected);
    }
}

// Older files can hold pieces of no length: the tidy-up removes them.
TEST_F(EditorTest, ZeroLengthPieceFromAFileGoesAtTheTidyUp)
{
    board.AddWire(Point(600, 400), Point(600, 400));
    EXPECT_EQ(Pieces(board), (TList{"600,400-600,400"}));
    board.Objects.SelectAll(false);
    EXPECT_FALSE(board.SelectLooseWire());
    EXPECT_TRUE(Pieces(board).empty());
}

TEST_F(EditorTest, ClickSelectsTheLatestObjectAndShiftClickDeselects)
{
    TBTTestGate* lower = Gate(300, 200);
    TBTTestGate* upper = Gate(340, 220);
    Click(Point(370, 300));
    EXPECT_FALSE(lower->IsSelected());
    EXPECT_TRUE(upper->IsSelected());

    Press(Point(370, 300), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(upper->IsSelected());
    EXPECT_TRUE(lower->IsSelected());   // under the mouse too, and toggled
    EXPECT_FALSE(board.Tracking);
    Release(Point(370, 300), Qt::LeftButton, Qt::ShiftModifier);

    // Empty space: everything deselected, a rubber rectangle opened.
    Press(Point(800, 500));
    EXPECT_TRUE(Selected(board).empty());
    EXPECT_TRUE(board.Selector);
    Release(Point(800, 500));
    EXPECT_FALSE(board.Selector);
    EXPECT_TRUE(Selected(board).empty());
}

TEST_F(EditorTest, RubberRectangleTakesWhatItTouches)
{
    board.AddWireAndNormalise(Point(100, 500), Point(800, 500));
    TSegment* wire = board.LastWire();
    TBTTestGate* gate = Gate();
    Drag({Point(400, 460), Point(450, 480), Point(500, 540)});
    EXPECT_EQ(Selected(board).size(), 1u);
    EXPECT_TRUE(wire->IsSelected());

    // With Shift the selection grows.
    Drag({Point(250, 150), Point(280, 210)}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(gate->IsSelected());
    EXPECT_TRUE(wire->IsSelected());
}

TEST_F(EditorTest, RightClickInTextModeReturnsToSelectModeWithTheMenu)
{
    board.Mode = TBoardMode::Text;
    Click(Point(600, 400), Qt::RightButton);
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    EXPECT_EQ(popups, 1);
}

TEST_F(EditorTest, DoubleClickOpensTheDialogOnceAndStartsNothing)
{
    TBTTestGate* gate = Gate();
    Integer dialogs = 0;
    TBTTestGate::EditScript = [&](TBTTestGate*) {
        ++dialogs;
        return 2;
    };
    const TPoint body{350, 300};
    Click(body);
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, At(body));
    EXPECT_FALSE(board.Tracking);
    EXPECT_FALSE(board.Selector);
    Move(Point(450, 350));
    Release(Point(450, 350));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(gate->X, 300);
    EXPECT_EQ(gate->Y, 200);
}

TEST_F(EditorTest, HintsOfTheObjectUnderTheMouse)
{
    TBTTestGate* gate = Gate();
    std::vector<std::string> hints;
    Integer hidden = 0;
    TWinHandle mainWindow([&](TMessage& m) {
        if (m.Msg != WM_BOARDHINT)
            return;
        if (m.LParam == 0)
            ++hidden;
        else
            hints.emplace_back(reinterpret_cast<const char*>(m.LParam));
    });
    board.MainWindowHandle = mainWindow.Handle();
    Move(Point(350, 300));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], gate->GetHintText());
    Move(Point(800, 500));
    EXPECT_EQ(hidden, 1);

    ShowComponentHints = false;
    Move(Point(350, 300));
    EXPECT_EQ(hints.size(), 1u);
    EXPECT_EQ(hidden, 2);
}

class DragTest : public EditorTest {
protected:
    DragTest()
    {
        gate = Gate();
        board.AddWireAndNormalise(Point(100, 240), Point(260, 240));
        board.Objects.SelectAll(false);
    }
    TBTTestGate* gate = nullptr;
};

TEST_F(DragTest, StraightDragKeepsTheWireAttached)
{
    Press(Point(350, 300));
    EXPECT_TRUE(board.CursorConfined());
    EXPECT_EQ(GetClipCursor(), view.ScrollBoxScreenRect());
    for (Integer x : {370, 390, 410})
        Move(Point(x, 300));
    EXPECT_TRUE(RubberBandsActive);
    ASSERT_EQ(board.RubberBands().size(), 1u);
    EXPECT_EQ(board.RubberBands()[0].FixedEnd, Point(260, 240));
    EXPECT_EQ(board.RubberBands()[0].MovingEnd, Point(320, 240));
    // The red preview is painted.
    const QImage preview = Picture();
    EXPECT_EQ(PixelAt(preview, Point(290, 240)), 0x0000FF);
    Release(Point(410, 300));

    EXPECT_EQ(gate->X, 360);
    EXPECT_EQ(Pieces(board), (TList{"100,240-320,240"}));
    EXPECT_TRUE(gate->Inputs[0].Connected);
    EXPECT_FALSE(RubberBandsActive);
    EXPECT_FALSE(board.CursorConfined());
    EXPECT_FALSE(GetClipCursor());
    EXPECT_TRUE(ProjectModified);
}

TEST_F(DragTest, DiagonalDragLeavesTheWireWhereItWas)
{
    Press(Point(350, 300));
    Move(Point(370, 320));
    EXPECT_FALSE(RubberBandsActive);
    Move(Point(410, 320));
    EXPECT_FALSE(RubberBandsActive);   // for the rest of the drag
    Release(Point(410, 320));
    EXPECT_EQ(gate->X, 360);
    EXPECT_EQ(gate->Y, 220);
    EXPECT_EQ(Pieces(board), (TList{"100,240-260,240"}));
    EXPECT_FALSE(gate->Inputs[0].Connected);
    EXPECT_EQ(PixelAt(Picture(), Point(290, 240)), BoardBackground);
}

TEST_F(DragTest, DragBackToTheStartAddsNothing)
{
    Press(Point(350, 300));
    Move(Point(390, 300));
    Move(Point(350, 300));
    EXPECT_FALSE(RubberBandsActive);
    Move(Point(370, 300));
    Move(Point(350, 300));
    Release(Point(350, 300));
    EXPECT_EQ(gate->X, 300);
    EXPECT_EQ(Pieces(board), (TList{"100,240-260,240"}));
    EXPECT_TRUE(gate->Inputs[0].Connected);
}

// A step that would take the selection off the board takes it to the edge;
// the pointer goes on alone and the selection follows its next moves from
// there (a pasted copy too large to reach the pointer follows it so).
TEST_F(DragTest, StepsOffTheBoardStopAtItsEdgeAndTheNextMovesCarryOn)
{
    // The gate's bounds begin 68 units left of its body.
    Press(Point(350, 300));
    Move(Point(0, 300));
    EXPECT_EQ(gate->GetBounds().Left, 12);
    EXPECT_EQ(gate->X, 80);
    // Pixels and board units round apart by up to a grid step.
    Move(Point(120, 300));
    EXPECT_NEAR(gate->X, 200, board.Grid);
    Move(Point(100, 300));
    EXPECT_NEAR(gate->X, 180, board.Grid);
    // The far edges of a smaller board alike.
    board.BoardWidth = 500;
    board.BoardHeight = 400;
    Move(Point(500, 500));
    EXPECT_LE(gate->GetBounds().Right, board.BoardWidth);
    EXPECT_GT(gate->GetBounds().Right, board.BoardWidth - board.Grid);
    EXPECT_LE(gate->GetBounds().Bottom, board.BoardHeight);
    EXPECT_GT(gate->GetBounds().Bottom, board.BoardHeight - board.Grid);
    const TPoint atEdge{gate->X, gate->Y};
    Move(Point(440, 460));
    EXPECT_NEAR(gate->X, atEdge.X - 60, board.Grid);
    EXPECT_NEAR(gate->Y, atEdge.Y - 40, board.Grid);
    Release(Point(440, 460));
    EXPECT_NEAR(gate->X, atEdge.X - 60, board.Grid);
}

TEST_F(EditorTest, RightPressWhilePlacingDeletesWhatWasPlaced)
{
    TBTTestGate* gate = Gate();
    board.Objects.Select(gate, true);
    board.CopySelection();
    board.Objects.SelectAll(false);
    const std::size_t before = board.Objects.size();
    board.PasteFromStream(t.Clipboard(), 46);
    ASSERT_EQ(board.Mode, TBoardMode::Placing);
    Move(Point(700, 400));
    Press(Point(700, 400), Qt::RightButton);
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    EXPECT_FALSE(board.Tracking);
    EXPECT_EQ(board.Objects.size(), before);
    EXPECT_EQ(t.Host().Removed.size(), 1u);
    Release(Point(700, 400), Qt::RightButton);
}

// While a drag, a placement or a wire holds the pointer, a pointer moved out
// of the scroll box (onto a window beside it) is put back at the box's edge
// and counts there: what hangs at it follows to the edge, where the board
// scrolls. Once the operation ends, the pointer moves freely again.
TEST_F(EditorTest, ThePointerStaysInTheScrollBoxWhileADragAPlacementOrAWireHoldsIt)
{
    view.AutoScrollTimer().stop();
    const QRect box(Port()->mapToGlobal(QPoint(0, 0)), Port()->size());
    QWidget beside;
    beside.setGeometry(view.frameGeometry().right() + 20, box.top(), 80, box.height());
    beside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
    const QPoint outside(beside.geometry().center().x(), box.center().y());
    const auto pointerTo = [](QPoint p) {
        QCursor::setPos(p);
        QCoreApplication::processEvents();
    };
    // The rightmost board point the pointer can reach on the way out.
    const auto edge = [&] { return BoardAt(Port()->mapFromGlobal(QPoint(box.right(), outside.y()))).X; };

    TBTTestGate* gate = Gate();
    const auto placed = [&] {
        const auto last = std::find_if(board.Objects.rbegin(), board.Objects.rend(), [](const TBauteil* o) {
            const auto* w = dynamic_cast<const TSegment*>(o);
            return !w || !w->IsStub();
        });
        const TRect r = (*last)->GetBounds();
        return (r.Left + r.Right) / 2;
    };
    const struct {
        const char* Operation;
        std::function<void()> Start;
        std::function<Integer()> Follower;   // the board x that follows the pointer
        std::function<void()> End;
    } cases[] = {
        {"drag", [&] { Press(Point(350, 300)); }, [&] { return gate->X + 50; },
         [&] { Release(BoardAt(Port()->mapFromGlobal(QCursor::pos()))); }},
        {"placement",
         [&] {
             board.Objects.SelectAll(false);
             board.Objects.Select(gate, true);
             board.CopySelection();
             board.PasteFromStream(t.Clipboard(), 46);
             QCoreApplication::processEvents();
         },
         placed, [&] { Click(Point(500, 400)); }},
        {"wire",
         [&] {
             board.Mode = TBoardMode::Wire;
             Click(Point(200, 500));
         },
         [&] { return board.Templine ? board.Templine->EndPoint.X : 0; },
         [&] { Click(Point(200, 500), Qt::RightButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Operation);
        pointerTo(box.center());
        c.Start();
        ASSERT_TRUE(board.CursorConfined());
        pointerTo(outside);
        EXPECT_EQ(QCursor::pos(), QPoint(box.right(), outside.y()));
        EXPECT_NEAR(c.Follower(), edge(), board.Grid);
        EXPECT_EQ(board.AutoScrollDir, 4);
        pointerTo(box.center());
        EXPECT_EQ(board.AutoScrollDir, 0);

        c.End();
        EXPECT_FALSE(board.CursorConfined());
        pointerTo(outside);
        EXPECT_EQ(QCursor::pos(), outside);
    }
}

// The held pointer gives way to what needs the mouse: a dialog over the
// window, a run that locks the board, another board shown; it is held again
// when they are gone.
TEST_F(EditorTest, AHeldPointerGivesWayToADialogARunAndAnotherBoard)
{
    board.Mode = TBoardMode::Wire;
    Click(Point(200, 500));
    ASSERT_TRUE(board.CursorConfined());
    EXPECT_EQ(QWidget::mouseGrabber(), Port());
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
    EXPECT_EQ(QWidget::mouseGrabber(), Port());
    view.SetLocked(true);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    view.SetLocked(false);
    EXPECT_EQ(QWidget::mouseGrabber(), Port());
    view.hide();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    view.show();
    EXPECT_EQ(QWidget::mouseGrabber(), Port());
    Click(Point(200, 500), Qt::RightButton);
    EXPECT_FALSE(board.CursorConfined());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A hardware component that counts its settings dialogs.
class TBTCountedHardware : public TBTTestHardware {
    ZK_CLASS(TBTCountedHardware, TBTTestHardware)

public:
    Integer EditProperties() override
    {
        ++Dialogs;
        // The dialog gets the pointer.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_FALSE(GetClipCursor());
        return 1;
    }
    static inline Integer Dialogs = 0;
};

TEST_F(EditorTest, HardwarePlacedFromTheLibraryOpensItsPropertiesOnRelease)
{
    RegisterClass(TBTCountedHardware::StaticClass());
    TBTCountedHardware::Dialogs = 0;
    auto* hardware = t.Place<TBTCountedHardware>(300, 200);
    board.Objects.Select(hardware, true);
    board.CopySelection();
    board.Objects.SelectAll(true);
    board.DeleteSelected();

    board.PasteFromStream(t.Clipboard(), 46);
    board.PlacedFromLibrary = true;
    Move(Point(600, 400));
    Click(Point(600, 400));
    EXPECT_EQ(TBTCountedHardware::Dialogs, 1);
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    EXPECT_FALSE(board.PlacedFromLibrary);

    // Pasted, not from the library: no dialog.
    board.Objects.SelectAll(true);
    board.CopySelection();
    board.PasteFromStream(t.Clipboard(), 46);
    Move(Point(700, 400));
    Click(Point(700, 400));
    EXPECT_EQ(TBTCountedHardware::Dialogs, 1);
}

TEST_F(EditorTest, BringToFrontKeepsTheOrderOfTheSelection)
{
    std::vector<TSegment*> wires;
    for (Integer i = 0; i < 7; ++i)
        wires.push_back(board.AddWire(Point(100, 100 + 40 * i), Point(200, 100 + 40 * i)));
    board.Objects.Select(wires[2], true);
    board.Objects.Select(wires[5], true);
    ProjectModified = false;
    board.BringToFront();
    const std::vector<TBauteil*> expected{wires[0], wires[1], wires[3], wires[4], wires[6], wires[2], wires[5]};
    EXPECT_EQ(board.Objects.List(), expected);
    EXPECT_TRUE(ProjectModified);
}

// Counts the board's full repaints.
class TCountingView : public TPlatineView {
public:
    using TPlatineView::TPlatineView;
    void RepaintBoard() override
    {
        ++Repaints;
        TPlatineView::RepaintBoard();
    }
    Integer Repaints = 0;
};

TEST_F(EditorTest, DeletingRemovesEachComponentOnceAndRepaintsOnce)
{
    TCountingView counting(board);
    std::vector<TBTTestGate*> gates;
    for (Integer i = 0; i < 4; ++i)
        gates.push_back(Gate(300 + 300 * (i % 2), 100 + 200 * (i / 2)));
    for (Integer i = 0; i < 3; ++i)
        board.Objects.Select(gates[i], true);
    Integer tools = 0;
    board.OnAktTools = [&] { ++tools; };
    board.DeleteSelected();
    EXPECT_EQ(t.Host().Removed.size(), 3u);
    EXPECT_EQ(counting.Repaints, 1);
    EXPECT_EQ(tools, 1);
    EXPECT_EQ(CountOf<TBTTestGate>(board), 1);
    EXPECT_EQ(CountOf<TSegment>(board), 3);   // the stubs of the one left
}

TEST_F(EditorTest, DeletingAMacroPinIsAnnouncedOnlyForThatRemoval)
{
    TMakro* macro = t.PlaceMacro(1000, 1000, 2);
    TPlatine& inner = *macro->InnerBoard();
    auto* gate = CreateBauteil<TBTTestGate>();
    inner.InsertObject(gate);
    std::vector<std::pair<std::string, bool>> removals;
    auto hostHandler = inner.OnEntferneBauteil;
    inner.OnEntferneBauteil = [&](TPlatine* b, TIOBauteil* c) {
        removals.emplace_back(c->ClassName(), inner.DeletingMacroPin());
        hostHandler(b, c);
    };
    inner.Objects.SelectAll(false);
    inner.Objects.Select(*std::find_if(inner.Objects.begin(), inner.Objects.end(),
                                     [](const TBauteil* o) { return dynamic_cast<const TBTPin*>(o); }),
                       true);
    inner.Objects.Select(gate, true);
    inner.DeleteSelected();
    const std::vector<std::pair<std::string, bool>> expected{{"TBTPin", true}, {"TBTTestGate", false}};
    EXPECT_EQ(removals, expected);
    EXPECT_FALSE(inner.DeletingMacroPin());
    inner.OnEntferneBauteil = hostHandler;
}

TEST_F(EditorTest, TidyUpSelectsDanglingChainsOnly)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TBTTestGate* gate = Gate(600, 300);
    t.Connect(source, 0, gate, 0);
    t.Connect(source, 0, gate, 1);
    board.Objects.SelectAll(false);
    EXPECT_FALSE(board.SelectLooseWire());
    EXPECT_TRUE(Selected(board).empty());

    board.AddWireAndNormalise(Point(1000, 100), Point(1100, 100));
    board.AddWireAndNormalise(Point(1100, 100), Point(1100, 200));
    board.AddWireAndNormalise(Point(1100, 200), Point(1200, 200));
    Integer selected = 0;
    while (board.SelectLooseWire())
        ++selected;
    EXPECT_EQ(selected, 3);
    TList chain;
    for (const TBauteil* o : Selected(board)) {
        const auto* w = static_cast<const TSegment*>(o);
        chain.push_back(std::to_string(w->StartPoint.X) + "," + std::to_string(w->StartPoint.Y));
    }
    std::sort(chain.begin(), chain.end());
    EXPECT_EQ(chain, (TList{"1000,100", "1100,100", "1100,200"}));
}

TEST_F(EditorTest, TidyUpInOnePassSelectsWhatRepeatedCallsSelect)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TBTTestGate* gate = Gate(600, 300);
    t.Connect(source, 0, gate, 0);
    // A branching dangling tree, a closed square, a piece of no length and a
    // piece ending on a pin end.
    for (const auto& [a, b] : std::vector<std::pair<TPoint, TPoint>>{
             {{1000, 100}, {1100, 100}}, {{1100, 100}, {1200, 100}}, {{1100, 100}, {1100, 300}},
             {{1100, 300}, {1300, 300}}, {{1100, 300}, {1100, 400}},
             {{2000, 100}, {2100, 100}}, {{2100, 100}, {2100, 200}}, {{2100, 200}, {2000, 200}},
             {{2000, 200}, {2000, 100}}, {{3000, 100}, {3000, 100}}, {{500, 500}, {gate->Inputs[1].X, gate->Inputs[1].Y}}})
        board.AddWire(a, b);
    board.Objects.SelectAll(false);
    Integer steps = 0;
    while (board.SelectLooseWire())
        ++steps;
    const std::vector<const TBauteil*> oneByOne = Selected(board);
    EXPECT_EQ(steps, 6);   // the tree (5) and the piece to the pin; the square stays

    board.Objects.SelectAll(false);
    EXPECT_EQ(board.SelectAllLooseWires(), steps);
    EXPECT_EQ(Selected(board), oneByOne);
    EXPECT_EQ(board.SelectAllLooseWires(), 0);
}

// The tidy-up written the slow way, from its rule: again and again the last
// piece in the list that is neither selected nor a pin stub and has an end
// where no other unselected piece has one (a piece whose ends meet counts
// there twice) is selected. Returns how many it took.
Integer SelectLoosePiecesByHand(TPlatine& board)
{
    std::vector<TSegment*> wires;
    for (TBauteil* o : board.Objects)
        if (auto* w = dynamic_cast<TSegment*>(o))
            wires.push_back(w);
    auto endsAt = [&](TPoint p) {
        int n = 0;
        for (const TSegment* w : wires)
            if (!w->IsSelected())
                n += (w->StartPoint == p ? 1 : 0) + (w->EndPoint == p ? 1 : 0);
        return n;
    };
    Integer taken = 0;
    for (;;) {
        auto loose = std::find_if(wires.rbegin(), wires.rend(), [&](const TSegment* w) {
            return !w->IsSelected() && !w->IsStub() && (endsAt(w->StartPoint) < 2 || endsAt(w->EndPoint) < 2);
        });
        if (loose == wires.rend())
            return taken;
        (*loose)->SetSelected(true);
        ++taken;
    }
}

// Random boards of short pieces on a small grid (some doubled, some of no
// length, some to a pin, some selected before), each tidied in one pass and
// one piece at a time, against the rule taken by hand; the first board has
// enough pieces that their ends are sorted in passes, not by comparison.
TEST_F(EditorTest, TidyUpSelectsWhatTheRuleTakenByHandSelects)
{
    std::mt19937 random(156);
    auto pick = [&](int n) { return static_cast<Integer>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        board.RemoveAllObjects();
        TBTTestGate* gate = Gate(600, 300);
        const TPoint pin{gate->Inputs[0].X, gate->Inputs[0].Y};
        const int pieces = round == 0 ? 600 : 3 + pick(25);
        const int spread = round == 0 ? 30 : 5;
        for (int i = 0; i < pieces; ++i) {
            const TPoint from = i % 9 == 4 ? pin : TPoint{1000 + 100 * pick(spread), 100 + 100 * pick(spread)};
            const Integer length = 100 * pick(3);
            const TPoint to = pick(2) ? TPoint{from.X + length, from.Y} : TPoint{from.X, from.Y + length};
            board.AddWire(from, to);
            if (pick(8) == 0)
                board.AddWire(from, to);
        }
        std::set<const TBauteil*> before;
        for (TBauteil* o : board.Objects) {
            auto* w = dynamic_cast<TSegment*>(o);
            o->SetSelected(w && !w->IsStub() && pick(6) == 0);
            if (o->IsSelected())
                before.insert(o);
        }
        const Integer onePass = board.SelectAllLooseWires();
        const std::vector<const TBauteil*> tidied = Selected(board);
        auto again = [&] {
            for (TBauteil* o : board.Objects)
                o->SetSelected(before.count(o) != 0);
        };
        again();
        EXPECT_EQ(onePass, SelectLoosePiecesByHand(board));
        EXPECT_EQ(tidied, Selected(board));
        again();
        Integer steps = 0;
        while (board.SelectLooseWire())
            ++steps;
        EXPECT_EQ(steps, onePass);
        EXPECT_EQ(tidied, Selected(board));
    }
}

} // namespace
