// A component's settings that are whole numbers after its own record, as one
// list, the way a device's fields are: the sheet's rows, the record's numbers
// and the limits a stored number is kept within all come from it, and tests
// name a field by its caption.
#pragma once

#include "platform/SysTypes.h"

#include <span>

class TIOBauteil;
class TReader;
class TSettingsSheet;
class TWriter;

struct TSettingField {
    const char* Caption = "";   // a term of the program, translated on the sheet
    const char* Unit = "";      // after the caption as it is: " [Hz]"
    Integer& (*Value)(TIOBauteil& component) = nullptr;
    Integer Min = 0;
    Integer Max = 0;
    Integer Width = 64;
    // A stored number outside Min..Max damages the record (the value sizes
    // what the step indexes); otherwise it is brought within them.
    bool Refused = false;
};

// The field's value: a member of the component's class.
template <class C, Integer C::*Member>
Integer& SettingOf(TIOBauteil& component)
{
    return static_cast<C&>(component).*Member;
}

// A spin row a field, in the list's order.
void AddSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields);
// The fields' numbers in the list's order.
void WriteSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TWriter& writer);
// Read back, each refused or kept within its limits as the field says: a
// damaged number never reaches the step.
void ReadSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TReader& reader);
