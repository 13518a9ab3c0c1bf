// Moving the selection on the grid with rubber bands that keep unmoved wires
// attached, ending a drag or a placement, deleting and removing objects,
// bringing the selection to the front, and the tidy-up that selects wires
// with a free end.
#include "engine/Platine.h"

#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/RadixSort.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "engine/WireIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Restarts the web link on every way out of a deletion.
struct TWebLinkPause {
    TWebLinkPause()
    {
        if (ShellHooks.PanelWebLink.Stop)
            ShellHooks.PanelWebLink.Stop();
    }
    ~TWebLinkPause()
    {
        if (ShellHooks.PanelWebLink.Start)
            ShellHooks.PanelWebLink.Start();
    }
    TWebLinkPause(const TWebLinkPause&) = delete;
    TWebLinkPause& operator=(const TWebLinkPause&) = delete;
};

} // namespace

// ---- Dragging

void TPlatine::DragMove(Integer x, Integer y, Byte)
{
    const TPoint cur = DeviceToBoard(TPoint{x, y});
    const TPoint start = DeviceToBoard(trackPoint_);
    const Integer grid = std::max(Grid, 1);
    auto onGrid = [&](Integer v) { return static_cast<Integer>(std::nearbyint(static_cast<double>(v) / grid)) * grid; };
    const TPoint wanted{onGrid(cur.X - start.X), onGrid(cur.Y - start.Y)};

    // The selection never leaves the board: it goes on grid steps up to the
    // board's edge and the pointer goes on alone; the next move carries it
    // on from where the pointer is then. So a copy too large for its centre
    // to reach the pointer still follows the pointer's moves instead of
    // staying on its original. One that lies beyond an edge already is not
    // pushed, only kept from going further out.
    const TRect r = Objects.GetObjectsRect(true);
    const auto down = [grid](Integer v) { return v >= 0 ? v / grid * grid : -((grid - 1 - v) / grid * grid); };
    const auto within = [&](Integer step, Integer low, Integer high) {
        return std::clamp(step, std::min(0, -down(-low)), std::max(0, down(high)));
    };
    const TPoint d{within(wanted.X, -r.Left, BoardWidth - r.Right), within(wanted.Y, -r.Top, BoardHeight - r.Bottom)};

    if (d != TPoint{}) {
        moved_ = true;
        if (FirstMove) {
            TakeSnapshot();
            FirstMove = false;
            DetachWires();
        }
        const TRect oldArea{r.Left - 50, r.Top - 50, r.Right + 50, r.Bottom + 50};
        const TRect newArea{oldArea.Left + d.X, oldArea.Top + d.Y, oldArea.Right + d.X, oldArea.Bottom + d.Y};
        for (std::size_t i = 0; i < Objects.size(); ++i)
            if (Objects[i]->IsSelected())
                Objects[i]->MoveBy(d);
        InvalidateBoardRect(oldArea);
        InvalidateBoardRect(newArea);
        if (RubberBandsActive) {
            DrawRubberBands(false);
            for (TGummibandPoint& band : rubberBands_)
                band.MoveBy(d);
            // The bands all moved alike: once one is not straight, none is,
            // and the preview ends for the rest of the drag.
            if (!rubberBands_.front().IsAxisParallel())
                RubberBandsActive = false;
            DrawRubberBands(RubberBandsActive);
        }
    }
    trackPoint_ = BoardToDeviceDelta(TPoint{start.X + wanted.X, start.Y + wanted.Y});
}

void TPlatine::EndDrag(Integer, Integer, Byte, TMouseButton button)
{
    // A large copy takes its time to put down. A library pick is no
    // command's, and its drop may open the settings dialog.
    if (Mode == TBoardMode::Placing && !PlacedFromLibrary && ShellHooks.Progress.PutDown)
        ShellHooks.Progress.PutDown([&] { FinishDrag(button); });
    else
        FinishDrag(button);
}

