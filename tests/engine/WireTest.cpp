// Wire pieces and their normalisation: direction, merging of collinear pieces,
// splitting at T-junctions, junction dots, pin connection marks and stubs.
#include "support/TestBoard.h"

#include "engine/Segment.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// The free pieces of a board, each as "x,y-x,y" with "*" after a dotted end,
// sorted, so expectations do not depend on the list order.
std::vector<std::string> Pieces(const TPlatine& board)
{
    std::vector<std::string> result;
    for (const TBauteil* o : board.Objects) {
        const auto* w = dynamic_cast<const TSegment*>(o);
        if (!w || w->IsStub())
            continue;
        auto point = [](TPoint p, bool dot) {
            return std::to_string(p.X) + "," + std::to_string(p.Y) + (dot ? "*" : "");
        };
        result.push_back(point(w->StartPoint, w->DotAtStart) + "-" + point(w->EndPoint, w->DotAtEnd));
    }
    std::sort(result.begin(), result.end());
    return result;
}

using TList = std::vector<std::string>;

TSegment* Find(const TPlatine& board, TPoint start, TPoint end)
{
    for (TBauteil* o : board.Objects)
        if (auto* w = dynamic_cast<TSegment*>(o); w && w->StartPoint == start && w->EndPoint == end)
            return w;
    return nullptr;
}

class WireTest : public ::testing::Test {
protected:
    TSegment* Add(Integer x1, Integer y1, Integer x2, Integer y2)
    {
        board.AddWireAndNormalise(Point(x1, y1), Point(x2, y2));
        return board.LastWire();
    }
    TTestBoard t;
    TPlatine& board = t.Board();
};

TEST(Segment, NormaliseRunsLeftToRightAndTopDown)
{
    struct TCase {
        TPoint A, B, Start, End;
    };
    for (const TCase& c : {TCase{Point(0, 100), Point(0, 0), Point(0, 0), Point(0, 100)},
                           TCase{Point(100, 5), Point(0, 5), Point(0, 5), Point(100, 5)},
                           TCase{Point(0, 0), Point(100, 0), Point(0, 0), Point(100, 0)},
                           TCase{Point(7, 7), Point(7, 7), Point(7, 7), Point(7, 7)}}) {
        TSegment s;
        s.StartPoint = c.A;
        s.EndPoint = c.B;
        s.Normalise();
        EXPECT_EQ(s.StartPoint, c.Start);
        EXPECT_EQ(s.EndPoint, c.End);
    }
}

TEST(Segment, InnerPointsBoundsAndStubHits)
{
    TSegment s;
    s.StartPoint = Point(0, 0);
    s.EndPoint = Point(0, 100);
    EXPECT_TRUE(s.ContainsInner(Point(0, 50)));
    EXPECT_FALSE(s.ContainsInner(Point(0, 0)));
    EXPECT_FALSE(s.ContainsInner(Point(0, 100)));
    EXPECT_FALSE(s.ContainsInner(Point(1, 50)));
    EXPECT_EQ(s.GetBounds(), Rect(-8, -8, 8, 108));
    TPoint end;
    EXPECT_FALSE(s.HitEndPoint(Point(0, 0), end));   // wire pieces have no pin end

    TPlatine board;
    auto* gate = CreateBauteil<TBTTestGate>();
    board.InsertObject(gate);
    const TSegment* stub = gate->Inputs[0].Stub;   // at 260,340, body edge at 300
    EXPECT_TRUE(stub->HitEndPoint(Point(251, 331), end));
    EXPECT_EQ(end, Point(260, 340));
    EXPECT_FALSE(stub->HitEndPoint(Point(270, 340), end));
    EXPECT_TRUE(stub->HitPinEnd(Point(300, 340)));
    EXPECT_TRUE(stub->HitPinEnd(Point(290, 349)));
    EXPECT_FALSE(stub->HitPinEnd(Point(310, 340)));
    gate->SetMirrored(true);
    board.RemovePinStubs(gate);
    board.CreatePinStubs(gate);
    EXPECT_TRUE(gate->Inputs[0].Stub->HitPinEnd(Point(400, 380)));
}

