// Wire normalisation of the board: pieces that continue each other on one line
// are merged, a piece on which another ends in its middle is split there, and
// junction dots mark points where three or more ends meet, so that the net
// rule (pieces are joined exactly where end points coincide) stays true.
#include "engine/Platine.h"

#include "engine/LiveWireIndex.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "engine/WireIndex.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

// Between two steps of a normalisation, which on a large copy put down takes
// its time: the windows paint and the progress shows. It is not stopped
// half-way (its pieces would be left half merged).
void LetWindowsIn()
{
    if (ShellHooks.Progress.Yield)
        ShellHooks.Progress.Yield();
}

} // namespace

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
        LetWindowsIn();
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
        wire->Filing.Turn = static_cast<std::uint32_t>(WorkList.size());
        WorkList.push_back(wire);
        if (!followingChanges_)
            workIndex_.reset();
    }
}

void TPlatine::UnqueueWire(const TBauteil* object)
{
    TSegment* wire = AsWire(const_cast<TBauteil*>(object));
    if (!wire || !wire->Filing.Queued)
        return;
    wire->Filing.Queued = false;
    if (followingChanges_) {
        // Its place stays empty: the places of the others stay as they are.
        WorkList[wire->Filing.Turn] = nullptr;
        return;
    }
    WorkList.erase(WorkList.begin() + wire->Filing.Turn);
    for (std::size_t k = wire->Filing.Turn; k < WorkList.size(); ++k)
        WorkList[k]->Filing.Turn = static_cast<std::uint32_t>(k);
    workIndex_.reset();
}

void TPlatine::ClearWorkList()
{
    for (TSegment* wire : WorkList)
        if (wire)
            wire->Filing.Queued = false;
    WorkList.clear();
    workIndex_.reset();
    followingChanges_ = false;
    dotsRevised_ = false;
    changedEnds_.clear();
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
    if (followingChanges_)
        return wireIndex_->CountEndsAt(p, [](const TSegment* wire) { return wire->Filing.Queued; });
    // Nothing has changed yet: WorkList has no empty places.
    if (!workIndex_)
        workIndex_ = std::make_unique<const TWireIndex>(WorkList);
    const std::span<const std::uint32_t> at = workIndex_->EndsAt(p);
    Integer count = 0;
    for (std::size_t k = 0; k < at.size(); ++k)
        if (k == 0 || at[k] != at[k - 1])
            ++count;
    return count;
}

void TPlatine::FollowChanges()
{
    if (followingChanges_)
        return;
    BoardWires();
    followingChanges_ = true;
    workIndex_.reset();
}

void TPlatine::LaterTouching(std::size_t turn, std::vector<std::size_t>& turns)
{
    turns.clear();
    if (!followingChanges_) {
        if (!workIndex_)
            workIndex_ = std::make_unique<const TWireIndex>(WorkList);
        const std::span<const std::uint32_t> later = workIndex_->LaterTouching(turn);
        turns.assign(later.begin(), later.end());
        return;
    }
    wireIndex_->Touching(WorkList[turn], touching_);
    for (const TSegment* wire : touching_)
        if (wire->Filing.Queued && wire->Filing.Turn > turn)
            turns.push_back(wire->Filing.Turn);
    std::sort(turns.begin(), turns.end());
}

