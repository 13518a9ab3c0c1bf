/*
 * Runs boxes on the Universal Library through a board number and a port of eight auxiliary digital
 * lines. The port's constructor marks its pins with ChannelMode 1, and EditPin uses that mark to
 * choose between the direction page and ConfigurePin. SetConfig sends the directions to the box,
 * and MachEsJetzt reads or writes each line by the same Direction, so a changed direction needs
 * SetConfig before the next transfer.
 */
#include "drivers/vendors/meilhaus/UniLabBox.h"

#include "engine/Language.h"
#include "drivers/vendors/meilhaus/MeilhausCard.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <string>

namespace {

constexpr Integer UniLabLines = 8;
// The box needs the pause after a transfer; the circuit steps meanwhile.
constexpr double UniLabPauseMs = 2;

} // namespace

// ---- TUniLabBox

TUniLabBox::TUniLabBox(const TDeviceRow& row) : TLibraryInterface(row, &LoadUniLabDll, LibraryFiles<TUniLabExports>)
{
    Address = 0;
    AddressKey = "Device";
    // Board numbers count from 0, so 128 of them give a limit of 127.
    AddressLimit = BoardNumbers - 1;
}

void TUniLabBox::getKonfigData()
{
    TIOInterface::getKonfigData();
    OfferChannelPages();
}

std::span<const TDeviceField> TUniLabBox::Fields() const
{
    static const TDeviceField fields[] = {InstaCalBoardRow};
    return fields;
}

namespace {

// A line's page: its direction.
const TChannelField UniLabLineFields[] = {LineDirectionField(120)};

} // namespace

void TUniLabBox::EditPin(TPin& channel)
{
    if (channel.ChannelMode == 1)
        EditChannelFields(*this, channel, UniLabLineFields);
    else
        ConfigurePin(channel);
}

// ---- TUniLabLinesPort

TUniLabLinesPort::TUniLabLinesPort(const AnsiString& portName, const AnsiString& shortName)
{
    PortName = portName;
    for (Integer i = 0; i < UniLabLines; ++i) {
        TPin& line = AddPin("Digital IO" + std::to_string(i), shortName + std::to_string(i), 0, 5, true);
        line.ChannelMode = 1;
    }
    SetInputPort(true);
}

void TUniLabLinesPort::SetConfig()
{
    if (!UniLabLoaded())
        return;
    // The pin's index is the bit number on AUXPORT, so the pins must stay in the order they were
    // added.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        TUniLab::Call(&TUniLabExports::cbDConfigBit, Address, AUXPORT, Integer(i),
                      ChannelAt(i).Direction == PinHardwareInput ? DIGITALIN : DIGITALOUT);
}

void TUniLabLinesPort::MachEsJetzt()
{
    if (!UniLabLoaded())
        return;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& line = ChannelAt(i);
        if (line.Direction == PinHardwareInput) {
            Word value = 0;
            // A failed read leaves the line at its last level instead of showing it low.
            if (UniLabCall(&TUniLabExports::cbDBitIn, Address, AUXPORT, Integer(i), &value))
                line.SetLogic(value != 0);
        } else if (const bool high = line.GetLogic(); Byte(high) != line.LastLevel) {
            line.LastLevel = high;
            TUniLab::Call(&TUniLabExports::cbDBitOut, Address, AUXPORT, Integer(i), Word(high));
        }
    }
    WaitMs(UniLabPauseMs);
}