TEST_F(WireTest, PiecesAreStoredNormalised)
{
    Add(0, 100, 0, 0);
    Add(300, 500, 100, 500);
    EXPECT_EQ(Pieces(board), (TList{"0,0-0,100", "100,500-300,500"}));
}

TEST_F(WireTest, ContinuingAndOverlappingPiecesMerge)
{
    Add(0, 0, 100, 0);
    Add(100, 0, 200, 0);
    EXPECT_EQ(Pieces(board), (TList{"0,0-200,0"}));
    Add(150, 0, 300, 0);
    EXPECT_EQ(Pieces(board), (TList{"0,0-300,0"}));
    Add(500, 100, 500, 0);
    Add(500, 50, 500, 300);
    EXPECT_EQ(Pieces(board), (TList{"0,0-300,0", "500,0-500,300"}));
}

TEST_F(WireTest, NoMergeWhereAThirdPieceEnds)
{
    Add(0, 0, 100, 0);
    Add(100, 0, 100, 100);
    Add(100, 0, 200, 0);
    EXPECT_EQ(Pieces(board), (TList{"0,0-100,0*", "100,0*-100,100", "100,0*-200,0"}));
}

TEST_F(WireTest, PieceEndingInTheMiddleSplitsTheOther)
{
    Add(0, 0, 200, 0);
    Add(100, 0, 100, 100);
    EXPECT_EQ(Pieces(board), (TList{"0,0-100,0*", "100,0*-100,100", "100,0*-200,0"}));
}

TEST_F(WireTest, CornersGetNoDot)
{
    Add(0, 0, 100, 0);
    Add(100, 0, 100, 100);
    EXPECT_EQ(Pieces(board), (TList{"0,0-100,0", "100,0-100,100"}));
}

TEST_F(WireTest, DeletingTheStemOfATMergesTheBar)
{
    Add(0, 0, 200, 0);
    Add(100, 0, 100, 100);
    TSegment* stem = Find(board, Point(100, 0), Point(100, 100));
    ASSERT_NE(stem, nullptr);
    board.Objects.Select(stem, true);
    board.DetachWires();
    board.RemoveObject(stem);
    EXPECT_EQ(Pieces(board), (TList{"0,0-200,0"}));
}

// The dots an edit leaves are the drawing's, as a file read back gives them,
// whatever pieces the edit worked on: a piece split off behind a junction
// keeps the junction's dot, and the dots stay so when a piece moves away.
TEST_F(WireTest, DotsAfterEditsAreThoseOfTheDrawing)
{
    auto expectAsRead = [this](const char* edit) {
        SCOPED_TRACE(edit);
        const TList edited = Pieces(board);
        board.NormaliseAllWires();
        EXPECT_EQ(Pieces(board), edited);
    };
    Add(0, 0, 200, 0);
    Add(100, 0, 100, 100);
    expectAsRead("junction");
    Add(50, -100, 50, 0);
    EXPECT_EQ(Pieces(board),
              (TList{"0,0-50,0*", "100,0*-100,100", "100,0*-200,0", "50,-100-50,0*", "50,0*-100,0*"}));
    expectAsRead("split behind the junction");
    TSegment* branch = Find(board, Point(50, -100), Point(50, 0));
    ASSERT_NE(branch, nullptr);
    board.Objects.Select(branch, true);
    board.DetachWires();
    branch->MoveBy(Point(0, -200));
    board.NormaliseSelectedWires();
    EXPECT_EQ(Pieces(board), (TList{"0,0-100,0*", "100,0*-100,100", "100,0*-200,0", "50,-300-50,-200"}));
    expectAsRead("branch moved away");
}