void TPlatine::AddTouching(const TSegment* wire, std::vector<std::size_t>& turns)
{
    wireIndex_->Touching(wire, touching_);
    for (const TSegment* other : touching_)
        if (other->Filing.Queued)
            turns.push_back(other->Filing.Turn);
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
    FollowChanges();
    changedEnds_.push_back(a->StartPoint);
    changedEnds_.push_back(a->EndPoint);
    if (a->IsVertical()) {
        a->StartPoint.Y = std::min(a->StartPoint.Y, b->StartPoint.Y);
        a->EndPoint.Y = std::max(a->EndPoint.Y, b->EndPoint.Y);
    } else {
        a->StartPoint.X = std::min(a->StartPoint.X, b->StartPoint.X);
        a->EndPoint.X = std::max(a->EndPoint.X, b->EndPoint.X);
    }
    changedEnds_.push_back(a->StartPoint);
    changedEnds_.push_back(a->EndPoint);
    WireMoved(a);
    InvalidateObject(a);
    InvalidateObject(b);
    // b's ends still count for the dots around it; then it leaves the
    // board's index and WorkList at once, and the list when the merging is
    // over (a piece taken out of a large list one by one would shift it
    // each time).
    ReviseDots();
    BoardWires().Remove(b);
    b->Filing.Gone = true;
    mergedAway_.push_back(b);
    if (b == lastWire_)
        lastWire_ = nullptr;
    UnqueueWire(b);
    changedEnds_.push_back(b->StartPoint);
    changedEnds_.push_back(b->EndPoint);
}

void TPlatine::DropMergedAway()
{
    if (mergedAway_.empty())
        return;
    const bool followed = WireIndexCurrent();
    std::vector<char> gone(Objects.size());
    for (std::size_t k = 0; k < Objects.size(); ++k)
        if (const TSegment* wire = AsWire(Objects[k]))
            gone[k] = wire->Filing.Gone;
    Objects.DetachFlagged(gone);
    if (followed)
        WireIndexFollowed();
    else
        ForgetWireIndex();
    for (TSegment* wire : std::exchange(mergedAway_, {}))
        delete wire;
}

void TPlatine::MergeCollinear()
{
    // Merges the first mergeable pair (i < j) of the list as it stands, as a
    // scan of all pairs would, and so on until no pair is left; only the
    // pieces touching piece i can pair with it. A merge changes only the
    // pairs of the pieces that touched either piece or touch the merged
    // one: the scan goes back to the first of them, not to the start.
    std::vector<std::size_t> later;
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < WorkList.size();) {
        LetWindowsIn();
        TSegment* a = WorkList[i];
        bool merged = false;
        if (a) {
            LaterTouching(i, later);
            for (const std::size_t j : later) {
                TSegment* b = WorkList[j];
                if (!CanMerge(a, b))
                    continue;
                FollowChanges();
                touched.assign(1, i);
                AddTouching(a, touched);
                AddTouching(b, touched);
                MergeWires(a, b);
                AddTouching(a, touched);
                i = *std::min_element(touched.begin(), touched.end());
                merged = true;
                break;
            }
        }
        if (!merged)
            ++i;
    }
    DropMergedAway();
}

void TPlatine::SplitWireAt(TSegment* wire, TPoint p)
{
    FollowChanges();
    const TPoint end = wire->EndPoint;
    InvalidateObject(wire);
    if (wire->IsVertical())
        wire->EndPoint.Y = p.Y;
    else
        wire->EndPoint.X = p.X;
    WireMoved(wire);
    QueueWire(AddWire(p, end));
}

void TPlatine::SplitAtJunctions()
{
    // Splits at the first pair (i < j) of the list as it stands where one
    // piece has an end inside the other, as a scan of all pairs would, and
    // so on until no such pair is left; only the pieces touching piece i can
    // be such a partner. A split changes only the pairs of the pieces that
    // touched the split ones or touch what the split left: the scan goes
    // back to the first of them.
    std::vector<std::size_t> later;
    std::vector<std::size_t> touched;
    const auto inside = [](const TSegment* a, const TSegment* b) {
        return a->ContainsInner(b->StartPoint) || a->ContainsInner(b->EndPoint) || b->ContainsInner(a->StartPoint) ||
               b->ContainsInner(a->EndPoint);
    };
    for (std::size_t i = 0; i + 1 < WorkList.size();) {
        LetWindowsIn();
        TSegment* a = WorkList[i];
        bool split = false;
        if (a) {
            LaterTouching(i, later);
            for (const std::size_t j : later) {
                TSegment* b = WorkList[j];
                if ((a->IsSelected() && b->IsSelected()) || !inside(a, b))
                    continue;
                FollowChanges();
                touched.assign(1, i);
                AddTouching(a, touched);
                AddTouching(b, touched);
                const std::size_t before = WorkList.size();
                // Each test sees the pieces as the earlier ones left them.
                const auto at = [&](TSegment* wire, TPoint p) {
                    if (wire->ContainsInner(p))
                        SplitWireAt(wire, p);
                };
                at(a, b->StartPoint);
                at(a, b->EndPoint);
                at(b, a->StartPoint);
                at(b, a->EndPoint);
                AddTouching(a, touched);
                AddTouching(b, touched);
                for (std::size_t k = before; k < WorkList.size(); ++k)
                    AddTouching(WorkList[k], touched);
                i = *std::min_element(touched.begin(), touched.end());
                split = true;
                break;
            }
        }
        if (!split)
            ++i;
    }
}