void TPlatine::FinishDrag(TMouseButton button)
{
    const bool left = button == TMouseButton::mbLeft;
    if (RubberBandsActive && moved_) {
        for (const TGummibandPoint& band : rubberBands_)
            if (band.IsAxisParallel()) {
                Objects.Select(AddWire(band.FixedEnd, band.MovingEnd), true);
                NormaliseSelectedWires();
            }
    }
    if (RubberBandsActive)
        DrawRubberBands(false);
    RubberBandsActive = false;
    if (left)
        NormaliseSelectedWires();
    else if (button == TMouseButton::mbRight)
        DeleteSelected();
    if (moved_) {
        ProjectModified = true;
        moved_ = false;
    }
    if (Mode == TBoardMode::Placing) {
        Mode = PreviousMode;
        if (View)
            View->SetBoardCursor(SavedCursor);
        if (PlacedFromLibrary && left) {
            // The pointer is free for the settings dialog.
            ReleaseCursor();
            // The placed component, not the pin stubs that follow it in the list.
            const auto placed = std::find_if(Objects.rbegin(), Objects.rend(),
                                             [](const TBauteil* o) { return !IsStub(o); });
            if (placed != Objects.rend() && dynamic_cast<IHardwareComponent*>(*placed))
                EditSelection();
        }
    }
    Tracking = false;
    FirstMove = true;
    PlacedFromLibrary = false;
    ReleaseCursor();
}

// ---- Rubber bands

void TPlatine::CollectRubberBands()
{
    FreeRubberBands();
    // Per selected piece, its ends that an unselected piece shares, in the
    // order of the first such piece in the list (the start first when one
    // piece shares both); each point once.
    const std::vector<TSegment*> unselected = UnselectedWires();
    const TWireIndex index(unselected);
    std::unordered_set<std::uint64_t> taken;
    for (const TBauteil* object : Objects) {
        const auto* p = AsWire(object);
        if (!p || !p->IsSelected())
            continue;
        const std::span<const std::uint32_t> atStart = index.EndsAt(p->StartPoint);
        const std::span<const std::uint32_t> atEnd = index.EndsAt(p->EndPoint);
        std::vector<std::pair<std::size_t, TPoint>> ends;
        if (!atStart.empty())
            ends.emplace_back(atStart.front(), p->StartPoint);
        if (!atEnd.empty()) {
            if (ends.empty() || atEnd.front() < ends.front().first)
                ends.emplace(ends.begin(), atEnd.front(), p->EndPoint);
            else
                ends.emplace_back(atEnd.front(), p->EndPoint);
        }
        for (const auto& [first, point] : ends)
            if (taken.insert(TWireIndex::Key(point)).second)
                rubberBands_.emplace_back(point);
    }
}

void TPlatine::DrawRubberBands(bool)
{
    for (const TGummibandPoint& band : rubberBands_)
        InvalidateBoardRect(band.Area());
}

// ---- Deleting and the list order

