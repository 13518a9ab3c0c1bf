// The web page parts of the elements operated by clicks on their picture
// (knob, slider, numeric input): the picture with its image map, and the
// detail page that reloads itself every 3 seconds.
#pragma once

#include "panel/framework/FP_Element.h"

// A fresh picture of the element, the picture line using the map named
// after the element's web picture, and the map's opening line; the caller
// adds the areas and "</map>".
void BeginImageMap(TFP_Element& element, THtmlLines& lines);
// The title table, the head lines, the refresh line, the element's
// controls and the foot lines.
void WriteRefreshingDetails(TFP_Element& element, THtmlLines& lines);
