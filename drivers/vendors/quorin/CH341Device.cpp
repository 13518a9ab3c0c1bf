#include "drivers/vendors/quorin/CH341Device.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>

const TCH341Link& CH341Link()
{
    static const TCH341Link link = {
        &LoadCH341Dll,
        &CH341DllLoaded,
        [](Cardinal index) { TCH341::Call(&TCH341Exports::CH341OpenDevice, index); },
        [](Cardinal index) { TCH341::Call(&TCH341Exports::CH341CloseDevice, index); },
    };
    return link;
}

TCH341Device::TCH341Device(const TDeviceRow& row, const TCH341Link& link, Integer lastIndex,
                           const char* warningName)
    : TLibraryInterface(row, {.Load = link.Load,
                              .DriverName = warningName,
                              .Settings = TLibraryBinding::TSettings::Warned}),
      link_(&link), lastIndex_(lastIndex)
{
}

void TCH341Device::getKonfigData()
{
    TIOInterface::getKonfigData();
    SetPinEditorPorts(Ports);
    if (KonfigDialog)
        KonfigDialog->Props->AddSpin(Translate("Gerät"_ansi), KonfigAddress, 0, lastIndex_, 60);
}

void TCH341Device::applyKonfigData()
{
    Address = std::clamp(KonfigAddress, 0, lastIndex_);
    TIOInterface::applyKonfigData();
    BuildPinList();
    updatePorts();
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
    opened_ = false;
}