void TPlatine::DeleteSelected()
{
    TWebLinkPause pause;
    HideHint();
    if (!UpdateLocked)
        DetachWires();
    const bool wasLocked = UpdateLocked;
    UpdateLocked = true;
    // In selection order, each removal as RemoveObject makes it, except that
    // the list, the numbers and the names catch up once at the end (and
    // before each macro pin, whose removal event counts the pins left).
    const TForgetBatch batch(*RootBoard());
    TRemovals removals;
    // The selection is taken first: removing a component also removes its
    // pin stubs. The objects are known by their places in the list, which
    // stays as it is until the removals are flushed: a flag per place, not
    // a set of pointers looked up at random across a large board.
    std::vector<TBauteil*> selected;
    std::vector<std::size_t> places;
    constexpr std::size_t Absent = std::numeric_limits<std::size_t>::max();
    // Every stub by its component, in list order.
    std::vector<std::pair<const TIOBauteil*, std::size_t>> stubs;
    TSortScratch<std::pair<const TIOBauteil*, std::size_t>> stubScratch;
    const std::less<const TIOBauteil*> before;
    // One pass over the list, which takes the selection the first time (a
    // large board's objects lie far apart in memory).
    auto indexList = [&](bool takeSelection) {
        removals.Gone.assign(Objects.size(), 0);
        stubs.clear();
        for (std::size_t k = 0; k < Objects.size(); ++k) {
            TBauteil* object = Objects[k];
            if (takeSelection && object->IsSelected()) {
                selected.push_back(object);
                places.push_back(k);
            }
            if (auto* wire = AsWire(object); wire && wire->Owner)
                stubs.emplace_back(wire->Owner, k);
        }
        // Listed in list order: a stable sort by component keeps each one's
        // stubs so.
        SortByKey(stubs, stubScratch, [](const auto& stub) { return reinterpret_cast<std::uintptr_t>(stub.first); });
    };
    indexList(true);
    auto discard = [&](std::size_t place) {
        TBauteil* object = Objects[place];
        removals.Gone[place] = 1;
        removals.Doomed.push_back(object);
        if (object == lastWire_)
            lastWire_ = nullptr;
        if (auto* wire = AsWire(object))
            if (TBauteilPin* pin = wire->StubPin(); pin && pin->Stub == wire)
                pin->Stub = nullptr;
    };
    try {
        for (std::size_t i = 0; i < selected.size(); ++i) {
            const std::size_t place = places[i];
            if (place == Absent || removals.Gone[place])
                continue;
            TBauteil* object = selected[i];
            // The windows paint meanwhile; a request to end waits for the
            // end, as a board half deleted is no board to rescue.
            if (ShellHooks.Progress.Yield)
                ShellHooks.Progress.Yield();
            const bool wire = AsWire(object) != nullptr;
            if (!wire && dynamic_cast<TBTPin*>(object)) {
                FlushRemovals(removals);
                deletingMacroPin_ = true;
                RemoveObject(object);
                deletingMacroPin_ = false;
                // Its removal may take more with it: the places of what is
                // left are taken again.
                std::unordered_map<const TBauteil*, std::size_t> placeOf;
                for (std::size_t k = 0; k < Objects.size(); ++k)
                    placeOf.emplace(Objects[k], k);
                for (std::size_t j = i + 1; j < selected.size(); ++j) {
                    const auto it = placeOf.find(selected[j]);
                    places[j] = it == placeOf.end() ? Absent : it->second;
                }
                indexList(false);
                continue;
            }
            if (auto* component = wire ? nullptr : dynamic_cast<TIOBauteil*>(object)) {
                if (auto* macro = dynamic_cast<TMakro*>(component)) {
                    // Its panel goes with it, and an element taken so far
                    // may lie in it: those are freed first.
                    RemovePanelElements(removals.Elements);
                    removals.Elements.clear();
                    macro->FreeInnerBoard();
                } else if (component->PanelElement) {
                    // Freed with the rest at the flush, before the objects.
                    removals.Elements.push_back(component->PanelElement);
                    component->SetPanelElement(nullptr);
                }
                if (OnEntferneBauteil)
                    OnEntferneBauteil(this, component);
                removals.Renumber.insert(&component->ClassType());
                auto own = std::lower_bound(stubs.begin(), stubs.end(), component,
                                            [&](const auto& s, const TIOBauteil* c) { return before(s.first, c); });
                for (; own != stubs.end() && own->first == component; ++own)
                    if (!removals.Gone[own->second])
                        discard(own->second);
            }
            discard(place);
        }
    } catch (...) {
        deletingMacroPin_ = false;
        UpdateLocked = wasLocked;
        FlushRemovals(removals);
        throw;
    }
    FlushRemovals(removals);
    UpdateLocked = wasLocked;
    if (!wasLocked)
        Repaint();
    if (OnAktTools)
        OnAktTools();
}

void TPlatine::FlushRemovals(TRemovals& removals)
{
    RemovePanelElements(removals.Elements);
    removals.Elements.clear();
    if (!removals.Doomed.empty()) {
        ForgetWireIndex();
        Objects.DetachFlagged(removals.Gone);
        if (!WorkList.empty())
            for (TBauteil* object : removals.Doomed)
                UnqueueWire(object);
        // Stubs before their components, as RemoveObject deletes them.
        for (TBauteil* object : removals.Doomed)
            delete object;
        removals.Doomed.clear();
    }
    // The places no longer match the list.
    removals.Gone.clear();
    if (!destroying_)
        Objects.NumberAndName(removals.Renumber);
    removals.Renumber.clear();
}

void TPlatine::BringToFront()
{
    // The order changes: the index's stamps no longer follow it.
    ForgetWireIndex();
    TakeSnapshot();
    Objects.BringSelectedToFront();
}

// ---- Tidy-up

void TPlatine::DeleteZeroLengthWires()
{
    for (std::size_t i = Objects.size(); i-- > 0;) {
        TSegment* wire = AsWire(Objects[i]);
        if (!wire || wire->IsStub() || wire->StartPoint != wire->EndPoint)
            continue;
        DetachObject(wire);
        UnqueueWire(wire);
        delete wire;
    }
}

