// The clock texts of the circuit: the time of day in the locale's long time
// format (without time zone) and the date in its short date format with a
// four-digit year. Defined beside the other time texts in Publics.cpp.
#pragma once

#include "platform/SysTypes.h"

AnsiString LongTimeText(TDateTime when);
AnsiString ShortDateText(TDateTime when);
