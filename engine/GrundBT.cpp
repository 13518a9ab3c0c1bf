/*
 * Draws the symbol that components share, working from back to front: pin stubs and labels, level
 * lines, body fill and frame, designator, inversion circles and, last, the live-state marks. Pen,
 * brush and font of the canvas are shared by all steps, so each helper sets what it needs and must
 * not count on what an earlier one left, except for the font that Draw chooses before the pins.
 * Selection and black-and-white printing change colours along the way, and mirroring swaps the
 * sides of inputs and outputs.
 */
#include "engine/GrundBT.h"

#include "engine/Globals.h"
#include "engine/Gradient.h"
#include "engine/Makro.h"
#include "engine/SelectionColor.h"
#include "platform/AnsiChars.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <string>

bool GradientBodies = true;

TBrush TGrundBT::CreateBodyBrush() const
{
    TBrush brush;
    brush.SetColor(PaletteIndex(PanelElement ? 3 : 2));
    return brush;
}

void TGrundBT::Draw(TCanvas& canvas)
{
    const TColor selectable = Selected ? SelectionColor : clBlack;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = selectable;
    // Set before the pins are drawn, because DrawPin places labels by their measured width and
    // itself changes only the font's colour.
    canvas.Font.Name = ArialFamily;
    canvas.Font.Height = 26;
    canvas.Font.Style = fsItalic;
    canvas.Pen.Width = 3;
    for (const TBauteilPin& pin : Inputs)
        DrawPin(canvas, pin, true);
    for (const TBauteilPin& pin : Outputs)
        DrawPin(canvas, pin, false);
    canvas.Font.Style = 0;
    if (ShowLineStates)
        DrawPinLevels(canvas);

    canvas.Pen.Width = 3;
    canvas.Pen.Color = Selected ? SelectionColor : clGray;
    // Comes after stubs and level lines so that the body covers whatever of them reaches into it.
    DrawGradientRect(canvas, BodyRect, BodyColor1, BodyColor2, true, GradientBodies);
    if (PrintBlackWhite)
        canvas.Pen.Color = clBlack;
    // A clear brush makes the rectangle a mere frame; a filled one would paint over the gradient.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(BodyRect);

    if (!Designator.empty()) {
        // The limit of 20 characters applies to designator and number together, so with a long
        // designator the number is what gets cut.
        const AnsiString text = AnsiLeftStr(Designator + std::to_string(Number), 20);
        canvas.Font.Height = 26;
        canvas.Font.Style = fsItalic;
        canvas.Font.Color = PrintBlackWhite ? clBlack : clGray;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(BodyRect.Left + (BodyRect.Width() - canvas.TextWidth(text)) / 2, BodyRect.Bottom - 30, text);
        canvas.Font.Style = 0;
    }

    // DrawInversionBubble checks the index against the pin list itself, so a count larger than the
    // list does no harm here.
    for (Integer i = 0; i < InputCount; ++i)
        DrawInversionBubble(canvas, i, true);
    for (Integer i = 0; i < OutputCount; ++i)
        DrawInversionBubble(canvas, i, false);
    if (ShowComponentStates)
        DrawLiveState(canvas);
}

void TGrundBT::DrawPin(TCanvas& canvas, const TBauteilPin& pin, bool isInput)
{
    const TColor c = Selected ? SelectionColor : clBlack;
    canvas.Pen.Color = c;
    canvas.Pen.Width = 3;
    canvas.Font.Color = Selected ? SelectionColor : pin.Connected ? clMaroon : clSilver;
    canvas.Brush.SetColor(pin.Connected ? c : clGray);
    if (!pin.Connected)
        canvas.Pen.Color = clSilver;
    // Stands after the colour choices above because it overrides them all, selection included.
    if (PrintBlackWhite) {
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clBlack;
        canvas.Font.Color = clBlack;
    }
    const AnsiString name = pin.Name;
    canvas.MoveTo(pin.X, pin.Y);
    if (OnLeftSide(isInput)) {
        canvas.LineTo(pin.X + pin.StubLength, pin.Y);
        canvas.Brush.Style = TBrushStyle::bsClear;
        // The label ends 6 units before the body: with the body's left edge at 100 and a text 40
        // wide it starts at 54. The width is that of the full name with its leading mark, which
        // DrawPinLabel makes up for.
        DrawPinLabel(canvas, BodyRect.Left - canvas.TextWidth(name) - 6, pin.Y - 26, name);
    } else {
        canvas.LineTo(pin.X - pin.StubLength, pin.Y);
        canvas.Brush.Style = TBrushStyle::bsClear;
        DrawPinLabel(canvas, BodyRect.Right + 6, pin.Y - 26, name);
    }
}

