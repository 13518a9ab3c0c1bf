// Wire normalisation of the board: pieces that continue each other on one line
// are merged, a piece on which another ends in its middle is split there, and
// junction dots mark points where three or more ends meet, so that the net
// rule (pieces are joined exactly where end points coincide) stays true.
#include "engine/Platine.h"

#include "engine/Segment.h"
#include "engine/WireIndex.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

TSegment* TPlatine::AddWire(TPoint p1, TPoint p2)
{
    auto* wire = new TSegment();
    wire->StartPoint = p1;
    wire->EndPoint = p2;
    wire->Normalise();
    wire->Board = this;
    wire->Palette = BoardPalette;
    const bool followed = WireIndexCurrent();
    Objects.Append(wire);
    if (followed && wireIndex_->Add(wire))
        WireIndexFollowed();
    else
        ForgetWireIndex();
    lastWire_ = wire;
    InvalidateObject(wire);
    return wire;
}

bool TPlatine::WireIndexCurrent()
{
    // Objects appended since (a component and its stubs put on the board)
    // are taken in; anything else builds the index afresh.
    if (!wireIndex_ || Objects.size() < wireIndexLength_ ||
        (wireIndexLength_ > 0 && Objects[wireIndexLength_ - 1] != wireIndexLast_))
        return false;
    for (std::size_t i = wireIndexLength_; i < Objects.size(); ++i)
        if (TSegment* wire = Objects[i] ? AsWire(Objects[i]) : nullptr; wire && !wireIndex_->Add(wire))
            return false;
    WireIndexFollowed();
    return true;
}

void TPlatine::WireIndexFollowed()
{
    wireIndexLength_ = Objects.size();
    wireIndexLast_ = Objects.empty() ? nullptr : Objects.back();
}

void TPlatine::ForgetWireIndex()
{
    wireIndex_.reset();
}

TLiveWireIndex& TPlatine::BoardWires()
{
    if (!WireIndexCurrent()) {
        wireIndex_ = std::make_unique<TLiveWireIndex>(Objects.List());
        WireIndexFollowed();
    }
    return *wireIndex_;
}

void TPlatine::WireMoved(TSegment* wire)
{
    if (WireIndexCurrent())
        wireIndex_->Refile(wire);
    else
        ForgetWireIndex();
}

template <class F>
void TPlatine::QueueTouchingSelection(F&& f)
{
    std::vector<TSegment*> selected;
    std::vector<TSegment*> unselected;
    for (TBauteil* object : Objects)
        if (auto* wire = AsWire(object))
            (wire->IsSelected() ? selected : unselected).push_back(wire);
    // One index of the unselected pieces answers for the whole selection:
    // asking the board's live index once per selected piece costs a few
    // scattered look-ups each on a large board.
    const TWireIndex others(unselected);
    std::vector<std::size_t> touching;
    for (TSegment* wire : selected) {
        if (!unselected.empty()) {
            others.Touching(wire, touching);
            for (const std::size_t k : touching)
                QueueWire(unselected[k]);
        }
        f(wire);
    }
}

void TPlatine::QueueWire(TSegment* wire)
{
    if (!wire->Filing.Queued) {
        wire->Filing.Queued = true;
        WorkList.push_back(wire);
        endsCounted_ = false;
    }
}

void TPlatine::UnqueueWire(const TBauteil* object)
{
    TSegment* wire = AsWire(const_cast<TBauteil*>(object));
    if (!wire || !wire->Filing.Queued)
        return;
    wire->Filing.Queued = false;
    std::erase(WorkList, wire);
    endsCounted_ = false;
}

void TPlatine::ClearWorkList()
{
    for (TSegment* wire : WorkList)
        wire->Filing.Queued = false;
    WorkList.clear();
    endsCounted_ = false;
    endIndex_.reset();
}

std::vector<TSegment*> TPlatine::UnselectedWires() const
{
    std::vector<TSegment*> wires;
    for (TBauteil* object : Objects)
        if (auto* wire = AsWire(object); wire && !wire->IsSelected())
            wires.push_back(wire);
    return wires;
}

void TPlatine::QueueTouching(TSegment* wire)
{
    std::vector<TSegment*> touching;
    BoardWires().Touching(wire, touching);
    for (TSegment* other : touching)
        if (!other->IsSelected())
            QueueWire(other);
}

