/*
 * Puts an operator switch or push button into the circuit, as a logic level or as a changeover
 * between analog pins. SetPanelElement links the element and makes it momentary for push-button
 * rows; from then on its state comes in through ReadState. The logic class writes its output on a
 * change and remembers the drawn state separately, while the analog classes set their outputs in
 * each step and use LastState for the drawing. TSchalterBT::Draw prepares pen and brush and leaves
 * the contact to the virtual DrawSymbol, which places it by the pins.
 */
#include "panel/elements/BT_Schalter.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/IndicatorElements.h"
#include "platform/Canvas.h"

namespace {

void Circle(TCanvas& canvas, Integer x, Integer y, Integer r)
{
    // The extra 1 makes the box 2r + 1 wide, 13 for r = 6, so that (x, y) is its middle.
    canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

// The order matters: TAnalogInputsSchalterBT uses the switch state as the input index, 0 for "E0"
// and 1 for "E1".
constexpr TPinSide TwoInputPins{.Count = 2, .Names = "E0,E1"};
constexpr TPinSide SingleOutput{.Count = 1, .Names = ""};
constexpr TPinSide SingleInput{.Count = 1, .Names = ""};
// "A1" is output 0 and "A0" output 1, the reverse of their digits;
// TAnalogOutputsSchalterBT::Calculate depends on it.
constexpr TPinSide TwoOutputPins{.Count = 2, .Names = "A1,A0"};

const TSwitchRow Switches[] = {
    {.Component = {.Class = RowClass<TLogicSchalterBT>("TBTTaster"),
                   .TypeName = {"Taster\rlogisch", "Push button", "Boutton-poussoir"},
                   .HelpContext = 18105,
                   .Outputs = SingleOutput,
                   .ElementClass = "TSchalter"},
     .Designators = {"T", "PB", "BP"},
     .PushButton = true},
    {.Component = {.Class = RowClass<TLogicSchalterBT>("TBTSchalter"),
                   .TypeName = {"Schalter\rlogisch", "Switch", "Interrupteur"},
                   .HelpContext = 18100,
                   .Outputs = SingleOutput,
                   .ElementClass = "TSchalter"},
     .Designators = {"S", "SW", "IN"},
     .PushButton = false},
    {.Component = {.Class = RowClass<TAnalogInputsSchalterBT>("TBTAnalogSchalter"),
                   .TypeName = {"Schalter\r2 Eingänge"_ansi, "Switch\r2 inputs", "Commutateur\r2 Entrées"_ansi},
                   .HelpContext = 18165,
                   .Inputs = TwoInputPins,
                   .Outputs = SingleOutput,
                   .ElementClass = "TSchalter"},
     .Designators = {"SB", "SWB", "CM"},
     .PushButton = false},
    {.Component = {.Class = RowClass<TAnalogOutputsSchalterBT>("TBTAnalogSchalter2"),
                   .TypeName = {"Schalter\r2 Ausgänge"_ansi, "Switch\r2 outputs", "Interrupteur\r2 Sorties"},
                   .HelpContext = 18170,
                   .Inputs = SingleInput,
                   .Outputs = TwoOutputPins,
                   .ElementClass = "TSchalter"},
     .Designators = {"SA", "SWA", "INA"},
     .PushButton = false},
    {.Component = {.Class = RowClass<TAnalogInputsSchalterBT>("TBTAnalogTaster"),
                   .TypeName = {"Taster\r2 Eingänge"_ansi, "Push button\r2 inputs", "Bouton-poussoir\r2 Entrées"_ansi},
                   .HelpContext = 18165,
                   .Inputs = TwoInputPins,
                   .Outputs = SingleOutput,
                   .ElementClass = "TSchalter"},
     .Designators = {"TB", "PBB", "BP"},
     .PushButton = true},
    {.Component = {.Class = RowClass<TAnalogOutputsSchalterBT>("TBTAnalogTaster2"),
                   .TypeName = {"Taster\r2 Ausgänge"_ansi, "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties"},
                   .HelpContext = 18170,
                   .Inputs = SingleInput,
                   .Outputs = TwoOutputPins,
                   .ElementClass = "TSchalter"},
     .Designators = {"TA", "PBA", "PBA"},
     .PushButton = true},
};

} // namespace

TRowList SwitchRows()
{
    return RowList(Switches);
}

// ---- Shared

TSchalterBT::TSchalterBT(const TComponentRow& row) : TElementBT(row), row_(FamilyRow<TSwitchRow>(row))
{
    // The designator is fixed here, at construction, in the language then set. row_ refers into
    // the static table rather than to a copy, so the row passed in has to be part of a TSwitchRow.
    Designator = ByLanguage(row_.Designators[0], row_.Designators[1], row_.Designators[2]);
}

void TSchalterBT::SetPanelElement(IFP_Element* element)
{
    // The base class goes first, because Switch() reads the link made there.
    TElementBT::SetPanelElement(element);
    // Linked before the element's record is read, so a push button's record
    // finds it momentary.
    if (Switch() && IsPushButton())
        Switch()->SetTaster(true);
}

// Although const, this can change the element, since a read may end a web press. Callers therefore
// read once and reuse the result.
bool TSchalterBT::ReadState() const
{
    return Switch() ? Switch()->GetEingeschaltet() : false;
}

void TSchalterBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    DrawSymbol(canvas);
    // Both DrawSymbol versions start with a pen width of 2 and return to it after the thin plunger
    // line; here the pen and brush go back to thin and solid.
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

// ---- Logic members

// The state is read once per step: a read can end a web press, so a second
// read could write off what the first one saw on, and the press would leave
// no trace on the output.
void TLogicSchalterBT::ResetForStart()
{
    LastState = ReadState();
    // Written without a comparison, so that output and LastState agree from the start. Calculate
    // writes changes alone and would not correct an output left over from before.
    SetOutputLogic(0, LastState);
}

void TLogicSchalterBT::Calculate()
{
    const bool state = ReadState();
    if (state != LastState) {
        SetOutputLogic(0, state);
        LastState = state;
    }
}

void TLogicSchalterBT::DrawLiveState(TCanvas& canvas)
{
    // Compared with LastDrawnState and not with LastState: Calculate has usually moved LastState
    // on by now, and the redraw would be missed.
    if (const bool state = ReadState(); Switch() && state != LastDrawnState) {
        // Stored before Draw, because DrawSymbol sets the blade by it.
        LastDrawnState = state;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

void TLogicSchalterBT::DrawSymbol(TCanvas& canvas)
{
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    const Integer a = OutputCount > 0 ? Outputs[0].Y : cy;
    // The output side is on the right unless mirrored.
    const Integer outEdge = Mirrored ? BodyRect.Left : BodyRect.Right;
    const Integer farEdge = Mirrored ? BodyRect.Right : BodyRect.Left;
    const Integer dir = Mirrored ? 1 : -1;   // from the output edge inwards
    // Unmirrored, with a body from 0 to 100, outEdge is 100 and dir is -1, so moving is 70 and
    // fixed is 30. The short leads then run from 85 to 70 and from 15 to 30. Mirroring swaps the
    // two sides through dir alone.
    const Integer moving = outEdge + dir * 30;
    const Integer fixed = farEdge - dir * 30;
    canvas.MoveTo(moving - dir * 15, a);
    canvas.LineTo(moving, a);
    canvas.MoveTo(fixed + dir * 15, cy);
    canvas.LineTo(fixed, cy);
    // Y grows downwards, so the blade's free end is 18 higher while off and level with the output
    // while on.
    const Integer bladeY = LastDrawnState ? a : a - 18;
    canvas.MoveTo(moving, a);
    canvas.LineTo(fixed, bladeY);
    Circle(canvas, moving, a, 6);
    Circle(canvas, fixed, cy, 6);
    if (IsPushButton()) {
        const Integer mid = (moving + fixed) / 2;
        const Integer capY = cy - 30;
        canvas.Polyline({TPoint{mid - 10, capY + 6}, TPoint{mid - 10, capY}, TPoint{mid + 10, capY},
                         TPoint{mid + 10, capY + 6}});
        canvas.Pen.Width = 1;
        canvas.MoveTo(mid, capY);
        // The plunger ends halfway along the blade and so follows it: with a at 50 it reaches 41
        // while off and 50 while on.
        canvas.LineTo(mid, (a + bladeY) / 2);
        canvas.Pen.Width = 2;
    }
}

// ---- Analog members

void TAnalogSchalterBT::DrawLiveState(TCanvas& canvas)
{
    // LastState can serve as the drawn state here because the analog Calculate methods do not
    // store it.
    if (const bool state = ReadState(); Switch() && state != LastState) {
        LastState = state;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

void TAnalogSchalterBT::DrawSymbol(TCanvas& canvas)
{
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    // The single pin's side: outputs on the right for the "2 inputs" kind,
    // the input on the left for the "2 outputs" kind; mirroring swaps.
    const bool singleLeft = TwoOutputs() != Mirrored;
    const Integer single = singleLeft ? BodyRect.Left : BodyRect.Right;
    const Integer pair = singleLeft ? BodyRect.Right : BodyRect.Left;
    const Integer dir = singleLeft ? 1 : -1;
    const TPinList& singlePins = TwoOutputs() ? Inputs : Outputs;
    const TPinList& pairPins = TwoOutputs() ? Outputs : Inputs;
    const Integer ys = singlePins.size() > 0 ? singlePins[0].Y : cy;
    // With the single pin on the left and a body from 0 to 100, moving is 20 and fixed is 80; with
    // it on the right the two change places.
    const Integer moving = single + dir * 20;
    const Integer fixed = pair - dir * 20;
    canvas.MoveTo(single, ys);
    canvas.LineTo(moving, ys);
    for (const TBauteilPin& pin : pairPins) {
        canvas.MoveTo(pair, pin.Y);
        canvas.LineTo(fixed, pin.Y);
        Circle(canvas, fixed, pin.Y, 6);
    }
    // Unmirrored, the blade tilts up while off and down while on: with ys at 50 its free end is at
    // 36 or 64. Mirroring reverses the tilt.
    const Integer bladeY = LastState == Mirrored ? ys - 14 : ys + 14;
    canvas.MoveTo(moving, ys);
    canvas.LineTo(fixed, bladeY);
    Circle(canvas, moving, ys, 6);
    if (IsPushButton()) {
        const Integer capY = cy - 40;
        canvas.Polyline({TPoint{cx - 15, capY + 6}, TPoint{cx - 15, capY}, TPoint{cx + 15, capY},
                         TPoint{cx + 15, capY + 6}});
        canvas.Pen.Width = 1;
        canvas.MoveTo(cx, capY);
        // Half of the blade's tilt, because cx lies midway between its two ends: 50 + 14 / 2 = 57
        // for a blade going down to 64.
        canvas.LineTo(cx, ys + (bladeY - ys) / 2);
        canvas.Pen.Width = 2;
    }
}

void TAnalogInputsSchalterBT::Calculate()
{
    // Set in each step without a change test, since the selected input can vary while the switch
    // rests.
    SetOutputValue(0, InputValue(ReadState() ? 1 : 0));
}

void TAnalogOutputsSchalterBT::Calculate()
{
    const Extended v = InputValue(0);
    // Read once for both outputs, so that one carries the input and the other 0. With two reads
    // the state could change in between, and both could carry the value or neither.
    const bool on = ReadState();
    SetOutputValue(0, on ? v : 0.0L);
    SetOutputValue(1, on ? 0.0L : v);
}

