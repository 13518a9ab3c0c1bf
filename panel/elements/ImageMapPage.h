// The web page parts of the elements operated by clicks on their picture
// (knob, slider, numeric input): the picture with its image map, and the
// detail page that reloads itself every 3 seconds.
#pragma once

#include "panel/framework/FP_Element.h"

// A fresh picture of the element, the picture line using the map named
// after the element's web picture, and the map's opening line; the caller
// adds the areas and "</map>".
void BeginImageMap(TFP_Element& element, THtmlLines& lines);

// An element operated by clicks on its picture: its page shows the picture
// with its map (WriteHtmlControls), its detail page the title table, the
// head lines, the refresh line, the controls and the foot lines.
class TImageMapElement : public TFP_Element {
    ZK_ABSTRACT_CLASS(TImageMapElement, TFP_Element)
public:
    void WriteHtmlBody(THtmlLines& lines) override { WriteHtmlControls(lines); }
    void WriteHtmlDetails(THtmlLines& lines) override;
};