void TGrundBT::DrawPinLabel(TCanvas& canvas, Integer x, Integer y, const AnsiString& name)
{
    AnsiString label = name;
    // Decided before x is moved below. The "/" is handled before the "|", so a name that begins
    // with both gets the overline and the arrow.
    const bool leftOfBody = x < BodyRect.Left;
    if (!label.empty() && label[0] == '/') {
        label = label.substr(1, 10);
        // The caller measured the name with its "/"; moving right by that width keeps the end of
        // the shortened text at the same distance from the body.
        if (leftOfBody)
            x += canvas.TextWidth("/");
        const TPen saved = canvas.Pen;
        canvas.Pen.Color = canvas.Font.Color;
        canvas.Pen.Width = 2;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.MoveTo(x + 3, y - 1);
        canvas.LineTo(x + canvas.TextWidth(label) - 1, y - 1);
        canvas.Pen = saved;
    }
    if (!label.empty() && label[0] == '|') {
        label.erase(0, 1);
        Integer a;
        if (leftOfBody) {
            // On the left the arrow stands behind the text, so the text gives up 12 units; on the
            // right the arrow comes first and the text moves 12 units out. With x = 206 there, the
            // shaft is at 213, the head spans 209 to 217, and the text starts at 218.
            x += canvas.TextWidth("/") - 12;
            a = x + canvas.TextWidth(label) + 5;
        } else {
            a = x + 4;
            x += 12;
        }
        const TPen savedPen = canvas.Pen;
        const TBrush savedBrush = canvas.Brush;
        const Integer h = canvas.TextHeight(label) - 16;
        canvas.Pen.Color = canvas.Font.Color;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Width = 2;
        canvas.MoveTo(a + 3, y + 7);
        canvas.LineTo(a + 3, y + 7 + h);
        canvas.Pen.Width = 1;
        canvas.Brush.SetColor(canvas.Font.Color);
        canvas.Polygon({TPoint{a - 1, y + 5 + h}, TPoint{a + 3, y + 9 + h}, TPoint{a + 7, y + 5 + h}});
        canvas.Pen = savedPen;
        canvas.Brush = savedBrush;
    }
    canvas.TextOut(x, y, label);
}

void TGrundBT::DrawInversionBubble(TCanvas& canvas, Integer index, bool isInput)
{
    const TPinList& pins = isInput ? Inputs : Outputs;
    // The range test must come first, as it guards the access to the pin. Pins that are not
    // inverted draw nothing.
    if (index < 0 || index >= static_cast<Integer>(pins.size()) || !pins[index].Inverted)
        return;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = clRed;
    canvas.Brush.SetColor(clWhite);
    const Integer x = OnLeftSide(isInput) ? BodyRect.Left : BodyRect.Right;
    const Integer y = pins[index].Y;
    // A circle 20 units across, centred on the body's edge; its white fill hides the frame
    // beneath, so it has to be drawn after the body.
    canvas.Ellipse(x - 10, y - 10, x + 10, y + 10);
}

