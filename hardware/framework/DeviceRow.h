// A device class is a row: the device's texts, designator and help page,
// and the class record the device is made from. A family row starts with
// it, so one class of behaviour serves every row of its family.
#pragma once

#include "platform/ClassRegistry.h"
#include "platform/SysTypes.h"

#include <cstddef>
#include <type_traits>
#include <vector>

// What tells one registered device class from another. A protocol family is
// one C++ class, a model of it one row; texts without an English or French
// entry use the German one. "\r" starts a new line.
struct TDeviceRow {
    TClassInfo Class;                       // first: the row is found from its class record
    const char* PortName[3] = {};           // the device's name, German, English, French
    const char* Praefix = "HW";             // the component's designator (10 kept)
    const char* BiboName[3] = {"Hardware"}; // the name in the component library
    const char* Beschriftung[3] = {"Interface"};   // drawn on the component (40 kept)
    Integer HelpContext = 35500;
    Byte ListAtEnd = 0;                     // 1: the library lists it last
    const char* OlderName = nullptr;        // the component class older files stored for it
    // Inputs without a channel, which BuildPinList leaves out of InputCount:
    Integer ReadInputs = -1;    // a receiving line's read input: its InputCount while the component names its pins
    Integer ClockInput = -1;    // the component's input the device names as its clock
    const char* PraefixOther = nullptr;     // the designator in English and French, where it differs
};
static_assert(std::is_standard_layout_v<TDeviceRow> && offsetof(TDeviceRow, Class) == 0);

// Makes the object of a device row's class record: Family(row).
template <class Family>
TPersistent* CreateFromDeviceRow(const TClassInfo& info)
{
    return new Family(*reinterpret_cast<const TDeviceRow*>(&info));
}

// Notes a family's maker, so IsDeviceRowClass knows the class records it makes.
bool AddDeviceRowMaker(TPersistent* (*create)(const TClassInfo&));
template <class Family>
inline const bool DeviceRowMakerAdded = AddDeviceRowMaker(&CreateFromDeviceRow<Family>);

// The class record of a device row whose objects are made by Family(row).
// It stands first in a device row, not a component row: IsRow stays false,
// so nothing reads it as a component's row.
template <class Family>
TClassInfo DeviceRowClass(const char* name)
{
    static_cast<void>(DeviceRowMakerAdded<Family>);
    return {name, &Family::StaticClass(), &CreateFromDeviceRow<Family>, false};
}

// Whether a registered class record stands first in a device row.
bool IsDeviceRowClass(const TClassInfo& info);

// Registers the rows' device classes (and their ancestors) in order.
template <std::size_t N>
void RegisterDeviceRows(const TDeviceRow (&rows)[N])
{
    for (const TDeviceRow& row : rows)
        RegisterClass(row.Class);
}

// The family row a device row stands first in. A family row starts with its
// device row (member Device) or with the row of the family it extends
// (member Module, itself a family row); the cast is checked against that.
template <class R>
constexpr bool StartsWithDeviceRow()
{
    if constexpr (!std::is_standard_layout_v<R>)
        return false;
    else if constexpr (requires { R::Device; })
        return std::is_same_v<decltype(R::Device), TDeviceRow> && offsetof(R, Device) == 0;
    else if constexpr (requires { R::Module; })
        return offsetof(R, Module) == 0 && StartsWithDeviceRow<decltype(R::Module)>();
    else
        return false;
}

template <class R>
const R& FamilyRow(const TDeviceRow& row)
{
    static_assert(StartsWithDeviceRow<R>(), "a family row starts with its device row");
    return *reinterpret_cast<const R*>(&row);
}

// The device row a family row starts with (the row itself for a bare device row).
template <class R>
const TDeviceRow& DeviceRowOf(const R& row)
{
    if constexpr (std::is_same_v<R, TDeviceRow>)
        return row;
    else if constexpr (requires { row.Device; })
        return row.Device;
    else
        return DeviceRowOf(row.Module);
}

// A family's table as the registration list takes it: the device row of each
// family row, in the table's order; with `keep`, of those it accepts.
template <class Table, class Keep>
std::vector<const TDeviceRow*> DeviceRowList(const Table& table, Keep keep)
{
    std::vector<const TDeviceRow*> rows;
    for (const auto& row : table)
        if (keep(row))
            rows.push_back(&DeviceRowOf(row));
    return rows;
}
template <class Table>
std::vector<const TDeviceRow*> DeviceRowList(const Table& table)
{
    return DeviceRowList(table, [](const auto&) { return true; });
}

// A row's text in the program's language; German where the row has no other.
AnsiString RowText(const char* const (&texts)[3]);
