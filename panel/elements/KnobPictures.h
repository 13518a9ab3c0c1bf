// The knob pictures of the panel's knob: ten knobs seen from above, five
// metal ones with a knurled rim and a turned face and five plastic ones with
// a fluted skirt, drawn in code at their fixed sizes. Outside the round
// knob the pictures are transparent.
#pragma once

#include "platform/SysTypes.h"

#include <QImage>

inline constexpr Integer KnobStyleCount = 10;

// 155 x 155 for the metal knobs (styles 0 and 6..9), 100 x 100 for the
// plastic ones (1..5); an unknown style gives style 0.
QImage KnobPicture(Integer style);
// The two words of the style's name in the settings dialog ("Metallisch"
// "Silber", "Plastik" "Grau", ...), German, to be translated one by one.
void KnobStyleWords(Integer style, const char*& material, const char*& colour);
