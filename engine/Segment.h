// A wire piece: a straight horizontal or vertical segment between two points.
// Pieces whose end points coincide are joined. A pin stub is a piece of zero
// length on a pin's outer end, owned by the component and never stored.
#pragma once

#include "engine/Bauteil.h"

// How the board's live wire index filed a piece and whether its normalisation
// has it in hand: kept on the piece, so that a board of many pieces looks
// neither up in a table of its own. A copy of a piece is filed nowhere.
struct TWireFiling {
    std::uint64_t Index = 0;    // the filing index's serial; 0 = none
    std::uint32_t Stamp = 0;
    TPoint Start, End;          // the ends it had when filed
    bool Queued = false;        // in its board's WorkList
    std::uint32_t Turn = 0;     // its place in WorkList while Queued
    // Merged into another piece: out of the index and WorkList, taken off
    // the list and deleted once the merging is over.
    bool Gone = false;

    TWireFiling() = default;
    TWireFiling(const TWireFiling&) {}
    TWireFiling& operator=(const TWireFiling&) { return *this; }
};

class TSegment : public TBauteil {
    ZK_CLASS(TSegment, TBauteil)

public:
    TSegment() = default;
    // From the board storage: a board's pieces lie side by side in the order
    // they were made.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;

    TPoint StartPoint{0, 0};
    TPoint EndPoint{10, 10};
    Integer Net = 0;                // 0 = not numbered
    bool DotAtEnd = false;
    bool DotAtStart = false;
    Integer DotRadius = 6;
    TIOBauteil* Owner = nullptr;    // pin stubs: the component whose pin it is
    bool IsInputStub = false;
    Integer PinIndex = 0;
    TBauteilPin* Driver = nullptr;  // the output driving the net (set through MarkReferenced)
    bool LastLevel = false;
    TWireFiling Filing;

    bool IsStub() const { return Owner != nullptr; }
    // The stub's pin, or nullptr when the owner has no such pin any more.
    TBauteilPin* StubPin() const;
    // Where wires attach to a stub.
    TPoint StubPoint() const { return IsInputStub ? StartPoint : EndPoint; }

    void Draw(TCanvas& canvas) override;
    bool HitTest(TPoint devicePoint, const TCanvas& canvas) const override;
    bool HitEndPoint(TPoint boardPoint, TPoint& endPoint) const override;
    bool HitPinEnd(TPoint boardPoint) const override;
    void MoveBy(TPoint offset) override;
    TRect GetBounds() const override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

    // Horizontal pieces run left to right, vertical ones top down.
    void Normalise();
    bool IsVertical() const { return StartPoint.X == EndPoint.X; }
    // A point strictly inside a normalised piece (end points excluded).
    bool ContainsInner(TPoint p) const;
};

// Wires and stubs are most of a large board's objects. A dynamic_cast that
// fails compares type names along the whole hierarchy, so loops over all
// objects tell wires apart by their class record first (nothing derives
// from TSegment).
inline TSegment* AsWire(TBauteil* object)
{
    return &object->ClassType() == &TSegment::StaticClass() ? static_cast<TSegment*>(object) : nullptr;
}

inline const TSegment* AsWire(const TBauteil* object)
{
    return AsWire(const_cast<TBauteil*>(object));
}

inline bool IsWire(const TBauteil* object)
{
    return AsWire(object) != nullptr;
}

// A pin's stub: a wire piece its component owns.
inline bool IsStub(const TBauteil* object)
{
    const TSegment* wire = AsWire(object);
    return wire && wire->IsStub();
}

inline bool PointsEqual(TPoint a, TPoint b)
{
    return a == b;
}