TEST_F(WireTest, AZeroLengthPieceCountsAsVertical)
{
    Add(0, 0, 0, 100);
    Add(0, 100, 0, 100);
    EXPECT_EQ(Pieces(board), (TList{"0,0-0,100"}));
    Add(200, 0, 300, 0);
    Add(300, 0, 300, 0);
    EXPECT_EQ(Pieces(board), (TList{"0,0-0,100", "200,0-300,0", "300,0-300,0"}));
}

TEST_F(WireTest, ALoneDotFromTheFileStays)
{
    TSegment* w = board.AddWire(Point(0, 0), Point(100, 0));
    w->DotAtEnd = true;
    board.NormaliseAllWires();
    EXPECT_EQ(Pieces(board), (TList{"0,0-100,0*"}));
}

TEST_F(WireTest, WireOnAPinMarksItConnected)
{
    auto* gate = t.Place<TBTTestGate>(300, 300);
    TBauteilPin& pin = gate->Inputs[0];   // 260,340
    TSegment* wire = Add(100, 340, 260, 340);
    EXPECT_TRUE(pin.Connected);
    EXPECT_FALSE(gate->Inputs[1].Connected);
    EXPECT_EQ(Pieces(board), (TList{"100,340-260,340"}));   // two ends meet: no dot

    board.Objects.Select(wire, true);
    board.DetachWires();
    EXPECT_FALSE(pin.Connected);
    wire->MoveBy(Point(0, 20));
    board.NormaliseSelectedWires();
    EXPECT_FALSE(pin.Connected);
}

TEST_F(WireTest, APieceAcrossAPinEndIsSplitThere)
{
    auto* gate = t.Place<TBTTestGate>(300, 300);
    Add(260, 300, 260, 400);
    EXPECT_TRUE(gate->Inputs[0].Connected);
    EXPECT_TRUE(gate->Inputs[1].Connected);
    EXPECT_EQ(Pieces(board), (TList{"260,300-260,340*", "260,340*-260,380*", "260,380*-260,400"}));
}

TEST_F(WireTest, StubsNeverMerge)
{
    // An output and an input whose ends lie on the same point.
    auto* source = t.Place<TBTTestSource>(0, 300);      // output at 140,340
    auto* gate = t.Place<TBTTestGate>(180, 300);        // input 0 at 140,340
    ASSERT_EQ(Point(source->Outputs[0].X, source->Outputs[0].Y), Point(gate->Inputs[0].X, gate->Inputs[0].Y));
    Add(140, 340, 140, 200);
    board.NormaliseAllWires();
    EXPECT_EQ(CountOf<TSegment>(board), 5);   // four stubs and the piece
    EXPECT_EQ(Pieces(board), (TList{"140,200-140,340*"}));
    EXPECT_TRUE(source->Outputs[0].Connected);
    EXPECT_TRUE(gate->Inputs[0].Connected);
}