void TPlatine::ReviseDotsOf(TSegment* wire)
{
    const auto revise = [&](TPoint p, bool& dot) {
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

void TPlatine::UpdateDots()
{
    for (TSegment* wire : WorkList)
        if (wire)
            ReviseDotsOf(wire);
}

void TPlatine::ReviseDots()
{
    // A piece's dots follow the counts at its ends: revised once, they change
    // again only where the counts have changed since.
    if (!dotsRevised_) {
        UpdateDots();
        dotsRevised_ = true;
        changedEnds_.clear();
        return;
    }
    std::sort(changedEnds_.begin(), changedEnds_.end(),
              [](TPoint a, TPoint b) { return TWireIndex::Key(a) < TWireIndex::Key(b); });
    changedEnds_.erase(std::unique(changedEnds_.begin(), changedEnds_.end()), changedEnds_.end());
    std::vector<TSegment*> ending;
    for (const TPoint p : changedEnds_)
        wireIndex_->EachEndingAt(p, [&](TSegment* wire) {
            if (wire->Filing.Queued)
                ending.push_back(wire);
        });
    changedEnds_.clear();
    for (TSegment* wire : ending)
        ReviseDotsOf(wire);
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
}

void TPlatine::MarkConnectedPins()
{
    for (TSegment* wire : WorkList)
        if (TBauteilPin* pin = wire ? wire->StubPin() : nullptr; pin && CountEnds(wire->StubPoint()) > 1) {
            pin->Connected = true;
            InvalidateObject(wire->Owner);
        }
}

void TPlatine::UnmarkConnectedPins()
{
    for (TSegment* wire : WorkList)
        if (TBauteilPin* pin = wire ? wire->StubPin() : nullptr; pin && CountEnds(wire->StubPoint()) < 2) {
            pin->Connected = false;
            InvalidateObject(wire->Owner);
        }
}

void TPlatine::AddWireAndNormalise(TPoint p1, TPoint p2)
{
    TSegment* wire = AddWire(p1, p2);
    QueueTouching(wire);
    QueueWire(wire);
    MergeCollinear();
    SplitAtJunctions();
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
    MergeCollinear();
    SplitAtJunctions();
    UpdateDotsOverBoard(true);
    UnmarkConnectedPins();
    ClearWorkList();
}

void TPlatine::NormaliseSelectedWires()
{
    QueueTouchingSelection([&](TSegment* wire) { QueueWire(wire); });
    MergeCollinear();
    SplitAtJunctions();
    UpdateDotsOverBoard(false);
    MarkConnectedPins();
    ClearWorkList();
}

void TPlatine::NormaliseAllWires()
{
    for (TBauteil* object : Objects)
        if (TSegment* wire = AsWire(object))
            QueueWire(wire);
    // The dots change no piece: the merging's index still serves the
    // splitting when the merging changed nothing.
    MergeCollinear();
    UpdateDots();
    SplitAtJunctions();
    MarkConnectedPins();
    ClearWorkList();
}
