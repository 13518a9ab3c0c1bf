// A component's settings after its own record as one list, the way a
// device's fields are: the sheet's rows, the record's values and the limits
// a stored number is kept within all come from it, and tests name a field by
// its caption.
#pragma once

#include "engine/ComponentRow.h"
#include "platform/StoredLimits.h"
#include "platform/SysTypes.h"

#include <span>
#include <vector>

class TIOBauteil;
class TReader;
class TSettingsSheet;
class TWriter;

struct TSettingField {
    const char* Caption = "";   // a term of the program, translated on the sheet
    const char* Unit = "";      // after the caption as it is: " [Hz]"
    // What the field holds, one of:
    // a whole number (a spin, or a combo of Items): an Integer in the record;
    Integer& (*Value)(TIOBauteil& component) = nullptr;
    // a flag (a check box, or a combo of two Items): a Boolean in the record;
    bool& (*Flag)(TIOBauteil& component) = nullptr;
    // a text (an edit row): a String in the record;
    AnsiString& (*Text)(TIOBauteil& component) = nullptr;
    // a pin count of the row's side less Offset, within the side's limits
    // (a Min above the side's least narrows what the sheet offers, not what
    // a record may bring): offered only while stopped (unless WhileRunning),
    // set as the row shows
    // it when the sheet closes, whatever its result, in the list's order. The
    // pin counts are in the record every component writes first; a field
    // with a Value stores the number too, and a stored number the pins do not
    // match damages the record.
    TPinSide TComponentRow::*Pins = nullptr;
    Integer Offset = 0;
    std::span<const char* const> Items = {};   // a combo's entries, as the caption is
    Integer Min = 0;
    Integer Max = 0;
    Integer Width = 64;
    // A stored number outside its limits damages the record, unless the
    // field names its exception beside its reason (TOutside, platform/StoredLimits.h).
    TOutside Outside = TOutside::Refuse;
    bool Literal = false;           // the caption and entries as they are, in every language
    const char* Heading = nullptr;  // a caption row above the field's own
    // Where the sheet shows the field, when the sheet's order is not the record's.
    Integer Place = 0;
    bool WhileRunning = false;      // a pin count offered while the simulation runs too
};

// The field's value: a member of the component's class.
template <class C, auto Member>
auto& SettingOf(TIOBauteil& component)
{
    return static_cast<C&>(component).*Member;
}

struct TSettingLimits {
    Integer Min = 0;
    Integer Max = 0;
};
// What the field's number may be: its combo's entries, its pin side's
// counts (narrowed by Min), else Min..Max.
TSettingLimits SettingLimits(const TSettingField& field, const TIOBauteil& component);

// The fields' rows on a sheet, in the sheet's order. Take sets what a row
// shows through a number of its own (a pin count, a flag chosen from a
// combo) once the sheet closed.
class TSettingRows {
public:
    TSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields);
    void Take();

private:
    TIOBauteil& component_;
    std::span<const TSettingField> fields_;
    std::vector<Integer> shown_;   // per field: the row's number where the row holds its own
};

// A sheet of the fields' rows alone: its modal result, the rows taken.
Integer ShowSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields);

// The fields' values in the list's order.
void WriteSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TWriter& writer);
// Read back, a number outside its limits as the field's Outside says: a
// damaged number never reaches the step.
void ReadSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TReader& reader);
