// The look the projector, media player and browser elements share: their
// background follows the panel, and a dotted rectangle over the inner area
// marks the element (black while the panel is edited, in the panel colour
// while it runs).
#pragma once

class TCanvas;
class TFP_Element;

// The element's own paint (frame and background) is done first.
// withBackground fills the inner area in the background colour (the
// projector and the browser); a transparent element then draws no frame.
void PaintMediaFrame(TCanvas& canvas, const TFP_Element& element, bool withBackground);
// The panel look the three take at creation.
void FollowPanel(TFP_Element& element);