void TGrundBT::DrawLevelLine(const TIOBauteil& owner, TCanvas& canvas, const TBauteilPin& pin, bool high,
                             bool isInput)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    canvas.Pen.Color = high ? clRed : clBlack;
    canvas.MoveTo(pin.X, pin.Y);
    // The same side rule as OnLeftSide, written out because the owner need not be a TGrundBT. The
    // line runs 40 units towards the body, whatever the pin's StubLength.
    canvas.LineTo(isInput != owner.Mirrored ? pin.X + 40 : pin.X - 40, pin.Y);
}

void TGrundBT::DrawPinLevel(TCanvas& canvas, const TBauteilPin& pin, bool high, bool isInput)
{
    DrawLevelLine(*this, canvas, pin, high, isInput);
}

bool TGrundBT::InputShowsHigh(const TBauteilPin& pin) const
{
    if (!SimulationRunning)
        return false;
    // A level equal to the threshold counts as high. Source may be null, which is the unconnected
    // case.
    return pin.Source ? pin.Source->Value >= LogicThreshold : true;
}

void TGrundBT::DrawPinLevels(TCanvas& canvas)
{
    // A macro pin component shows its input low: its net is the outer one.
    const bool macroPin = dynamic_cast<const TBTPin*>(this) != nullptr;
    for (const TBauteilPin& pin : Inputs)
        DrawPinLevel(canvas, pin, !macroPin && InputShowsHigh(pin), true);
    // An output shows its stored value even while the simulation is stopped, unlike the marks of
    // DrawLiveState, which are then all low.
    for (const TBauteilPin& pin : Outputs)
        DrawPinLevel(canvas, pin, pin.Value >= LogicThreshold, false);
}

void TGrundBT::DrawLiveState(TCanvas& canvas)
{
    for (const TBauteilPin& pin : Inputs)
        DrawPinStateMark(canvas, pin, InputShowsHigh(pin), true);
    for (const TBauteilPin& pin : Outputs)
        DrawPinStateMark(canvas, pin, SimulationRunning && pin.Value >= LogicThreshold, false);
}

void TGrundBT::DrawPinStateMark(TCanvas& canvas, const TBauteilPin& pin, bool high, bool isInput)
{
    DrawStateMark(*this, canvas, pin, high, isInput);
}

void TGrundBT::DrawStateMark(const TIOBauteil& owner, TCanvas& canvas, const TBauteilPin& pin, bool high,
                             bool isInput)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    // The running state is tested here as well, so a caller that passes a high level while stopped
    // still gets the low colours.
    if (high && SimulationRunning) {
        canvas.Pen.Color = clGray;
        canvas.Brush.SetColor(clLime);
    } else {
        canvas.Pen.Color = clBlack;
        canvas.Brush.SetColor(clSilver);
    }
    const Integer x = isInput != owner.Mirrored ? owner.BodyRect.Left : owner.BodyRect.Right;
    // The sign of d turns the triangle so that it points along the signal. With the left edge at
    // 100 an input's mark has its base at 93 and its tip at 107; mirrored, with the right edge at
    // 200, the base is at 207 and the tip at 193.
    const Integer d = owner.Mirrored ? -7 : 7;
    const Integer y = pin.Y;
    canvas.Polygon({TPoint{x - d, y - d}, TPoint{x + d, y}, TPoint{x - d, y + d}});
}

// To be called after Draw, whose body fill would cover the wedge. An index outside InputCount
// draws nothing; Inputs must hold at least that many pins.
void TGrundBT::DrawClockWedge(TCanvas& canvas, Integer inputIndex)
{
    if (inputIndex < 0 || inputIndex >= InputCount)
        return;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = Selected ? SelectionColor : clBlack;
    canvas.Pen.Width = 3;
    const Integer y = Inputs[inputIndex].Y;
    const Integer x = Mirrored ? BodyRect.Right : BodyRect.Left;
    const Integer d = Mirrored ? -20 : 20;
    // An open line of three points, its ends on the body's edge and its tip 20 units inside, on
    // the side where the inputs lie.
    canvas.Polyline({TPoint{x, y - 10}, TPoint{x + d, y}, TPoint{x, y + 10}});
}
