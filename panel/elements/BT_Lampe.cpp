/*
 * Passes an input voltage to a lamp element and shows the element's colour on the component's
 * symbol. The way from voltage to colour lies in the element; the component only hands over the
 * one and asks for the other.
 */
#include "panel/elements/BT_Lampe.h"

#include "engine/PanelInterfaces.h"
#include "panel/framework/IndicatorElements.h"
#include "platform/Canvas.h"

namespace {


const TComponentRow Lamps[] = {
    {.Class = RowClass<TLampeBT>("TBTLampe"),
     .TypeName = {"Plastikleuchte", "Plastic lamp", "Lampe plastique"},
     .Designator = "LA",
     .HelpContext = 18015,
     .Inputs = {.Count = 1, .Names = ""},
     .ElementClass = "TPLampe"},
};

} // namespace

TRowList LampRows()
{
    return RowList(Lamps);
}

void TLampeBT::Calculate()
{
    if (ILampElement* lamp = Element()) [[likely]]
        lamp->SetIstSpannung(InputValue(0));
}

void TLampeBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // A grey square stands for hidden states and for a component without an element.
    canvas.Brush.SetColor(ShowComponentStates && Element() ? Element()->GetLampColor() : clGray);
    canvas.Rectangle(cx - 18, cy - 30, cx + 19, cy + 7);
    canvas.Pen.Width = 1;
}

void TLampeBT::DrawLiveState(TCanvas& canvas)
{
    if (Element() && Element()->GetLampColor() != ShownColor) {
        // Draw asks the element for the colour itself; ShownColor serves only to detect the next
        // change.
        ShownColor = Element()->GetLampColor();
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}
