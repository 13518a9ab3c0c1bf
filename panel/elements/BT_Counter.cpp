/*
 * Counts falling edges into a counter element and draws its last four digits on the component's
 * symbol. In each step Calculate compares the inputs with the levels kept from the step before,
 * moves the element's reading or holds it at the preset, and writes the reading to the output. The
 * drawing side works from a text cached from the element's wheel, so DrawLiveState redraws the
 * symbol only when that text changed.
 */
#include "panel/elements/BT_Counter.h"

#include "engine/AnsiLiteral.h"
#include "panel/elements/FP_Counter.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const TComponentRow Counters[] = {
    {.Class = RowClass<TCounterBT>("TBTCounter"),
     .TypeName = {"Zähler"_ansi, "Counter", "Compteur"},
     .Designator = "CO",
     .HelpContext = 18050,
     .Inputs = {.Count = 3, .Names = "|UP,|DN,/RST"},
     .Outputs = {.Count = 1, .Names = "Z"},
     .ElementClass = "TCounter"},
};

} // namespace

TRowList CounterRows()
{
    return RowList(Counters);
}

void TCounterBT::SetOutputCount(Integer)
{
    TElementBT::SetOutputCount(1);
}

void TCounterBT::ResetForStart()
{
    // An input that is already high when the run starts is no edge: the first step records it as
    // high, and it counts when it next falls.
    PrevUp = PrevDown = false;
    if (TCounter* counter = Element())
        SetOutputValue(0, counter->GetCZaehlerstand());
    PushOutput = true;
}

void TCounterBT::Calculate()
{
    TCounter* counter = Element();
    if (!counter) [[unlikely]]
        return;
    const bool up = InputLogic(0), down = InputLogic(1), run = InputLogic(2);
    // In the first step after a start the old reading goes out before a low "/RST" can replace it
    // with the preset.
    if (PushOutput) {
        SetOutputValue(0, counter->GetCZaehlerstand());
        PushOutput = false;
    }
    if (run) {
        if (PrevUp && !up)
            counter->CountUp();
        if (PrevDown && !down)
            counter->CountDown();
    } else {
        counter->SetCZaehlerstand(counter->Wheel->Preset);
    }
    SetOutputValue(0, counter->GetCZaehlerstand());
    // Recorded during a reset too: an edge that ends as the reset does counts.
    PrevUp = up;
    PrevDown = down;
}

void TCounterBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.SetColor(FigureColor());
    canvas.Rectangle(cx - 40, cy - 31, cx + 40, cy + 1);
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 30;
    canvas.Font.Style = fsBold;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Color = 0xC0C0C0;
    canvas.Pen.Width = 1;
    AnsiString digits = "0001";
    canvas.Font.Color = clWhite;
    if (ShowComponentStates) {
        // Keeps the last four characters and fills up with zeros on the left: "27" becomes "0027",
        // "12345" becomes "2345".
        const AnsiString last = ShownText.size() > 4 ? ShownText.substr(ShownText.size() - 4) : ShownText;
        digits = AnsiString(4 - last.size(), '0') + last;
        canvas.Font.Color = clLime;
    }
    for (Integer i = 0; i < 4; ++i)
        canvas.TextOut(cx - 37 + 20 * i, cy - 30, digits.substr(i, 1));
    for (const Integer x : {cx - 20, cx, cx + 20}) {
        canvas.MoveTo(x, cy - 31);
        canvas.LineTo(x, cy + 1);
    }
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TCounterBT::DrawLiveState(TCanvas& canvas)
{
    if (Element() && Element()->Wheel->ShownText != ShownText) {
        // The cache is set first because Draw takes its digits from it.
        ShownText = Element()->Wheel->ShownText;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}