// A deletion leaves the rest of the wiring as if drawn without what went:
// the pieces beside a deleted stem join again, a junction of two is no
// junction, a pin whose piece went is free, and a component takes its stubs
// along (also a selected stub that comes before it in the list).
TEST_F(WireTest, DeletingASelectionLeavesTheRestJoinedAsDrawn)
{
    struct TCase {
        const char* Name;
        std::vector<TPoint> Pieces;   // start and end of each piece selected
        bool Gate, GateStubFirst, All;
        TList Left;
        bool SourceConnected, GateConnected;
        Integer Stubs;
    };
    const TList drawn{"140,340-250,340*", "250,340*-250,500", "250,340*-360,340"};
    const TCase cases[] = {
        {"the stem", {Point(250, 340), Point(250, 500)}, false, false, false, {"140,340-360,340"}, true, true, 4},
        {"the gate", {}, true, false, false, drawn, true, false, 1},
        {"the gate with a stub before it", {}, true, true, false, drawn, true, false, 1},
        {"a piece at the gate",
         {Point(250, 340), Point(360, 340)},
         false,
         false,
         false,
         {"140,340-250,340", "250,340-250,500"},
         true,
         false,
         4},
        {"the gate and its piece", {Point(250, 340), Point(360, 340)}, true, false, false,
         {"140,340-250,340", "250,340-250,500"}, true, false, 1},
        {"everything", {}, false, false, true, {}, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestBoard fresh;
        TPlatine& on = fresh.Board();
        auto* source = fresh.Place<TBTTestSource>(0, 300);   // output at 140,340
        auto* gate = fresh.Place<TBTTestGate>(400, 300);     // input 0 at 360,340
        on.AddWireAndNormalise(Point(140, 340), Point(360, 340));
        on.AddWireAndNormalise(Point(250, 340), Point(250, 500));
        on.Objects.SelectAll(false);
        ASSERT_EQ(Pieces(on), drawn);
        TSegment* gateStub = gate->Inputs[1].Stub;
        if (c.GateStubFirst) {
            on.Objects.Select(gateStub, true);
            on.SendToBack();
            ASSERT_EQ(on.Objects.front(), gateStub);
        }
        for (std::size_t k = 0; k < c.Pieces.size(); k += 2) {
            TSegment* piece = Find(on, c.Pieces[k], c.Pieces[k + 1]);
            ASSERT_NE(piece, nullptr);
            on.Objects.Select(piece, true);
        }
        if (c.Gate)
            on.Objects.Select(gate, true);
        if (c.All)
            on.Objects.SelectAll(true);
        on.DeleteSelected();
        EXPECT_EQ(Pieces(on), c.Left);
        Integer stubs = 0;
        for (const TBauteil* o : on.Objects)
            if (const auto* w = dynamic_cast<const TSegment*>(o); w && w->IsStub()) {
                ++stubs;
                EXPECT_EQ(w->StubPin()->Stub, w);
            }
        EXPECT_EQ(stubs, c.Stubs);
        if (!c.All) {
            EXPECT_EQ(source->Outputs[0].Connected, c.SourceConnected);
        }
        if (!c.Gate && !c.All) {
            EXPECT_EQ(gate->Inputs[0].Connected, c.GateConnected);
        }
        EXPECT_FALSE(on.Objects.AnySelected());
        // What is left is the drawing: normalising it afresh changes nothing.
        on.NormaliseAllWires();
        EXPECT_EQ(Pieces(on), c.Left);
    }
}

// The board keeps its pieces indexed from one drawn piece to the next. Between
// the pieces other edits move, reorder, remove and add objects; each piece
// is drawn on the edited board and on the same board read from its bytes (an
// index built afresh), and both must come out byte for byte the same.
TEST(WireIndex, DrawingAfterEditsEqualsDrawingOnTheBoardReadBack)
{
    TTestBoard t;
    TPlatine& board = t.Board();
    std::mt19937 rng(7);
    auto grid = [&](int n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)) * 40; };
    auto anyWire = [&]() -> TSegment* {
        std::vector<TSegment*> wires;
        for (TBauteil* o : board.Objects)
            if (auto* w = dynamic_cast<TSegment*>(o); w && !w->IsStub())
                wires.push_back(w);
        return wires.empty() ? nullptr : wires[rng() % wires.size()];
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TSegment* wire = anyWire();
        switch (rng() % 6) {
        case 0:
            if (wire) {
                board.Objects.Select(wire, true);
                board.DetachWires();
                wire->MoveBy(rng() % 2 ? Point(0, 40) : Point(-40, 0));
                // The piece may merge into another and be gone.
                board.NormaliseSelectedWires();
            }
            break;
        case 1:
        case 2:
            if (wire) {
                board.Objects.Select(wire, true);
                rng() % 2 ? board.BringToFront() : board.SendToBack();
                board.Objects.Select(wire, false);
            }
            break;
        case 3:
            if (wire) {
                board.Objects.Select(wire, true);
                board.DetachWires();
                board.RemoveObject(wire);
            }
            break;
        case 4:
            if (round % 40 == 4)
                board.Objects.Select(t.Place<TBTTestGate>(grid(10), grid(10)), false);
            break;
        default: break;
        }
        board.Objects.SelectAll(false);
        TTestBoard fresh;
        fresh.ReadFromMemory(t.WriteToMemory());
        fresh.Board().Objects.SelectAll(false);
        // Half of the pieces start where a piece ends.
        const TSegment* at = rng() % 2 ? anyWire() : nullptr;
        const TPoint from = at ? (rng() % 2 ? at->StartPoint : at->EndPoint) : Point(grid(10), grid(10));
        const Integer x = from.X;
        const Integer y = from.Y;
        const TPoint to = rng() % 2 ? Point(x + grid(5), y) : Point(x, y + grid(5));
        board.AddWireAndNormalise(from, to);
        fresh.Board().AddWireAndNormalise(from, to);
        ASSERT_EQ(t.WriteToMemory(), fresh.WriteToMemory());
    }
}

