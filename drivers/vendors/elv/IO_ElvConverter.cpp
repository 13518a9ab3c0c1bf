/*
 * Shared part of the converters behind an FTDI chip: it offers the attached boards in the
 * settings, starts the device and sends frames. StartConverter loads the driver, resets the
 * channel, lets the base try to open the board and sets the line if that gave a handle; Send
 * relies on the same handle and drops frames without one.
 */
#include "drivers/vendors/elv/IO_ElvConverter.h"

#include "drivers/vendors/FoundDeviceField.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/IniFile.h"

#include <string>

namespace {

const TDeviceField ElvConverterFields[] = {
    FoundDeviceField([](const TIOPort& device) -> const std::vector<AnsiString>& {
        return static_cast<const TElvConverter&>(device).BoardItems();
    }, 130),
};

} // namespace

TElvConverter::TElvConverter(const TDeviceRow& row, const AnsiString& description)
    : TFTDIDevice(row, description)
{
    AddressKey = "Device";
}

void TElvConverter::Send(const TDeviceBytes& frame)
{
    if (!Opened())
        return;
    Line.Write(frame);
}

std::span<const TDeviceField> TElvConverter::BaseFields() const
{
    return ElvConverterFields;
}

void TElvConverter::getKonfigData()
{
    TIOInterface::getKonfigData();
    const bool loaded = ensureDriver();
    if (boardItems_.empty()) {
        // Entered even when the driver did not load, so the list is never empty afterwards and the
        // search is not repeated.
        boardItems_.push_back(Translate("Kein"));
        if (loaded) {
            FtdiDeviceNames.clear();
            FindDeviceIndex();
            // The number counts all FTDI devices, not just matches: matches at indexes 0 and 2 are
            // listed as #1 and #3.
            for (std::size_t i = 0; i < FtdiDeviceNames.size(); ++i)
                if (MatchesDescription(FtdiDeviceNames[i]))
                    boardItems_.push_back(PortName + " #" + std::to_string(i + 1));
        }
    }
    SetPinEditorPorts(Ports);
}

void TElvConverter::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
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
    // True says only that the device was started; whether a converter is open is told by Opened().
    return true;
}
