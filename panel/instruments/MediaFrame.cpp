/*
 * Draws the dotted frame and optional background that mark a media element, and ties an element's
 * background to the panel colour.
 */
#include "panel/instruments/MediaFrame.h"

#include "panel/framework/FP_Element.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

void PaintMediaFrame(TCanvas& canvas, const TFP_Element& element, bool withBackground)
{
    const bool transparent = element.GetBisteTransparent();
    canvas.Pen.Style = TPenStyle::psDot;
    canvas.Pen.Width = 0;
    canvas.Pen.Color = element.userEdit ? clBlack : PanelDefaultColor;
    if (withBackground && !transparent)
        canvas.Brush.SetColor(element.HintergrundFarbe);
    else
        canvas.Brush.Style = TBrushStyle::bsClear;
    // Overrules the dotted pen set above: a transparent element of the filling kind is marked only
    // while the panel is edited.
    if (withBackground && transparent && !element.userEdit)
        canvas.Pen.Style = TPenStyle::psClear;
    const Integer w = element.FrameWidth();
    canvas.Rectangle(w, w, element.width() - w, element.height() - w);
    // Pen and brush are left solid for whatever is painted next.
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void FollowPanel(TFP_Element& element)
{
    element.BackgroundFollowsPanel = true;
    element.SetHintergrundFarbe(PanelDefaultColor);
}
