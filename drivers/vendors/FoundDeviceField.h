// The row that chooses a device among those attached now (boards, modules,
// panels), by the list the device builds when its settings page opens.
#pragma once

#include "engine/AnsiLiteral.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Port.h"

#include <vector>

// "Gerät": choices as the device lists them, "Kein" first; a number beyond
// them (one not plugged in) shows as "Kein" and stays while the row is left
// so. By default the value is the base record's address, the chosen entry's
// number.
constexpr TDeviceField FoundDeviceField(const std::vector<AnsiString>& (*choices)(const TIOPort& device), Integer width,
                                        TFieldAccess access = FieldOf<TIOPort, &TIOPort::Address>)
{
    return {
        .Access = access,
        .Place = TFieldPlace::InBaseRecord,
        .Caption = {FoundDeviceCaption[0], FoundDeviceCaption[1], FoundDeviceCaption[2]},
        .Width = width,
        .Choices = choices,
        .OutsideShowsFirst = true,
    };
}
