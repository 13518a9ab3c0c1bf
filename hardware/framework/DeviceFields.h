// A family's settings that are fields of its record, as one list: the
// settings rows, the record's fields before and after the device record and
// so Cancel's snapshot (which is the record) all come from it. A family
// writes by hand only what the list cannot say.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class TIOInterface;
class TPropScrollbox;
class TReader;
class TWriter;

// InBaseRecord: a base family's record holds the field; the list gives its row only.
enum class TFieldPlace : Byte { BeforeDevice, AfterDevice, InBaseRecord };

// How a field is read from and handed to its device.
struct TFieldAccess {
    Integer (*Get)(const TIOInterface& device);
    void (*Set)(TIOInterface& device, Integer value);
};

// The Integer member Value of family D, handed over through Setter, or
// assigned where the family has none.
// (Told apart by type: GCC's checked builds do not take a member-function
// pointer compared with nullptr as a constant.)
template <class D, Integer D::*Value, auto Setter = nullptr>
constexpr TFieldAccess FieldOf = {
    [](const TIOInterface& device) { return static_cast<const D&>(device).*Value; },
    [](TIOInterface& device, Integer value) {
        if constexpr (std::is_null_pointer_v<decltype(Setter)>)
            static_cast<D&>(device).*Value = value;
        else
            (static_cast<D&>(device).*Setter)(value);
    },
};

// One integer setting of a family: how it is reached, its place in the
// record and its settings row (a spin within Min..Max). A stored value is
// limited to Min..Max before the family takes it, or refused.
struct TDeviceField {
    TFieldAccess Access;
    TFieldPlace Place = TFieldPlace::AfterDevice;
    // After the device record only, where its version is known: the record
    // holds the field from this device version on; an older one leaves the
    // value as it is.
    Integer Since = 0;
    const char* Caption[3] = {};   // German, English, French; none: no row
    Integer Min = 0;
    Integer Max = 0;
    Integer Width = 90;
    bool StoppedOnly = false;      // no row while the circuit runs
    // A stored value outside Min..Max damages the record (the stream error)
    // instead of being limited.
    bool Refuse = false;
    // Above Max: the record may hold values up to it that the row does not offer.
    Integer RecordMax = 0;
};

void WriteFields(const TIOInterface& device, std::span<const TDeviceField> fields, TFieldPlace place,
                 TWriter& writer);
void ReadFields(TIOInterface& device, std::span<const TDeviceField> fields, TFieldPlace place, TReader& reader);

// The rows of a field list while the settings are open, on edit copies that
// OK hands to the setters where they changed; a field without a row is left
// as the device has it.
class TFieldRows {
public:
    // running: the circuit runs (rows marked StoppedOnly are left out).
    void Add(const TIOInterface& device, std::span<const TDeviceField> fields, TPropScrollbox& props, bool running);
    void Apply(TIOInterface& device, std::span<const TDeviceField> fields) const;

private:
    std::vector<std::pair<std::size_t, Integer>> edited_;   // field index, its row's copy
};
