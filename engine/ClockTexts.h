// The texts of clock times and dates in the circuit (the time and date
// components' outputs and hints, the table's rows, recordings): the locale's
// long time format without time zone, and its short date format with a
// four-digit year. Defined with the other conversions in Publics.cpp.
#pragma once

#include "platform/SysTypes.h"

AnsiString LongTimeText(TDateTime when);
AnsiString ShortDateText(TDateTime when);