// A board large enough for the index's radix sorts, made of parts far apart
// (coordinates differing in every byte, either sign), normalises each part
// as that part alone does, sorted by comparison on a small board.
TEST(WireIndex, AWholeBoardNormalisesAsItsFarApartPartsEachAlone)
{
    const TPoint offsets[] = {{0, 0},           {-3000000, 70000},  {50000, -900000},      {16777216, 16776960},
                              {-65536, -256},   {255, 1 << 24},     {-(1 << 28), 1 << 28}, {123456, -7654321},
                              {1 << 20, 1 << 8}, {-40000, -40000}};
    std::mt19937 rng(11);
    auto grid = [&](int n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)) * 40; };
    std::vector<std::vector<std::pair<TPoint, TPoint>>> parts;
    for (const TPoint offset : offsets) {
        auto& part = parts.emplace_back();
        for (int k = 0; k < 250; ++k) {
            const TPoint from = Point(offset.X + grid(12), offset.Y + grid(12));
            const TPoint to = rng() % 2 ? Point(from.X + grid(6), from.Y) : Point(from.X, from.Y + grid(6));
            part.emplace_back(from, to);
        }
    }
    TList expected;
    for (const auto& part : parts) {
        TTestBoard alone;
        for (const auto& [from, to] : part)
            alone.Board().AddWire(from, to);
        alone.Board().NormaliseAllWires();
        const TList pieces = Pieces(alone.Board());
        expected.insert(expected.end(), pieces.begin(), pieces.end());
    }
    std::sort(expected.begin(), expected.end());
    // The parts' pieces interleaved in the list.
    TTestBoard whole;
    for (std::size_t k = 0; k < parts.front().size(); ++k)
        for (const auto& part : parts)
            whole.Board().AddWire(part[k].first, part[k].second);
    whole.Board().NormaliseAllWires();
    EXPECT_EQ(Pieces(whole.Board()), expected);
}

// The rules of the normalisation run literally on a plain list of pieces:
// every pass scans all pairs from the start again. A slow model, but one
// that says what a drop onto the board must come to.
class TWireRules {
public:
    struct TPiece {
        TPoint Start, End;
        bool DotAtStart = false, DotAtEnd = false, Selected = false;
        bool Vertical() const { return Start.X == End.X; }
        bool Inner(TPoint p) const
        {
            return Vertical() ? p.X == Start.X && p.Y > Start.Y && p.Y < End.Y
                              : p.Y == Start.Y && p.X > Start.X && p.X < End.X;
        }
    };
    std::vector<TPiece> List;   // the board's pieces in list order

    // What NormaliseSelectedWires does.
    void NormaliseSelection()
    {
        for (std::size_t k = 0; k < List.size(); ++k)
            if (List[k].Selected) {
                for (std::size_t o = 0; o < List.size(); ++o)
                    if (o != k && !List[o].Selected && Touch(List[k], List[o]))
                        Queue(o);
                Queue(k);
            }
        Merge();
        Split();
        // The dots count the ends over the whole board.
        for (const std::size_t k : work_)
            Revise(k, [&](TPoint p) { return Ends(p, All()); });
    }

private:
    std::vector<std::size_t> work_;   // places in List