bool TPlatine::SelectLooseWire()
{
    return SelectLooseWires(1) == 1;
}

Integer TPlatine::SelectAllLooseWires()
{
    return SelectLooseWires(std::numeric_limits<Integer>::max());
}

Integer TPlatine::SelectLooseWires(Integer most)
{
    // One at a time, each the last in the list with an end that no other
    // unselected piece shares: selected pieces are no partners, so a
    // dangling chain is taken piece by piece. The ends are sorted by their
    // point once; each point keeps the count of unselected pieces' ends
    // there, which only falls as pieces are taken. The board is walked once
    // (its objects lie far apart in memory), again only after pieces of no
    // length were deleted.
    std::vector<TSegment*> wires;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ends;
    std::vector<char> taken;
    std::vector<char> stub;
    wires.reserve(Objects.size());
    ends.reserve(2 * Objects.size());
    taken.reserve(Objects.size());
    stub.reserve(Objects.size());
    auto collect = [&] {
        wires.clear();
        ends.clear();
        taken.clear();
        stub.clear();
        bool noLength = false;
        for (TBauteil* object : Objects) {
            TSegment* wire = AsWire(object);
            if (!wire)
                continue;
            const auto end = static_cast<std::uint32_t>(2 * wires.size());
            wires.push_back(wire);
            ends.emplace_back(TWireIndex::Key(wire->StartPoint), end);
            ends.emplace_back(TWireIndex::Key(wire->EndPoint), end + 1);
            taken.push_back(wire->IsSelected());
            stub.push_back(wire->IsStub());
            noLength = noLength || (!wire->IsStub() && wire->StartPoint == wire->EndPoint);
        }
        return noLength;
    };
    if (collect()) {
        DeleteZeroLengthWires();
        collect();
    }
    const std::size_t count = wires.size();
    // The ends were listed in ascending order: a stable sort by point keeps
    // each point's ends so.
    TSortScratch<std::pair<std::uint64_t, std::uint32_t>> scratch;
    SortByKey(ends, scratch, [](const auto& end) { return end.first; });
    // Per end its point; per point where its ends start in the sorted list
    // and how many of them belong to unselected pieces.
    std::vector<std::uint32_t> pointOf(2 * count);
    std::vector<std::uint32_t> firstEnd;
    std::vector<Integer> freeEnds;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        if (k == 0 || ends[k].first != ends[k - 1].first) {
            firstEnd.push_back(static_cast<std::uint32_t>(k));
            freeEnds.push_back(0);
        }
        pointOf[ends[k].second] = static_cast<std::uint32_t>(firstEnd.size() - 1);
        freeEnds.back() += taken[ends[k].second / 2] ? 0 : 1;
    }
    firstEnd.push_back(static_cast<std::uint32_t>(ends.size()));
    // Loose candidates; no zero-length piece is left but stubs, which never are.
    auto loose = [&](std::size_t i) {
        return !taken[i] && !stub[i] && (freeEnds[pointOf[2 * i]] < 2 || freeEnds[pointOf[2 * i + 1]] < 2);
    };
    // The loose pieces not yet taken, the last in the list on top; a piece
    // stays loose until it is taken (taking others only frees ends), so each
    // is pushed once. A heap in one array, not a tree of a node per piece.
    std::vector<std::size_t> pending;
    std::vector<char> queued(count, 0);
    auto push = [&](std::size_t i) {
        if (!queued[i]) {
            queued[i] = 1;
            pending.push_back(i);
            std::push_heap(pending.begin(), pending.end());
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        if (loose(i)) {
            queued[i] = 1;
            pending.push_back(i);
        }
    std::make_heap(pending.begin(), pending.end());
    Integer selected = 0;
    while (selected < most && !pending.empty()) {
        std::pop_heap(pending.begin(), pending.end());
        const std::size_t last = pending.back();
        pending.pop_back();
        wires[last]->SetSelected(true);
        taken[last] = 1;
        ++selected;
        for (const std::uint32_t point : {pointOf[2 * last], pointOf[2 * last + 1]})
            --freeEnds[point];
        for (const std::uint32_t point : {pointOf[2 * last], pointOf[2 * last + 1]})
            for (std::uint32_t k = firstEnd[point]; k < firstEnd[point + 1]; ++k)
                if (loose(ends[k].second / 2))
                    push(ends[k].second / 2);
    }
    return selected;
}
