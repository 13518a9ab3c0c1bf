/*
 * Brackets a simulation run with the open and close calls of a TCH341Link, so devices on another
 * library can share the class by passing their own link. Applying the settings keeps the device
 * index within the row's range.
 */
#include "drivers/vendors/quorin/CH341Device.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>

const TCH341Link& CH341Link()
{
    static const TCH341Link link = {
        &LoadCH341Dll,
        &CH341DllLoaded,
        [](Cardinal index) { TCH341::Call(&TCH341Exports::CH341OpenDevice, index); },
        [](Cardinal index) { TCH341::Call(&TCH341Exports::CH341CloseDevice, index); },
        LibraryFiles<TCH341Exports>,
    };
    return link;
}

TCH341Device::TCH341Device(const TDeviceRow& row, const TCH341Link& link, Integer lastIndex,
                           const char* warningName)
    : TLibraryInterface(row, {.Load = link.Load,
                              .DriverName = warningName,
                              .Settings = TLibraryBinding::TSettings::Warned,
                              .Files = link.Files}),
      link_(&link), lastIndex_(lastIndex)
{
}

std::span<const TDeviceField> TCH341Device::Fields() const
{
    return {&CH341DeviceField, 1};
}

void TCH341Device::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A record or connection may have named an index beyond the row's.
    if (const Integer index = std::clamp(Address, 0, lastIndex_); index != Address) {
        // With a highest index of 15 an address of 40 becomes 15; the ports are updated only when
        // the index really moved.
        Address = index;
        updatePorts();
    }
    BuildPinList();
}

void TCH341Device::SimStart()
{
    if (!CheckDriver())
        return;
    updatePorts();
    link_->Open(Index());
    opened_ = true;
    TIOInterface::SimStart();
    Started();
}

void TCH341Device::SimStop()
{
    TIOInterface::SimStop();
    if (opened_ && LibraryBound())
        link_->Close(Index());
    // Cleared even if the library is no longer bound, so a second stop closes nothing.
    opened_ = false;
}
