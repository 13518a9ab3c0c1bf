#include "drivers/vendors/elv/IO_ElvConverter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/IniFile.h"

#include <string>

TElvConverter::TElvConverter(const TDeviceRow& row, const AnsiString& description)
    : TFTDIDevice(row, description)
{
    AddressKey = "Device";
}

void TElvConverter::Send(const std::string& frame)
{
    if (!Opened())
        return;
    Line.Write(frame);
}

void TElvConverter::getKonfigData()
{
    TIOInterface::getKonfigData();
    const bool loaded = ensureDriver();
    if (deviceItems_.empty()) {
        deviceItems_.push_back(Translate("Kein"));
        if (loaded) {
            FtdiDeviceNames.clear();
            FindDeviceIndex();
            for (std::size_t i = 0; i < FtdiDeviceNames.size(); ++i)
                if (MatchesDescription(FtdiDeviceNames[i]))
                    deviceItems_.push_back(PortName + " #" + std::to_string(i + 1));
        }
    }
    if (KonfigAddress < 0 || KonfigAddress >= Integer(deviceItems_.size()))
        KonfigAddress = 0;
    SetPinEditorPorts(Ports);
    // By hand: the list is the boards found now; a number beyond them shows as none.
    if (KonfigDialog)
        KonfigDialog->Props->AddCombo(Translate("Gerät"_ansi), KonfigAddress, deviceItems_, 130);
}

void TElvConverter::applyKonfigData()
{
    Address = KonfigAddress;
    TIOInterface::applyKonfigData();
    BuildPinList();
    updatePorts();
}

bool TElvConverter::StartConverter(ULONG baud)
{
    if (!ensureDriver())
        return false;
    Channel = 1;
    // The base leaves the device stopped without its board; a converter's
    // device runs closed then.
    TFTDIDevice::SimStart();
    if (!Running)
        TIOInterface::SimStart();
    updatePorts();
    if (Opened()) {
        D2xx::FT_SetBaudRate(Handle, baud);
        D2xx::FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_EVEN);
    }
    return true;
}