Integer TPlatine::CountEnds(TPoint p) const
{
    // The pieces whose start or end lies at p, counted once each.
    if (countOverBoard_) {
        auto counts = [&](TSegment* wire) {
            return overBoardSelection_ || !wire->IsSelected() || wire->Filing.Queued;
        };
        if (!boardEnds_)
            return wireIndex_->CountEndsAt(p, counts);
        Integer count = 0;
        const std::span<const std::uint32_t> at = boardEnds_->EndsAt(p);
        for (std::size_t k = 0; k < at.size(); ++k)
            if ((k == 0 || at[k] != at[k - 1]) && counts(boardEnds_->Wire(at[k])))
                ++count;
        return count;
    }
    if (!endsCounted_)
        CountEndsOf(std::make_shared<const TWireIndex>(WorkList));
    const std::span<const std::uint32_t> at = endIndex_->EndsAt(p);
    Integer count = 0;
    for (std::size_t k = 0; k < at.size(); ++k)
        if (k == 0 || at[k] != at[k - 1])
            ++count;
    return count;
}

void TPlatine::CountEndsOf(std::shared_ptr<const TWireIndex> index) const
{
    endIndex_ = std::move(index);
    endsCounted_ = true;
}

bool TPlatine::CanMerge(const TSegment* a, const TSegment* b) const
{
    if (a->IsStub() || b->IsStub() || a->IsVertical() != b->IsVertical())
        return false;
    auto free = [&](TPoint p) { return CountEnds(p) < 3; };
    return (a->StartPoint == b->EndPoint && free(a->StartPoint)) ||
           (a->EndPoint == b->StartPoint && free(a->EndPoint)) ||
           (a->StartPoint == b->StartPoint && free(a->StartPoint)) ||
           (a->EndPoint == b->EndPoint && free(a->EndPoint)) ||
           (a->ContainsInner(b->StartPoint) && free(b->StartPoint)) ||
           (a->ContainsInner(b->EndPoint) && free(b->EndPoint)) ||
           (b->ContainsInner(a->StartPoint) && free(a->StartPoint)) ||
           (b->ContainsInner(a->EndPoint) && free(a->EndPoint));
}

void TPlatine::MergeWires(TSegment* a, TSegment* b)
{
    endsCounted_ = false;
    if (a->IsVertical()) {
        a->StartPoint.Y = std::min(a->StartPoint.Y, b->StartPoint.Y);
        a->EndPoint.Y = std::max(a->EndPoint.Y, b->EndPoint.Y);
    } else {
        a->StartPoint.X = std::min(a->StartPoint.X, b->StartPoint.X);
        a->EndPoint.X = std::max(a->EndPoint.X, b->EndPoint.X);
    }
    WireMoved(a);
    InvalidateObject(a);
    // b leaves the board but its ends still count for the dots around it.
    InvalidateObject(b);
    DetachObject(b);
    UpdateDots();
    UnqueueWire(b);
    delete b;
}

std::shared_ptr<const TWireIndex> TPlatine::MergeCollinear()
{
    // Each round merges the first mergeable pair (i < j) of the list as it
    // stands, as a scan of all pairs would; only the pieces touching piece i
    // can pair with it.
    std::shared_ptr<const TWireIndex> index;
    bool changed = true;
    while (changed) {
        changed = false;
        index = std::make_shared<const TWireIndex>(WorkList);
        CountEndsOf(index);
        for (std::size_t i = 0; i < WorkList.size() && !changed; ++i) {
            for (const std::size_t j : index->LaterTouching(i))
                if (CanMerge(WorkList[i], WorkList[j])) {
                    MergeWires(WorkList[i], WorkList[j]);
                    changed = true;
                    break;
                }
        }
    }
    return index;
}

void TPlatine::SplitWireAt(TSegment* wire, TPoint p)
{
    const TPoint end = wire->EndPoint;
    endsCounted_ = false;
    InvalidateObject(wire);
    if (wire->IsVertical())
        wire->EndPoint.Y = p.Y;
    else
        wire->EndPoint.X = p.X;
    WireMoved(wire);
    QueueWire(AddWire(p, end));
}