    static bool Touch(const TPiece& a, const TPiece& b)
    {
        return a.Start == b.Start || a.Start == b.End || a.End == b.Start || a.End == b.End || a.Inner(b.Start) ||
               a.Inner(b.End) || b.Inner(a.Start) || b.Inner(a.End);
    }
    void Queue(std::size_t k)
    {
        if (std::find(work_.begin(), work_.end(), k) == work_.end())
            work_.push_back(k);
    }
    std::vector<std::size_t> All() const
    {
        std::vector<std::size_t> all(List.size());
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] = k;
        return all;
    }
    Integer Ends(TPoint p, const std::vector<std::size_t>& among) const
    {
        return static_cast<Integer>(std::count_if(among.begin(), among.end(), [&](std::size_t k) {
            return List[k].Start == p || List[k].End == p;
        }));
    }
    template <class Count>
    void Revise(std::size_t k, Count count)
    {
        const auto revise = [](Integer c, bool& dot) {
            if (c > 2)
                dot = true;
            else if (c == 2)
                dot = false;
        };
        revise(count(List[k].Start), List[k].DotAtStart);
        revise(count(List[k].End), List[k].DotAtEnd);
    }
    bool CanMerge(const TPiece& a, const TPiece& b) const
    {
        if (a.Vertical() != b.Vertical())
            return false;
        const auto free = [&](TPoint p) { return Ends(p, work_) < 3; };
        return (a.Start == b.End && free(a.Start)) || (a.End == b.Start && free(a.End)) ||
               (a.Start == b.Start && free(a.Start)) || (a.End == b.End && free(a.End)) ||
               (a.Inner(b.Start) && free(b.Start)) || (a.Inner(b.End) && free(b.End)) ||
               (b.Inner(a.Start) && free(a.Start)) || (b.Inner(a.End) && free(a.End));
    }
    // A place taken out of List: the places after it move down.
    void Erase(std::size_t gone)
    {
        List.erase(List.begin() + static_cast<std::ptrdiff_t>(gone));
        std::erase(work_, gone);
        for (std::size_t& k : work_)
            k -= k > gone ? 1 : 0;
    }
    void Merge()
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < work_.size() && !changed; ++i)
                for (std::size_t j = i + 1; j < work_.size() && !changed; ++j) {
                    TPiece& a = List[work_[i]];
                    const TPiece& b = List[work_[j]];
                    if (!CanMerge(a, b))
                        continue;
                    if (a.Vertical()) {
                        a.Start.Y = std::min(a.Start.Y, b.Start.Y);
                        a.End.Y = std::max(a.End.Y, b.End.Y);
                    } else {
                        a.Start.X = std::min(a.Start.X, b.Start.X);
                        a.End.X = std::max(a.End.X, b.End.X);
                    }
                    for (const std::size_t k : work_)
                        Revise(k, [&](TPoint p) { return Ends(p, work_); });
                    Erase(work_[j]);
                    changed = true;
                }
        }
    }
    void Split()
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i + 1 < work_.size() && !changed; ++i)
                for (std::size_t j = i + 1; j < work_.size() && !changed; ++j) {
                    const std::size_t a = work_[i];
                    const std::size_t b = work_[j];
                    if (List[a].Selected && List[b].Selected)
                        continue;
                    const auto at = [&](std::size_t w, TPoint p) {
                        if (!List[w].Inner(p))
                            return;
                        const TPoint end = List[w].End;
                        (List[w].Vertical() ? List[w].End.Y : List[w].End.X) = List[w].Vertical() ? p.Y : p.X;
                        List.push_back({p, end});
                        work_.push_back(List.size() - 1);
                        changed = true;
                    };
                    at(a, List[b].Start);
                    at(a, List[b].End);
                    at(b, List[a].Start);
                    at(b, List[a].End);
                }
        }
    }
};

