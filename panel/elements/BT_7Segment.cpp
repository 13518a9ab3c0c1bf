/*
 * Packs seven logic inputs into one bit pattern, passes it to the digit on the panel and paints it
 * on the component's own symbol. Calculate compares with LastPattern, so a steady input costs no
 * call to the element. DrawLiveState compares the element's pattern with ShownPattern, so the
 * symbol is repainted only after a change.
 */
#include "panel/elements/BT_7Segment.h"

#include "engine/SelectionColor.h"
#include "panel/elements/FP_7Segment.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const TComponentRow Digits[] = {
    {.Class = RowClass<T7SegmentBT>("TBT7Segment"),
     .TypeName = {"7-Segment-\rAnzeige", "7-Segment \rDisplay", "Afficheur \r7 segments"},
     .Designator = "7Seg",
     .HelpContext = 18045,
     .Inputs = {.Count = 7, .Names = "a,b,c,d,e,f,g"},
     .ElementClass = "T7Segment"},
};


// A segment of the symbol around the body's centre: its line and the place
// of its letter.
struct TSymbolSegment {
    // Offsets from the centre, Y growing downwards: segment a at -78 is the top bar.
    Integer X0, Y0, X1, Y1, LetterX, LetterY;
};
constexpr TSymbolSegment SymbolSegments[7] = {
    {-25, -78, 25, -78, -6, -110},   // a
    {31, -72, 31, -12, 39, -48},     // b
    {31, 0, 31, 60, 39, 12},         // c
    {-25, 66, 25, 66, -6, 68},       // d
    {-31, 0, -31, 60, -51, 12},      // e
    {-31, -72, -31, -12, -51, -48},  // f
    {-25, -6, 25, -6, -6, -44},      // g
};

} // namespace

TRowList SevenSegmentRows()
{
    return RowList(Digits);
}

void T7SegmentBT::ResetForStart()
{
    // Cleared together with the digit, or the comparison in Calculate would start from a pattern
    // the digit no longer shows.
    LastPattern = 0;
    if (T7Segment* digit = Element())
        digit->SetPattern(0);
}

void T7SegmentBT::Calculate()
{
    T7Segment* digit = Element();
    if (!digit) [[unlikely]]
        return;
    Byte pattern = 0;
    // Input i sets bit i: a, b and c high give 1 + 2 + 4 = 7, which lights the figure 7.
    for (Integer i = 0; i < 7; ++i)
        if (InputLogic(i))
            pattern |= static_cast<Byte>(1 << i);
    PushOnChange(LastPattern, pattern, [digit](Byte p) { digit->SetPattern(p); });
}

void T7SegmentBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 30;
    canvas.Font.Style = 0;
    canvas.Font.Color = Selected ? SelectionColor : clGray;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 6;
    for (Integer i = 0; i < 7; ++i) {
        const TSymbolSegment& s = SymbolSegments[i];
        // The shift binds before the mask: for pattern 7, i = 2 gives 1 and i = 3 gives 0.
        canvas.Pen.Color = ShowComponentStates && (LastPattern >> i & 1) ? clLime : clGray;
        canvas.MoveTo(cx + s.X0, cy + s.Y0);
        canvas.LineTo(cx + s.X1, cy + s.Y1);
        canvas.TextOut(cx + s.LetterX, cy + s.LetterY, AnsiString(1, static_cast<char>('a' + i)));
    }
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void T7SegmentBT::DrawLiveState(TCanvas& canvas)
{
    if (Element() && Element()->Display->Pattern() != ShownPattern) {
        ShownPattern = Element()->Display->Pattern();
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}