void TPlatine::SplitAtJunctions(std::shared_ptr<const TWireIndex> index)
{
    bool changed = true;
    // Each test sees the pieces as the earlier ones left them.
    auto split = [&](TSegment* wire, TPoint p) {
        if (wire->ContainsInner(p)) {
            SplitWireAt(wire, p);
            changed = true;
        }
    };
    // Each round splits at the first pair (i < j) of the list as it stands
    // where one piece has an end inside the other, as a scan of all pairs
    // would; only the pieces touching piece i can be such a partner.
    while (changed) {
        changed = false;
        if (!index) {
            index = std::make_shared<const TWireIndex>(WorkList);
            CountEndsOf(index);
        }
        for (std::size_t i = 0; i + 1 < WorkList.size() && !changed; ++i) {
            for (const std::size_t j : index->LaterTouching(i)) {
                TSegment* a = WorkList[i];
                TSegment* b = WorkList[j];
                if (a->IsSelected() && b->IsSelected())
                    continue;
                split(a, b->StartPoint);
                split(a, b->EndPoint);
                split(b, a->StartPoint);
                split(b, a->EndPoint);
                if (changed)
                    break;
            }
        }
        if (changed)
            index.reset();
    }
}

void TPlatine::UpdateDots()
{
    for (TSegment* wire : WorkList) {
        auto revise = [&](TPoint p, bool& dot) {
            const Integer c = CountEnds(p);
            const bool before = dot;
            if (c > 2)
                dot = true;
            else if (c == 2)
                dot = false;
            return dot != before;
        };
        const bool startChanged = revise(wire->StartPoint, wire->DotAtStart);
        const bool endChanged = revise(wire->EndPoint, wire->DotAtEnd);
        if (startChanged || endChanged)
            InvalidateObject(wire);
    }
}

void TPlatine::UpdateDotsOverBoard(bool withoutSelection)
{
    // A piece an edit made or moved can end where pieces the edit did not
    // touch end too (a piece split off behind a junction): they count, or its
    // dot would depend on the edits' order and differ from the file read back.
    // Every piece of WorkList lies on the board. The board's live index
    // counts while it is kept (a wire being drawn); else one flat index of
    // the pieces as they lie now, which costs less than building the live
    // one (and than keeping it while a large selection moves). With nothing
    // to revise no index is built.
    if (!WorkList.empty()) {
        std::vector<TSegment*> wires;
        std::unique_ptr<const TWireIndex> flat;
        if (!WireIndexCurrent()) {
            for (TBauteil* object : Objects)
                if (auto* wire = AsWire(object))
                    wires.push_back(wire);
            flat = std::make_unique<const TWireIndex>(wires);
        }
        boardEnds_ = flat.get();
        countOverBoard_ = true;
        overBoardSelection_ = !withoutSelection;
        UpdateDots();
        countOverBoard_ = false;
        boardEnds_ = nullptr;
    }
    // The pin marks count over WorkList.
    endsCounted_ = false;
}

void TPlatine::MarkConnectedPins()
{
    for (TSegment* wire : WorkList)
        if (TBauteilPin* pin = wire->StubPin(); pin && CountEnds(wire->StubPoint()) > 1) {
            pin->Connected = true;
            InvalidateObject(wire->Owner);
        }
}

void TPlatine::UnmarkConnectedPins()
{
    for (TSegment* wire : WorkList)
        if (TBauteilPin* pin = wire->StubPin(); pin && CountEnds(wire->StubPoint()) < 2) {
            pin->Connected = false;
            InvalidateObject(wire->Owner);
        }
}

void TPlatine::AddWireAndNormalise(TPoint p1, TPoint p2)
{
    TSegment* wire = AddWire(p1, p2);
    QueueTouching(wire);
    QueueWire(wire);
    SplitAtJunctions(MergeCollinear());
    UpdateDotsOverBoard(false);
    MarkConnectedPins();
    ClearWorkList();
}

void TPlatine::DetachWires()
{
    QueueTouchingSelection([&](TSegment* wire) {
        wire->DotAtStart = false;
        wire->DotAtEnd = false;
        if (TBauteilPin* pin = wire->StubPin()) {
            pin->Connected = false;
            InvalidateObject(wire->Owner);
        }
    });
    SplitAtJunctions(MergeCollinear());
    UpdateDotsOverBoard(true);
    UnmarkConnectedPins();
    ClearWorkList();
}

void TPlatine::NormaliseSelectedWires()
{
    QueueTouchingSelection([&](TSegment* wire) { QueueWire(wire); });
    SplitAtJunctions(MergeCollinear());
    UpdateDotsOverBoard(false);
    MarkConnectedPins();
    ClearWorkList();
}

void TPlatine::NormaliseAllWires()
{
    for (TBauteil* object : Objects)
        if (TSegment* wire = AsWire(object))
            QueueWire(wire);
    // The dots change no piece: the merging's index still serves the splitting.
    std::shared_ptr<const TWireIndex> index = MergeCollinear();
    UpdateDots();
    SplitAtJunctions(std::move(index));
    MarkConnectedPins();
    ClearWorkList();
}
