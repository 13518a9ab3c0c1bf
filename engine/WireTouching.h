// What "touching" means for wire pieces, for every index of them: two pieces
// touch when they have an end point in common, or an end point of one lies
// strictly inside the other. An index answers three questions and this
// asks them for one piece, so the fixed and the live index find the same
// pieces by one rule.
#pragma once

#include "engine/Segment.h"

// Asks, for the piece wire:
//   endsAt(p): the pieces with an end at p (p is each end of wire);
//   spansAround(vertical, line, at): the pieces along that column (vertical)
//     or row whose open interval holds `at`;
//   marksIn(vertical, line, low, high): the end points on that column or
//     row strictly between low and high (the inside of wire).
// Each adds what it finds to the caller's list; a piece may be found twice,
// wire itself among them.
template <class EndsAt, class SpansAround, class MarksIn>
void FindTouching(const TSegment* wire, EndsAt&& endsAt, SpansAround&& spansAround, MarksIn&& marksIn)
{
    for (const TPoint p : {wire->StartPoint, wire->EndPoint}) {
        endsAt(p);
        spansAround(true, p.X, p.Y);
        spansAround(false, p.Y, p.X);
    }
    if (wire->IsVertical())
        marksIn(true, wire->StartPoint.X, wire->StartPoint.Y, wire->EndPoint.Y);
    else
        marksIn(false, wire->StartPoint.Y, wire->StartPoint.X, wire->EndPoint.X);
}
