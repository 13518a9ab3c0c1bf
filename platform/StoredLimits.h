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
// A refusal says what was refused: the field as its sheet names it, the
// stored value and the limits; the reader of a board adds the component as
// the board shows it, so the user knows what to look at.
#pragma once

#include "platform/Stream.h"
#include "platform/SysTypes.h"

#include <functional>

enum class TOutside : Byte { Refuse, Clamp, Keep };

// The name of the field a number is stored for, in the program's language;
// asked for only when the number is refused.
using TStoredField = std::function<AnsiString()>;

// A stored number the rule refused. what() is the whole message (UTF-8).
class EStoredOutside : public EReadError {
public:
    EStoredOutside(const AnsiString& field, Integer value, Integer min, Integer max);
    // The same refusal inside the record of a component, named as the board
    // shows it; a refusal that names one already keeps it (an inner board's
    // component inside its macro).
    EStoredOutside Of(const AnsiString& component) const;
    const AnsiString& Component() const { return component_; }

private:
    EStoredOutside(const AnsiString& component, const AnsiString& field, Integer value, Integer min, Integer max);
    AnsiString component_;
    AnsiString field_;
    Integer value_ = 0;
    Integer min_ = 0;
    Integer max_ = 0;
};

// A stored number as the rule says: within min..max it is the number;
// outside it is refused (EStoredOutside naming the field), limited or kept.
Integer StoredWithin(Integer value, Integer min, Integer max, TOutside outside, const TStoredField& field);
