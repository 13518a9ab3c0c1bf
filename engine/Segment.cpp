/*
 * Wire pieces and pin stubs share one class here, told apart by Owner: a piece without an owner
 * draws itself as a line with its dots, while a stub leaves drawing to its component and answers
 * the end-point and pin-end hit tests. Normalise puts the ends in rising order, which
 * ContainsInner and GetBounds rely on. A move is reported to the board, and storage holds just the
 * base data, the two ends and the dot flags.
 */
#include "engine/Segment.h"

#include "engine/BoardStorage.h"
#include "engine/Coordinates.h"
#include "engine/Makro.h"
#include "engine/Platine.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <utility>

namespace {

// The ±10 square around a point, right and bottom edges outside.
bool NearPoint(TPoint p, TPoint centre)
{
    return TRect{centre.X - 10, centre.Y - 10, centre.X + 10, centre.Y + 10}.Contains(p);
}

} // namespace

void* TSegment::operator new(std::size_t bytes)
{
    return BoardStorage::Allocate(bytes, alignof(TSegment), BoardStorage::TUse::WirePieces);
}

void TSegment::operator delete(void* p, std::size_t bytes) noexcept
{
    // Size, alignment and use must match those given to Allocate above.
    BoardStorage::Free(p, bytes, alignof(TSegment), BoardStorage::TUse::WirePieces);
}

TBauteilPin* TSegment::StubPin() const
{
    if (!Owner)
        return nullptr;
    // Looked up by index on each call, so a pin list that has shrunk gives nullptr, not a stale
    // pointer.
    TPinList& pins = IsInputStub ? Owner->Inputs : Owner->Outputs;
    if (PinIndex < 0 || PinIndex >= static_cast<Integer>(pins.size()))
        return nullptr;
    return &pins[PinIndex];
}

void TSegment::Draw(TCanvas& canvas)
{
    if (Owner)
        return;   // the component draws its pins
    const bool red = Selected || (ShowLineStates && LastLevel);
    const TColor colour = red ? 255 : 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    canvas.Pen.Color = colour;
    canvas.MoveTo(StartPoint.X, StartPoint.Y);
    canvas.LineTo(EndPoint.X, EndPoint.Y);
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = colour;
    const Integer r = DotRadius;
    // With the radius 6 the box runs from -6 to +7 around the end, 13 units wide.
    if (DotAtStart)
        canvas.Ellipse(StartPoint.X - r, StartPoint.Y - r, StartPoint.X + r + 1, StartPoint.Y + r + 1);
    if (DotAtEnd)
        canvas.Ellipse(EndPoint.X - r, EndPoint.Y - r, EndPoint.X + r + 1, EndPoint.Y + r + 1);
}

bool TSegment::HitTest(TPoint devicePoint, const TCanvas& canvas) const
{
    return canvas.Mapping().LPtoDP(GetBounds()).Contains(devicePoint);
}

bool TSegment::HitEndPoint(TPoint boardPoint, TPoint& endPoint) const
{
    if (!Owner || !NearPoint(boardPoint, StubPoint()))
        return false;
    endPoint = StubPoint();
    return true;
}

bool TSegment::HitPinEnd(TPoint boardPoint) const
{
    // Macro pins cannot be inverted.
    if (!Owner || dynamic_cast<const TMakro*>(Owner))
        return false;
    const TRect& body = Owner->BodyRect;
    // Inputs lie on the left edge of the body and outputs on the right; mirroring swaps them, so a
    // mirrored input is tested at body.Right.
    const Integer x = IsInputStub != Owner->Mirrored ? body.Left : body.Right;
    return NearPoint(boardPoint, TPoint{x, StartPoint.Y});
}

void TSegment::MoveBy(TPoint offset)
{
    StartPoint.X += offset.X;
    StartPoint.Y += offset.Y;
    EndPoint.X += offset.X;
    EndPoint.Y += offset.Y;
    // Told once both ends have moved, so the board never sees a half-moved piece.
    if (Board)
        Board->WireMoved(this);
}

TRect TSegment::GetBounds() const
{
    // A margin of 8 for the radius 6: a piece from (0,0) to (100,0) gives (-8,-8) to (108,8).
    const Integer d = DotRadius + 2;
    return {StartPoint.X - d, StartPoint.Y - d, EndPoint.X + d, EndPoint.Y + d};
}

void TSegment::WriteData(TStream& stream, TWriter& writer)
{
    TBauteil::WriteData(stream, writer);
    writer.WriteInteger(StartPoint.X);
    writer.WriteInteger(StartPoint.Y);
    writer.WriteInteger(EndPoint.X);
    writer.WriteInteger(EndPoint.Y);
    writer.WriteBoolean(DotAtStart);
    writer.WriteBoolean(DotAtEnd);
}

void TSegment::ReadData(TStream& stream, TReader& reader, Byte version)
{
    // The reads must keep the order of WriteData, base data first.
    TBauteil::ReadData(stream, reader, version);
    StartPoint.X = ReadBoardCoordinate(reader);
    StartPoint.Y = ReadBoardCoordinate(reader);
    EndPoint.X = ReadBoardCoordinate(reader);
    EndPoint.Y = ReadBoardCoordinate(reader);
    DotAtStart = reader.ReadBoolean();
    DotAtEnd = reader.ReadBoolean();
}

void TSegment::Normalise()
{
    // A piece from X 100 to X 40 on one row becomes 40 to 100; slanted pieces stay as they are.
    if ((StartPoint.Y == EndPoint.Y && EndPoint.X < StartPoint.X) ||
        (StartPoint.X == EndPoint.X && EndPoint.Y < StartPoint.Y))
        std::swap(StartPoint, EndPoint);
}

bool TSegment::ContainsInner(TPoint p) const
{
    // A piece of zero length counts as vertical and contains no point, as no Y lies strictly
    // between equal ends.
    if (IsVertical())
        return p.X == StartPoint.X && p.Y > StartPoint.Y && p.Y < EndPoint.Y;
    return p.Y == StartPoint.Y && p.X > StartPoint.X && p.X < EndPoint.X;
}
