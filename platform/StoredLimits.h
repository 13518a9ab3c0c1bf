// The one rule for a stored number outside its limits, whoever reads it
// (the setting fields of a component, the fields of a device, a reader by
// hand): by default it damages the record, so a choice outside its list or
// a count beyond what the step holds never becomes another real value. A
// field that does otherwise names its exception beside its reason:
// - Clamp: brought within the limits, only for a quantity (a time, a
//   frequency, a range) that the class's setter or its sheet's spin limits
//   the same way and that means nothing beyond them, or for a look; never
//   for a choice or a count;
// - Keep: left as stored (a device: as the device has it), only where that
//   gives a defined, harmless result (a bus that takes any address).
#pragma once

#include "platform/SysTypes.h"

enum class TOutside : Byte { Refuse, Clamp, Keep };

// A stored number as the rule says: within min..max it is the number;
// outside it is refused (EReadError), limited or kept.
Integer StoredWithin(Integer value, Integer min, Integer max, TOutside outside);
