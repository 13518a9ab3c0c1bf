// The colour a selected component's symbol is drawn in, wherever a symbol
// draws a part of its own in it.
#pragma once

#include "platform/Colors.h"

inline constexpr TColor SelectionColor = clRed;