// Each piece of the board in list order, as "x,y-x,y" with "*" after a dotted end.
TList InOrder(const TPlatine& board)
{
    TList result;
    for (const TBauteil* o : board.Objects)
        if (const auto* w = dynamic_cast<const TSegment*>(o)) {
            auto point = [](TPoint p, bool dot) {
                return std::to_string(p.X) + "," + std::to_string(p.Y) + (dot ? "*" : "");
            };
            result.push_back(point(w->StartPoint, w->DotAtStart) + "-" + point(w->EndPoint, w->DotAtEnd));
        }
    return result;
}

TList InOrder(const TWireRules& rules)
{
    TTestBoard t;
    for (const TWireRules::TPiece& piece : rules.List) {
        TSegment* w = t.Board().AddWire(piece.Start, piece.End);
        w->DotAtStart = piece.DotAtStart;
        w->DotAtEnd = piece.DotAtEnd;
    }
    return InOrder(t.Board());
}

// A copy put down over a board, its wires meeting the board's everywhere
// (on the same lines, ends on others' insides, shared ends, junctions), comes
// out as the rules say, pieces, order and dots, whether the copy is small or
// as large as the board: the places the normalisation scans again after each
// merge or split are those the rules would find changed.
TEST(WireIndex, ACopyPutDownOverTheBoardNormalisesAsTheRulesSay)
{
    const struct {
        const char* Name;
        int BoardPieces, CopyPieces, Spread;
        TPoint Offset;
    } cases[] = {
        {"a small copy on a few lines", 40, 6, 6, {40, 0}},
        {"the board copied beside itself on its lines", 150, 150, 10, {80, 0}},
        {"the board copied down and across", 150, 150, 10, {40, 40}},
        {"the board copied onto itself", 120, 120, 8, {0, 0}},
        {"many pieces on few lines", 300, 200, 5, {40, 0}},
    };
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.Name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            auto grid = [&](int n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)) * 40; };
            const auto piece = [&] {
                const TPoint from = Point(grid(c.Spread), grid(c.Spread));
                const TPoint to = rng() % 2 ? Point(from.X + grid(c.Spread / 2 + 1) + 40, from.Y)
                                            : Point(from.X, from.Y + grid(c.Spread / 2 + 1) + 40);
                return std::pair{from, to};
            };
            TTestBoard t;
            TPlatine& board = t.Board();
            for (int k = 0; k < c.BoardPieces; ++k) {
                const auto [from, to] = piece();
                board.AddWire(from, to);
            }
            board.NormaliseAllWires();
            TWireRules rules;
            for (const TBauteil* o : board.Objects) {
                const auto* w = dynamic_cast<const TSegment*>(o);
                rules.List.push_back({w->StartPoint, w->EndPoint, w->DotAtStart, w->DotAtEnd, false});
            }
            // The copy: pieces of the board, and pieces of its own, moved by the offset.
            const std::size_t boardSize = rules.List.size();
            for (int k = 0; k < c.CopyPieces; ++k) {
                std::pair<TPoint, TPoint> ends = piece();
                if (k % 2 == 0) {
                    const TWireRules::TPiece& original = rules.List[rng() % boardSize];
                    ends = {original.Start, original.End};
                }
                const TPoint from = Point(ends.first.X + c.Offset.X, ends.first.Y + c.Offset.Y);
                const TPoint to = Point(ends.second.X + c.Offset.X, ends.second.Y + c.Offset.Y);
                board.Objects.Select(board.AddWire(from, to), true);
                rules.List.push_back({from, to, false, false, true});
            }
            board.NormaliseSelectedWires();
            rules.NormaliseSelection();
            EXPECT_EQ(InOrder(board), InOrder(rules));
        }
    }
}

TEST_F(WireTest, DrawingUsesSelectionAndLineState)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TSegment w;
    w.StartPoint = Point(10, 30);
    w.EndPoint = Point(50, 30);
    w.DotAtEnd = true;
    w.Draw(canvas);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 35), QColor(Qt::black));   // the dot, radius 6
    w.ShowLineStates = true;
    w.LastLevel = true;
    w.Draw(canvas);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::red));
}

} // namespace
